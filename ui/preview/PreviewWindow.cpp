/*
 * Shows the chosen source photo and its converted output side by side, with a list of the folder's
 * photos, size facts, the output name and a message line. Settings changes arrive through
 * settingsChanged, which only while the window is visible starts a single-shot settle timer.
 * requestNow then builds one request, relisting the folder only when the listing key differs and
 * reading the source only when needed. For each generation, m_asked remembers the listing key and
 * folder of its request. display applies the outcome to the list, the folder watcher, both panes
 * and the labels. Showing the window or a change in the watched folder clears the listing key,
 * which forces a relist.
 */
#include "ui/preview/PreviewWindow.h"

#include "platform/ProgramFolder.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/ScreenClamp.h"
#include "settings/WindowPosition.h"
#include "ui/UiLog.h"
#include "ui/preview/PreviewPane.h"
#include "ui/preview/PreviewPlacement.h"
#include "ui/preview/PreviewRenderer.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

const QString kSection = QStringLiteral("Preview"); // of the window position file

// Width and height with the locale's digit grouping; the byte part, added only when the byte count
// is known, gives both a rounded size and the exact count.
QString sizeText(QSize pixels, qint64 bytes)
{
    const QLocale locale;
    QString text = QCoreApplication::translate("PreviewWindow", "%1 × %2 px")
                       .arg(locale.toString(pixels.width()), locale.toString(pixels.height()));
    // A byte count of -1 means it is not known.
    if (bytes >= 0)
        text += QCoreApplication::translate("PreviewWindow", "、%1（%2 バイト）")
                    .arg(locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat),
                        locale.toString(bytes));
    return text;
}

} // namespace

