#pragma once
// The main window: folder rows, the five settings pages and our own (拡張), the command column and the foot.
// It owns the one live settings record, the frame file list and the current preset path.
#include "engine/CGetFileList.h"
#include "settings/Settings.h"
#include "ui/AppContext.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class FieldBinder;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SizeFormatPage;
class BackgroundPage;
class DateStampPage;
class FramePage;
class OtherPage;
class ExtensionsPage;
class PresetCommands;
class PreviewWindow;

class frmMain : public QWidget
{
    Q_OBJECT
public:
    // The address the maker label opens.
    static constexpr const char* kMakerUrl = "https://github.com/mivora/mivora";
    static inline const QColor kActiveColor { 255, 153, 0 };

    // Runs the start sequence (position, patterns, frame list, default preset, page reactions).
    explicit frmMain(const AppContext& ctx, QWidget* parent = nullptr);
    ~frmMain() override;

    Settings& settings() { return m_settings; }
    QString currentPresetPath() const;

    // cmdExec runs this (the progress window is attached by the program); default: nothing.
    void setRunCommand(std::function<void()> run) { m_run = std::move(run); }
    // The folder dialog: (caption, title, start folder) -> the chosen folder, or nothing when
    // cancelled. Default: frmSelectFolder. Tests replace it.
    using FolderChooser
        = std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // The about box; default: frmAbout, modal without owner.
    void setAboutCommand(std::function<void()> about) { m_about = std::move(about); }

    PresetCommands& presets() { return *m_presets; }
    DateStampPage* dateStampPage() const { return m_pageStamp; }
    // The live preview (cmdPreview); nullptr until first opened.
    PreviewWindow* previewWindow() const { return m_preview; }
    void openPreview();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildUi();
    void startSequence();
    void updateInputMemo();
    void chooseFolder(QLineEdit* field, const QString& caption, const QString& title);
    void storePosition();
    void openHelp();
    void openMakerPage();
    void settingsChanged();
    // The checks before a run; false (after saying why) when it must not start.
    bool mayStartRun();

    AppContext m_ctx;
    Settings m_settings;
    FieldBinder* m_binder = nullptr;
    CGetFileList m_frameList;
    std::unique_ptr<PresetCommands> m_presets;
    std::function<void()> m_run;
    std::function<void()> m_about;
    FolderChooser m_chooseFolder;

    QLineEdit* m_txtSrcFolder = nullptr;
    QLineEdit* m_txtTgtFolder = nullptr;
    QPushButton* m_cmdExec = nullptr;
    QLabel* m_imgAbout = nullptr;
    QLabel* m_lblCopyright = nullptr;
    QTabWidget* m_tabs = nullptr;
    SizeFormatPage* m_pageSize = nullptr;
    BackgroundPage* m_pageBack = nullptr;
    DateStampPage* m_pageStamp = nullptr;
    FramePage* m_pageFrame = nullptr;
    OtherPage* m_pageOther = nullptr;
    ExtensionsPage* m_pageExtensions = nullptr;
    PreviewWindow* m_preview = nullptr;
};
