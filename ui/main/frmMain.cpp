/*
 * Builds and runs the main window: the source and target folder rows, a memo of input kinds, six
 * tabbed pages, a command column and a foot. m_settings is the one record that the FieldBinder and
 * every page read and write. The constructor creates the binder, builds the widgets and then runs
 * startSequence, which loads the frame list and the default preset and asks each page to refresh
 * its enabled states. Running, choosing a folder and the about box go through replaceable function
 * members that have defaults set here. The Execute button first asks the engine's preflight.
 * Closing offers to save the current preset.
 */
#include "ui/main/frmMain.h"

#include "engine/BatchRun.h"
#include "platform/ProgramFolder.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/SettingsFields.h"
#include "settings/basIO.h"
#include "ui/UiServices.h"
#include "ui/dialogs/CShellExecute.h"
#include "ui/dialogs/WindowPlacement.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmHelp.h"
#include "ui/dialogs/frmSelectFolder.h"
#include "ui/main/BackgroundPage.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/DateStampPage.h"
#include "ui/main/ExtensionsPage.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/FolderDrop.h"
#include "ui/main/FramePage.h"
#include "ui/main/OtherPage.h"
#include "ui/main/PresetCommands.h"
#include "ui/main/SizeFormatPage.h"
#include "ui/preview/PreviewWindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// The icon is taken from the given widget's style, so it matches the platform theme.
QPushButton* makeButton(const QString& name, const QString& text, QStyle::StandardPixmap icon, QWidget* w)
{
    auto* b = new QPushButton(w->style()->standardIcon(icon), text);
    b->setObjectName(name);
    return b;
}

QLabel* makeLabel(const QString& name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

} // namespace

frmMain::frmMain(const AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kProductName));
    paintBackground(this, kWindowColor);

    // The callback does not capture a snapshot. Each time it is called it rebuilds the load
    // context from the current frame list. Each field the preset applies is then shown again in
    // its bound control.
    m_presets = std::make_unique<PresetCommands>(m_settings, m_ctx, this, [this] {
        PresetLoadContext lc;
        lc.programFolder = programFolder();
        for (const clsFileList& entry : m_frameList.Files())
            lc.frameTitles.append(entry.FileName);
        lc.applied = [this](const SettingsField& f) { m_binder->show(f.id); };
        return lc;
    });
    // The default chooser runs the modal folder dialog. Only the "OK" tag returns a folder; any
    // other ending returns nothing, and the caller leaves the field as it was.
    m_chooseFolder = [this](const QString& caption, const QString& title,
                         const QString& folder) -> std::optional<QString> {
        frmSelectFolder dlg(m_ctx, this);
        dlg.setUsrCaption(caption);
        dlg.setUsrTitle(title);
        dlg.setUsrFolderName(folder);
        dlg.exec();
        if (dlg.usrTag() == QLatin1String("OK"))
            return dlg.usrFolderName();
        return std::nullopt;
    };
    m_about = [this] {
        frmAbout about(m_ctx);
        about.exec();
    };

    // The binder must exist before buildUi, because every page is constructed with a reference to
    // it.
    m_binder = new FieldBinder(m_settings, this);
    buildUi();
    // The start sequence needs the built pages, so it runs only after buildUi.
    startSequence();
}

frmMain::~frmMain() = default;

QString frmMain::currentPresetPath() const
{
    return m_presets->currentPath();
}