PreviewWindow::PreviewWindow(const Settings& settings, QWidget* parent)
    // A tool window: the window manager keeps it above the main window it belongs to, so a
    // click on a setting does not bury the picture that shows the setting.
    : QWidget(parent, Qt::Tool)
    , m_s(settings)
    , m_renderer(new PreviewRenderer(this))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(tr("プレビュー - Mivora"));
    // Measures the time from a change to its display; display logs the difference.
    m_clock.start();
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PreviewWindow::requestNow);
    connect(m_renderer, &PreviewRenderer::ready, this, &PreviewWindow::display);
    m_watcher = new QFileSystemWatcher(this);
    // Clearing the listing key makes the next request list the folder again.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        m_shownListKey.clear();
        settingsChanged();
    });

    auto* lblSource = new QLabel(tr("写真(&P)"));
    m_cboSource = new QComboBox;
    m_cboSource->setObjectName(QStringLiteral("cboPreviewSource"));
    m_cboSource->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cboSource->setMinimumContentsLength(12);
    lblSource->setBuddy(m_cboSource);
    m_lblBusy = new QLabel(tr("更新中…"));
    m_lblBusy->setObjectName(QStringLiteral("lblPreviewBusy"));
    // Keeps its room when hidden, so the row does not jump at every change.
    QSizePolicy keep = m_lblBusy->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_lblBusy->setSizePolicy(keep);
    m_lblBusy->hide();
    m_cmdActual = new QPushButton(tr("等倍(&Z)"));
    m_cmdActual->setObjectName(QStringLiteral("cmdPreviewActual"));
    m_cmdActual->setCheckable(true);
    m_cmdActual->setToolTip(tr("全体表示と等倍 (100 %) 表示を切り替えます。写真のｸﾘｯｸや Z "
                               "ｷｰでも切り替わり、等倍ではﾄﾞﾗｯｸﾞで動かせます。"));
    auto* top = new QHBoxLayout;
    top->addWidget(lblSource);
    top->addWidget(m_cboSource, 1);
    top->addWidget(m_lblBusy);
    top->addWidget(m_cmdActual);

    auto heading = [](const QString& text) {
        auto* l = new QLabel(text);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        return l;
    };
    m_imgSource = new PreviewPane;
    m_imgSource->setObjectName(QStringLiteral("imgPreviewSource"));
    m_imgOutput = new PreviewPane;
    m_imgOutput->setObjectName(QStringLiteral("imgPreviewOutput"));
    m_lblSourceFacts = new QLabel;
    m_lblSourceFacts->setObjectName(QStringLiteral("lblPreviewSourceFacts"));
    m_lblOutputFacts = new QLabel;
    m_lblOutputFacts->setObjectName(QStringLiteral("lblPreviewOutputFacts"));
    // The facts wrap rather than widen the window past the room planned for it beside the main window.
    m_lblSourceFacts->setWordWrap(true);
    m_lblOutputFacts->setWordWrap(true);
    m_lblOutputName = new QLabel;
    m_lblOutputName->setObjectName(QStringLiteral("lblPreviewOutputName"));
    m_lblOutputName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With its width ignored, a long output name cannot widen the window.
    m_lblOutputName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* sides = new QGridLayout;
    sides->addWidget(heading(tr("元の写真")), 0, 0);
    sides->addWidget(heading(tr("変換後（保存はされません）")), 0, 1);
    sides->addWidget(m_imgSource, 1, 0);
    sides->addWidget(m_imgOutput, 1, 1);
    sides->addWidget(m_lblSourceFacts, 2, 0);
    sides->addWidget(m_lblOutputFacts, 2, 1);
    sides->addWidget(m_lblOutputName, 3, 0, 1, 2);
    sides->setColumnStretch(0, 1);
    sides->setColumnStretch(1, 1);
    sides->setRowStretch(1, 1);

    m_lblMessage = new QLabel;
    m_lblMessage->setObjectName(QStringLiteral("lblPreviewMessage"));
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblMessage->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(sides, 1);
    layout->addWidget(m_lblMessage);
    // Starting size only; placeBeside may change it.
    resize(860, 460);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* zoomKey = new QShortcut(QKeySequence(Qt::Key_Z), this);
    connect(zoomKey, &QShortcut::activated, this, [this] { setActualSize(!m_actual); });
    connect(m_cmdActual, &QPushButton::toggled, this, &PreviewWindow::setActualSize);
    // Both sides show the same place of the photo.
    for (PreviewPane* pane : { m_imgSource, m_imgOutput }) {
        PreviewPane* other = pane == m_imgSource ? m_imgOutput : m_imgSource;
        // setCentre does not emit panned, so the two panes do not echo each other.
        connect(pane, &PreviewPane::panned, other, &PreviewPane::setCentre);
        connect(pane, &PreviewPane::clicked, this, [this](QPointF at) {
            // Going into 100 %, the clicked point becomes the centre of both panes; going back,
            // the centre is left as it is.
            if (!m_actual) {
                m_imgSource->setCentre(at);
                m_imgOutput->setCentre(at);
            }
            setActualSize(!m_actual);
        });
    }

    connect(m_cboSource, &QComboBox::activated, this, [this] {
        // A photo chosen from the list skips the settle delay.
        m_changedAtMs = m_clock.elapsed();
        requestNow();
    });
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::placeBeside(QWidget* main)
{
    const QScreen* screen = main->screen();
    if (!screen)
        return;
    const double dpi = screen->logicalDotsPerInch();
    const QRect m = main->frameGeometry();
    // Not framed yet: the window manager will put the same decorations as around the main window.
    const QSize extra = m.size() - main->size();
    const QSize stored = WindowPosition::restoreSize(kSection, dpi);
    if (stored.isValid()) {
        // Never smaller than the layout's minimum.
        resize(stored.expandedTo(minimumSizeHint()));
        // Where the user left it, when that is still on a screen and clear of the main window.
        QList<QRect> screens;
        for (const QScreen* s : QApplication::screens())
            screens.append(s->availableGeometry());
        const QSize frame = size() + extra;
        const QPoint at = ScreenClamp::keepOnScreens(
            QRect(WindowPosition::restore(kSection, screen->geometry(), frame, dpi), frame), screens);
        // The stored place is used only when it does not overlap the main window's frame;
        // otherwise the placement plan decides.
        if (!QRect(at, frame).intersects(m)) {
            move(at);
            return;
        }
    }
    const PreviewPlacement::Plan plan
        = PreviewPlacement::plan(screen->availableGeometry(), m, size() + extra, minimumSizeHint() + extra);
    if (plan.mainTopLeft != m.topLeft())
        main->move(plan.mainTopLeft);
    resize(plan.preview.size() - extra);
    move(plan.preview.topLeft());
}

