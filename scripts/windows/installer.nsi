; Mivora's Windows installer (makensis from Debian's nsis; scripts/windows/build.sh installer).
;
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder> -DOUTFILE=<setup.exe> installer.nsi
;
; STAGE holds the installed tree: bin\ (the programs, their DLLs and Qt's plugins) and
; share\mivora\ (default preset, Frame\, Help\, sample folders), the Linux package's layout. The
; programs therefore take share\mivora as the shipped data and give each user a program folder
; of their own (%LOCALAPPDATA%\mivora), filled on first start; the uninstaller never touches it.
;
; For the current user by default, without administrator rights, under
; %LOCALAPPDATA%\Programs\Mivora; for all users (Program Files) when chosen on the mode page or
; with /AllUsers from an elevated start. /S installs silently, /D=<folder> sets the folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be given (-DVERSION=... -DSTAGE=... -DOUTFILE=...)"
!endif

!define PRODUCT "Mivora"
!define PUBLISHER "Mivora developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mivora"
!define PRESET_CLASS "Mivora.Preset"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

; Highest: a standard user runs it as is; an administrator is asked once and may then choose
; all users on the mode page. The current user stays the default for both.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; An installation found in the uninstall list decides the mode and the folder of the next one
; and of the uninstaller.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODEPAGE_SHOWUSERNAME
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${STAGE}\mivora.ico"
!define MUI_UNICON "${STAGE}\mivora.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The system's language picks one, no question asked; the first is for systems that are neither.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString HelpLink ${LANG_JAPANESE} "Mivora ﾍﾙﾌﾟ"
LangString HelpLink ${LANG_ENGLISH} "Mivora Help"
LangString HelpPage ${LANG_JAPANESE} "Main.htm"
LangString HelpPage ${LANG_ENGLISH} "Main_en.htm"
LangString PresetType ${LANG_JAPANESE} "Mivora ﾌﾟﾘｾｯﾄ"
LangString PresetType ${LANG_ENGLISH} "Mivora preset"
LangString NotRemoved ${LANG_JAPANESE} "$INSTDIR を削除できません。Mivora が実行中なら終了してから、もう一度お試しください。"
LangString NotRemoved ${LANG_ENGLISH} "$INSTDIR cannot be removed. If Mivora is running, close it and try again."

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Mivora" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; A former installation's programs and libraries go first, so no DLL of an older version
  ; is left beside the new ones.
  ${If} ${FileExists} "$INSTDIR\bin\mivora.exe"
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\share\mivora"
  ${EndIf}
  File /r "${STAGE}\bin"
  File /r "${STAGE}\share"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\mivora.ico"
  ; The shipped program folder stays as shipped, as under /usr on Linux: each user's copy in
  ; %LOCALAPPDATA%\mivora is the one to change.
  nsExec::Exec '"$SYSDIR\attrib.exe" +R "$INSTDIR\share\mivora\*" /S'
  Pop $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Start menu: the program and its help (in the installer's language).
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\bin\mivora.exe" "" "$INSTDIR\mivora.ico" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\$(HelpLink).lnk" "$INSTDIR\share\mivora\Help\$(HelpPage)"

  ; Windows' list of programs, for this user or for all (SHCTX follows the mode).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mivora.ico"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "https://github.com/mivora/mivora"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; A double-clicked preset opens in Mivora (for this user, or all users in that mode).
  WriteRegStr SHCTX "Software\Classes\.pro" "" "${PRESET_CLASS}"
  WriteRegStr SHCTX "Software\Classes\${PRESET_CLASS}" "" "$(PresetType)"
  WriteRegStr SHCTX "Software\Classes\${PRESET_CLASS}\DefaultIcon" "" "$INSTDIR\mivora.ico"
  WriteRegStr SHCTX "Software\Classes\${PRESET_CLASS}\shell\open\command" "" '"$INSTDIR\bin\mivora.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: each user's program folder (presets, frames, window
  ; positions) stays where it is.
  ; Both languages' help link: the uninstaller may run in another language than the installer.
  Delete "$SMPROGRAMS\${PRODUCT}\*.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; .pro is left alone when another program has taken it since.
  ReadRegStr $0 SHCTX "Software\Classes\.pro" ""
  ${If} $0 == "${PRESET_CLASS}"
    DeleteRegKey SHCTX "Software\Classes\.pro"
  ${EndIf}
  DeleteRegKey SHCTX "Software\Classes\${PRESET_CLASS}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share\mivora"
  RMDir "$INSTDIR\share"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\mivora.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\bin\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(NotRemoved)" /SD IDOK
  ${Else}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