void frmMain::buildUi()
{
    // Folder rows.
    m_txtSrcFolder = new QLineEdit;
    m_txtSrcFolder->setObjectName(QStringLiteral("txtSrcFolder"));
    m_txtTgtFolder = new QLineEdit;
    m_txtTgtFolder->setObjectName(QStringLiteral("txtTgtFolder"));
    auto* cmdSrcFolder
        = makeButton(QStringLiteral("cmdSrcFolder"), tr("参照..."), QStyle::SP_DirOpenIcon, this);
    auto* cmdTgtFolder
        = makeButton(QStringLiteral("cmdTgtFolder"), tr("参照..."), QStyle::SP_DirOpenIcon, this);
    auto* folders = new QGridLayout;
    auto* srcCaption = makeLabel(QStringLiteral("txtSrcFolder_caption"), tr("変換元フォルダ"));
    auto* tgtCaption = makeLabel(QStringLiteral("txtTgtFolder_caption"), tr("保存先フォルダ"));
    srcCaption->setBuddy(m_txtSrcFolder);
    tgtCaption->setBuddy(m_txtTgtFolder);
    folders->addWidget(srcCaption, 0, 0);
    folders->addWidget(m_txtSrcFolder, 0, 1);
    folders->addWidget(cmdSrcFolder, 0, 2);
    folders->addWidget(tgtCaption, 1, 0);
    folders->addWidget(m_txtTgtFolder, 1, 1);
    folders->addWidget(cmdTgtFolder, 1, 2);
    folders->setColumnStretch(1, 1);

    auto* memo = new QHBoxLayout;
    memo->addWidget(makeLabel(QStringLiteral("lblMemo_0"), tr("［入力］")));
    // As many labels as the longest memo; updateInputMemo fills and shows those in use.
    for (int i = 1; i <= ExtensionsPage::inputMemo(true).size(); ++i)
        memo->addWidget(makeLabel(QStringLiteral("lblMemo_%1").arg(i), QString()));
    // A stretch after the labels keeps them packed to the left however many are visible.
    memo->addStretch(1);

    // The five pages.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabMain"));
    // Each page binds its own controls through the shared binder. The stamp and frame pages are
    // also given the record itself.
    m_pageSize = new SizeFormatPage(*m_binder);
    m_pageBack = new BackgroundPage(*m_binder, m_ctx);
    m_pageStamp = new DateStampPage(m_settings, *m_binder, m_ctx);
    m_pageFrame = new FramePage(m_settings, *m_binder, m_ctx);
    m_pageOther = new OtherPage(*m_binder);
    m_tabs->addTab(m_pageSize, tr("出力画像形式"));
    m_tabs->addTab(m_pageBack, tr("背景"));
    m_tabs->addTab(m_pageStamp, tr("タイムスタンプ"));
    m_tabs->addTab(m_pageFrame, tr("フレーム画像"));
    m_tabs->addTab(m_pageOther, tr("その他"));
    m_pageExtensions = new ExtensionsPage(*m_binder);
    m_tabs->addTab(m_pageExtensions, tr("拡張"));
    connect(m_pageExtensions, &ExtensionsPage::sourcesChanged, this, &frmMain::updateInputMemo);
    // Filled once now. After this, only a change of sources on the 拡張 page refreshes it.
    updateInputMemo();
    for (int i = 0; i < m_tabs->count(); ++i)
        paintBackground(m_tabs->widget(i), kWindowColor);

    // Command column.
    m_cmdExec = makeButton(QStringLiteral("cmdExec"), tr("　実行(&G)"), QStyle::SP_MediaPlay, this);
    auto* cmdExit
        = makeButton(QStringLiteral("cmdExit"), tr("　終了(&E)"), QStyle::SP_DialogCloseButton, this);
    auto* cmdHelp
        = makeButton(QStringLiteral("cmdHelp"), tr("ﾍﾙﾌﾟ(&H)"), QStyle::SP_MessageBoxQuestion, this);
    auto* cmdPreview = makeButton(
        QStringLiteral("cmdPreview"), tr("プレビュー(&P)"), QStyle::SP_FileDialogContentsView, this);
    auto* cmdOpen
        = makeButton(QStringLiteral("cmdOpen"), tr("　設定値の読込(&O)"), QStyle::SP_DialogOpenButton, this);
    auto* cmdSaveAs = makeButton(
        QStringLiteral("cmdSaveAs"), tr("　設定値の保存(&S)"), QStyle::SP_DialogSaveButton, this);
    // The two main commands are made taller, with larger icons, than the rest of the column.
    for (QPushButton* big : { m_cmdExec, cmdExit }) {
        big->setMinimumHeight(56);
        big->setIconSize(QSize(24, 24));
    }
    // The face starts in kFrameColor. The event filter changes it on mouse enter and leave.
    m_cmdExec->setAutoFillBackground(true);
    QPalette face = m_cmdExec->palette();
    face.setColor(QPalette::Button, kFrameColor);
    m_cmdExec->setPalette(face);
    m_cmdExec->installEventFilter(this);
    auto* commands = new QVBoxLayout;
    commands->addWidget(m_cmdExec);
    commands->addWidget(cmdExit);
    commands->addSpacing(8);
    commands->addWidget(cmdHelp);
    commands->addWidget(cmdPreview);
    commands->addStretch(1);
    commands->addWidget(cmdOpen);
    commands->addWidget(cmdSaveAs);

    // Foot: program picture and maker label.
    m_imgAbout = new QLabel;
    m_imgAbout->setObjectName(QStringLiteral("imgAbout"));
    m_imgAbout->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(24, 24));
    m_imgAbout->setCursor(Qt::PointingHandCursor);
    // Event filters stand in for click signals, because a QLabel has none. The release is handled
    // in eventFilter.
    m_imgAbout->installEventFilter(this);
    m_lblCopyright = makeLabel(
        QStringLiteral("lblCopyright"), tr("Mivora — フリーの写真一括変換ソフト (GPL-3.0-or-later)"));
    m_lblCopyright->setCursor(Qt::PointingHandCursor);
    m_lblCopyright->installEventFilter(this);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_imgAbout);
    foot->addWidget(m_lblCopyright);
    foot->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(folders);
    left->addLayout(memo);
    left->addWidget(m_tabs, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(commands);
    auto* window = new QVBoxLayout(this);
    window->addLayout(body, 1);
    window->addLayout(foot);

    // Tab order: folder rows, the pages, then the command column top to bottom.
    QWidget* order[] = { m_txtSrcFolder, cmdSrcFolder, m_txtTgtFolder, cmdTgtFolder, m_tabs };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget* tail[] = { m_cmdExec, cmdExit, cmdHelp, cmdPreview, cmdOpen, cmdSaveAs };
    for (size_t i = 1; i < std::size(tail); ++i)
        setTabOrder(tail[i - 1], tail[i]);

    // The folder fields are bound like page controls, so typing in them, dropping a folder on them
    // or loading a preset all go through the record.
    m_binder->text(m_txtSrcFolder, SettingKey::InportFolder);
    m_binder->text(m_txtTgtFolder, SettingKey::ExportFolder);
    connect(cmdSrcFolder, &QPushButton::clicked, this, [this] {
        chooseFolder(m_txtSrcFolder, tr("変換元ﾌｫﾙﾀﾞ参照..."),
            tr("変換元となる画像が保存されているﾌｫﾙﾀﾞを指定して下さい。"));
    });
    connect(cmdTgtFolder, &QPushButton::clicked, this, [this] {
        chooseFolder(
            m_txtTgtFolder, tr("保存先ﾌｫﾙﾀﾞ参照..."), tr("Resize後の画像を保存するﾌｫﾙﾀﾞを指定して下さい。"));
    });
    // Nothing happens until a run command is set. When one is set, the preflight can still stop
    // it.
    connect(m_cmdExec, &QPushButton::clicked, this, [this] {
        if (m_run && mayStartRun())
            m_run();
    });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMain::openHelp);
    connect(cmdPreview, &QPushButton::clicked, this, &frmMain::openPreview);
    connect(cmdOpen, &QPushButton::clicked, this, [this] { m_presets->open(); });
    connect(cmdSaveAs, &QPushButton::clicked, this, [this] { m_presets->saveAs(); });
    // After a preset is opened, the stamp's font sample is redrawn and the preview is told that
    // the settings changed.
    m_presets->afterOpen = [this] {
        m_pageStamp->ShowFontSample();
        settingsChanged();
    };

    new FolderDrop(this, m_txtSrcFolder, m_txtTgtFolder);
    connect(m_binder, &FieldBinder::changed, this, &frmMain::settingsChanged);
    // The stamp's font and colour come from dialogs, not from a bound control.
    for (const char* name : { "cmdFont", "cmdFontColor" })
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            connect(b, &QPushButton::clicked, this, &frmMain::settingsChanged);
}