void PreviewWindow::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Closed by the user or with the main window, not minimised with it.
    if (!e->spontaneous())
        WindowPosition::store(kSection, pos(), size(), screen() ? screen()->logicalDotsPerInch() : 96.0);
}

QString PreviewWindow::noFolderText(const QString& folder)
{
    // A blank folder setting and a folder that does not exist get different messages.
    if (folder.trimmed().isEmpty())
        return tr("変換元フォルダを指定してください。");
    return tr("変換元フォルダがありません：%1").arg(folder);
}

QString PreviewWindow::noPhotosText()
{
    return tr("変換元フォルダに変換できる写真がありません。");
}

QString PreviewWindow::failedText(const QString& sourceName, const QString& reason)
{
    return tr("%1 を変換できません。%2").arg(sourceName, reason);
}

QString PreviewWindow::nameText(const QString& name, OutputNameFate fate)
{
    // Free falls through to the plain name text.
    switch (fate) {
    case OutputNameFate::Free:
        break;
    case OutputNameFate::Replaces:
        return tr("保存名：%1（同名のﾌｧｲﾙを置き換えます）").arg(name);
    case OutputNameFate::Numbered:
        return tr("保存名：%1（同名のﾌｧｲﾙがあるため番号を付けます）").arg(name);
    case OutputNameFate::Refused:
        return tr("保存名：%1（同名のﾌｧｲﾙがあるため上書禁止で保存されません）").arg(name);
    }
    return tr("保存名：%1").arg(name);
}

void PreviewWindow::setActualSize(bool on)
{
    // The button and a pane click both lead here; an unchanged state returns at once.
    if (on == m_actual)
        return;
    m_actual = on;
    {
        // Blocked so setChecked does not fire toggled back into this method.
        const QSignalBlocker quiet(m_cmdActual);
        m_cmdActual->setChecked(on);
    }
    m_imgSource->setActualSize(on);
    m_imgOutput->setActualSize(on);
    // The pictures are fetched again at the size the view needs.
    m_shownSource.clear();
    settingsChanged();
}

QString PreviewWindow::message() const
{
    return m_lblMessage->text();
}

void PreviewWindow::settingsChanged()
{
    // A hidden window asks for nothing; showEvent asks again when it appears.
    if (!isVisible())
        return;
    // Not restarted by later changes: the first of a burst is answered within the settle time,
    // the later ones by the same job.
    if (!m_settle.isActive()) {
        // The time of the first change in a burst is the one reported.
        m_changedAtMs = m_clock.elapsed();
        m_settle.start();
    }
}

void PreviewWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The folder may have changed while the window was away.
    m_shownListKey.clear();
    m_changedAtMs = m_clock.elapsed();
    // Started even if already running, so a show always leads to a request after the settle time.
    m_settle.start();
}

QSize PreviewWindow::paneSize() const
{
    // The larger of the two panes, in device pixels, at least 320×240: panes of 500×300 logical
    // pixels at ratio 2 give 1000×600.
    const QSize pane = m_imgSource->size().expandedTo(m_imgOutput->size()) * devicePixelRatioF();
    return pane.expandedTo(QSize(320, 240));
}

void PreviewWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const QSize pane = paneSize();
    // Only growth beyond the last requested size asks again; after shrinking, the larger pictures
    // are simply reduced by the panes.
    if (pane.width() > m_requestedDisplay.width() || pane.height() > m_requestedDisplay.height()) {
        m_shownSource.clear(); // the photo is read again at the new size
        settingsChanged();
    }
}

QString PreviewWindow::listingKey() const
{
    // What decides the list, read from the record as the run reads it: the folder, the kinds
    // read, subfolders, and in a tree the target folder it leaves out.
    const RunSettings r = runSettingsFromRecord(m_s, programFolder());
    // Joined with NUL characters; the target folder counts only when subfolders are read.
    return QStringList { r.inportFolder, QString::number(r.modernSources), QString::number(r.subfolders),
        r.subfolders ? r.output.exportFolder : QString() }
        .join(QChar(0));
}

void PreviewWindow::requestNow()
{
    // Stopped so a pending settle does not send a second, identical request.
    m_settle.stop();
    PreviewRequest r;
    r.settings = m_s;
    r.programFolder = programFolder();
    r.sourceName = m_cboSource->currentText();
    // Relist when nothing has been listed yet or when what decides the list has changed since.
    r.relist = m_shownListKey.isEmpty() || m_shownListKey != listingKey();
    // The source is read again after a relist, for another photo, and always in the 100 % view,
    // where it is shown at the output's size.
    r.loadSource = r.relist || r.sourceName != m_shownSource || m_actual;
    r.actualSize = m_actual;
    // With an empty list the index is -1, giving position 0.
    r.listPosition = m_cboSource->currentIndex() + 1;
    r.changedAtMs = m_changedAtMs;
    // Pictures as large as the panes show them, not larger: a smaller decode is a faster one.
    r.displaySize = paneSize();
    m_requestedDisplay = r.displaySize;
    // The key is taken at request time; a change before the answer arrives leaves a different key,
    // so the next request relists.
    const QString key = r.relist ? listingKey() : QString();
    const QString folder = r.settings.kihon.InportFolder;
    const quint64 generation = m_renderer->request(std::move(r));
    m_asked.insert(generation, { key, folder });
    m_lblBusy->show();
}

void PreviewWindow::showSourceList(const QStringList& names, const QString& current)
{
    const QSignalBlocker quiet(m_cboSource);
    m_cboSource->clear();
    m_cboSource->addItems(names);
    m_cboSource->setCurrentIndex(names.indexOf(current));
}

void PreviewWindow::display(const PreviewOutcome& o)
{
    // The busy label stays while a newer request has not been answered.
    m_lblBusy->setVisible(m_renderer->busy());
    // A missing generation gives an empty key and folder.
    const Asked asked = m_asked.value(o.generation);
    // Results older than this one will never be shown.
    for (auto it = m_asked.begin(); it != m_asked.end();)
        it = it.key() <= o.generation ? m_asked.erase(it) : std::next(it);
    if (o.relisted) {
        m_shownListKey = asked.listingKey;
        showSourceList(o.sources, o.sourceName);
        // The watcher then follows only the folder of this request, and no folder when it does not
        // exist.
        if (!m_watcher->directories().isEmpty())
            m_watcher->removePaths(m_watcher->directories());
        if (o.state != PreviewState::NoFolder)
            m_watcher->addPath(asked.folder);
    }
    // With no photo named, the null source image clears the pane.
    if (o.sourceLoaded || o.sourceName.isEmpty()) {
        m_shownSource = o.sourceName;
        m_imgSource->setImage(o.source);
        m_lblSourceFacts->setText(o.sourceSize.isValid() ? sizeText(o.sourceSize, o.sourceBytes) : QString());
    }
    m_outputSize = o.outputSize;
    m_outputBytes = o.outputBytes;
    m_imgOutput->setImage(o.output);
    m_lblOutputFacts->setText(
        o.state == PreviewState::Converted ? sizeText(o.outputSize, o.outputBytes) : QString());
    m_outputName = o.outputName;
    m_lblOutputName->setText(o.outputName.isEmpty() ? QString() : nameText(o.outputName, o.nameFate));

    QString message;
    switch (o.state) {
    case PreviewState::Converted:
        break;
    case PreviewState::NoFolder:
        // The list is emptied and the key cleared, so the next request lists the folder again.
        m_shownListKey.clear();
        showSourceList({}, QString());
        message = noFolderText(asked.folder);
        break;
    case PreviewState::NoPhotos:
        message = noPhotosText();
        break;
    case PreviewState::Failed:
        message = failedText(o.sourceName, o.reason);
        break;
    }
    m_lblMessage->setText(message);
    m_lblMessage->setVisible(!message.isEmpty());
    // The log gives the delay from the first change of the burst to its display.
    qCDebug(lcUi) << "preview" << o.generation << "of" << o.sourceName
                  << (o.decodeReused ? "(decode reused)" : "(decoded)") << "shown"
                  << m_clock.elapsed() - o.changedAtMs << "ms after the change";
    emit shown();
}