bool frmMain::mayStartRun()
{
    // The engine's own check, as the command line asks it: a missing target folder or outputs
    // that would replace the originals stop the run before the progress window opens.
    ImageKit kit;
    // The run settings are built from the record exactly as a real run builds them. An empty
    // preflight text means the run may start.
    BatchRun run(runSettingsFromRecord(m_settings, programFolder()), kit);
    const QString problem = run.preflight();
    if (problem.isEmpty())
        return true;
    m_ctx.ui->beep();
    m_ctx.ui->messageBox(this, problem, tr("実行..."), MsgIcon::Stop, MsgButtons::Ok);
    return false;
}

void frmMain::openPreview()
{
    // Created on first use and then reused. It is placed beside the window only that first time,
    // so a later move by the user is kept.
    if (!m_preview) {
        m_preview = new PreviewWindow(m_settings, this);
        m_preview->placeBeside(this);
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void frmMain::settingsChanged()
{
    // Does nothing until the preview has been opened once.
    if (m_preview)
        m_preview->settingsChanged();
}

void frmMain::startSequence()
{
    // The default preset is the file 標準設定.pro in the program folder. loadCurrent below reads from
    // this path.
    m_presets->setCurrentPath(programFolder() + QStringLiteral("/標準設定.pro"));

    adjustSize();
    // The window is first fitted to its contents and then grown to at least 880 × 480. A stored
    // placement restored next takes precedence.
    resize(size().expandedTo(QSize(880, 480)));
    WindowPlacement::restore(this, QStringLiteral("Main"));

    m_pageStamp->fillPatterns();
    // Reset to 0 before the preset loads, so it holds 0 unless the preset sets it.
    m_settings.timeStamp.FontColor = 0;

    const QString frameFolder = programFolder() + QStringLiteral("/Frame");
    // Only .bmp files in the Frame folder are listed. The frame page keeps a pointer to the member
    // list, which lives as long as the window.
    m_frameList.GetFiles(frameFolder + QStringLiteral("/*.bmp"));
    m_pageFrame->setFrameFiles(&m_frameList.Files(), frameFolder);

    // Loaded after the patterns and the frame list, because the preset's load context takes its
    // frame titles from m_frameList.
    m_presets->loadCurrent();

    // The pages recompute enabled states from the freshly loaded values, because loading sets the
    // values without these reactions.
    m_pageSize->updateTrimmingAvailability();
    m_pageSize->updateJpegOptionsAvailability();
    m_pageBack->backColorChosen();
    m_pageBack->showSafeZone();
    m_pageStamp->updateAvailability();
    m_pageStamp->ShowFontSample();
    m_pageFrame->updateAvailability();
    m_pageOther->updateSharpAvailability();
}

void frmMain::updateInputMemo()
{
    // The memo texts depend only on whether modern sources are turned on.
    const QStringList texts = ExtensionsPage::inputMemo(m_settings.mivora.ModernSources != 0);
    // Walks the labels by name until one is missing. Texts beyond the list's end come back empty
    // and those labels are hidden. For example, 3 texts over 5 labels show labels 1 to 3.
    for (int i = 1; QLabel* l = findChild<QLabel*>(QStringLiteral("lblMemo_%1").arg(i)); ++i) {
        l->setText(texts.value(i - 1));
        l->setVisible(i <= texts.size());
    }
}

void frmMain::chooseFolder(QLineEdit* field, const QString& caption, const QString& title)
{
    // The dialog starts at the folder already typed in the field.
    const std::optional<QString> chosen = m_chooseFolder(caption, title, field->text());
    if (chosen)
        field->setText(*chosen);
}

void frmMain::closeEvent(QCloseEvent* e)
{
    // Yes is the default answer.
    const MsgAnswer answer = m_ctx.ui->messageBox(this,
        tr("現在の設定値を上書保存しますか？\n\n設定値ﾌｧｲﾙ名：") + m_presets->currentPath(), tr("閉じる..."),
        MsgIcon::Information, MsgButtons::YesNoCancel, MsgAnswer::Yes);
    // A failed save keeps the window open so the settings are not lost with it.
    const bool keepOpen
        = answer == MsgAnswer::Cancel || (answer == MsgAnswer::Yes && !m_presets->saveCurrent());
    // Stored even when the close is cancelled, so the last position is kept either way.
    storePosition();
    if (keepOpen) {
        e->ignore();
    } else {
        e->accept();
        // The preview goes only when the main window really closes.
        if (m_preview)
            m_preview->close();
    }
}

void frmMain::storePosition()
{
    WindowPlacement::store(this, QStringLiteral("Main"));
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    // On enter the Execute face turns kActiveColor. On leave it takes the background of the
    // fraSize group on the size page.
    if (watched == m_cmdExec && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
        const QWidget* fraSize = findChild<QWidget*>(QStringLiteral("fraSize"));
        QPalette face = m_cmdExec->palette();
        face.setColor(QPalette::Button, e->type() == QEvent::Enter ? kActiveColor : backgroundOf(fraSize));
        m_cmdExec->setPalette(face);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == m_imgAbout) {
            m_about();
            // Returning true stops the release from reaching the label.
            return true;
        }
        if (watched == m_lblCopyright) {
            openMakerPage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmMain::openHelp()
{
    // The page of the window's language, chosen by the translation as every other text is.
    //: the help page's file in the Help folder; the English page is Main_en.htm
    QString page = programFolder() + QStringLiteral("/Help/") + tr("Main.htm");
    if (!QFileInfo::exists(page))
        page = programFolder() + QStringLiteral("/Help/Main.htm");
    CShellExecute shell(m_ctx);
    // Without a browser the page still shows, in our own window.
    if (shell.LaunchDocument(this, page, QString(), 5) != -1 && QFileInfo::exists(page))
        frmHelp::showPage(this, page);
}

void frmMain::openMakerPage()
{
    CShellExecute shell(m_ctx);
    // Opens the maker's address from kMakerUrl through the shell helper.
    shell.LaunchURL(this, QString::fromLatin1(kMakerUrl), 10);
}
