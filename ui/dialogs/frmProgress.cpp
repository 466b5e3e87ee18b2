/*
 * A modal window that runs one batch. The constructor builds the controls and prepares a BatchRun
 * to learn the file count. The first setVisible places the window, and the first showEvent queues
 * activate, which either shows the no-files state or starts the run on a worker QThread. The
 * worker's observer posts progress to the window's thread. When the thread finishes, finishRun
 * reports the outcome, opens the export folder unless the run was cancelled, and closes. IsRunning
 * decides whether Cancel, Escape and the close button stop the run or close the window.
 */
#include "ui/dialogs/frmProgress.h"

#include "platform/ProgramFolder.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "ui/UiLog.h"
#include "ui/UiServices.h"
#include "ui/dialogs/CShellExecute.h"
#include "ui/dialogs/WindowPlacement.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace
{
// The same settings section is used for restoring and for storing the position.
constexpr const char* kSection = "Progress";
constexpr int kShowMaximized = 3;
} // namespace

frmProgress::frmProgress(const AppContext& ctx, const Settings& settings, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("frmProgress"));
    setModal(true);
    buildUi();

    m_run = std::make_unique<BatchRun>(runSettingsFromRecord(m_settings, programFolder()), m_kit);
    // The files are counted here on the window's thread, so activate already knows whether there
    // is anything to run.
    FileCount = m_run->prepare();
    IsRunning = true;
    CancelRequested = false;
}

// The worker's lambda uses this and m_run, so a window destroyed mid-run cancels first and waits
// for the thread to end before its members go.
frmProgress::~frmProgress()
{
    if (m_worker) {
        m_run->requestCancel();
        m_worker->wait();
        delete m_worker;
    }
}

void frmProgress::buildUi()
{
    setWindowTitle(tr("変換中です..."));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_lblMessage = new QLabel(tr("処理中です。しばらくお待ちください。"), this);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));

    // Which file, and how long still: below the bar, so the message and the bar keep their places.
    m_lblFileName = new QLabel(this);
    m_lblFileName->setObjectName(QStringLiteral("lblFileName"));
    m_lblFileName->setTextFormat(Qt::PlainText);
    m_lblTimeLeft = new QLabel(this);
    m_lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    m_lblTimeLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_lblFileName, 1);
    fileRow->addWidget(m_lblTimeLeft);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    m_cmdCancel = new QPushButton(tr("ｷｬﾝｾﾙ(&C)"), this);
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    // Cancel is the default, so Enter presses it.
    m_cmdCancel->setDefault(true);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmProgress::cancelClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(m_lblMessage);
    layout->addWidget(m_progressBar);
    layout->addLayout(fileRow);
    layout->addLayout(buttons);
    // The fixed width means long file names are elided to fit rather than widening the window.
    setFixedWidth(400);
}

// Both setters forward to the BatchRun built in the constructor, so they can be called between
// construction and showing.
void frmProgress::setFileStep(BatchFileStep step)
{
    m_run->setFileStep(std::move(step));
}

void frmProgress::setJobs(int jobs)
{
    m_run->setJobs(jobs);
}

void frmProgress::restorePosition()
{
    // Laid out first, so the placement plans with the real size rather than a default one.
    adjustSize();
    WindowPlacement::restore(this, QString::fromLatin1(kSection));
}

void frmProgress::setVisible(bool visible)
{
    // Placed before QDialog shows it, so the restored position is the frame's (see
    // WindowPlacement).
    if (visible && !m_placed) {
        m_placed = true;
        restorePosition();
    }
    QDialog::setVisible(visible);
}

void frmProgress::showEvent(QShowEvent* e)
{
    // m_loaded ensures that showing the window again never starts a second run.
    if (!m_loaded) {
        m_loaded = true;
        // The run starts once the window is on screen, from the event loop, not inside show().
        QMetaObject::invokeMethod(this, &frmProgress::activate, Qt::QueuedConnection);
    }
    QDialog::showEvent(e);
}

void frmProgress::activate()
{
    // With no files, the window stays open showing the no-files message. The button now closes it,
    // since IsRunning is false, and no worker is ever created.
    if (FileCount == 0) {
        if (m_ctx.ui)
            m_ctx.ui->beep();
        m_lblMessage->setText(BatchNoFilesText());
        m_cmdCancel->setText(tr("閉じる(&C)"));
        IsRunning = false;
        return;
    }
    startRun();
}

void frmProgress::startRun()
{
    BatchObserver observer;
    // Called on a worker: only hand the numbers over to the window's thread.
    observer.fileStarted = [this](const BatchProgress& p) {
        const int index = p.index;
        const int total = p.total;
        const float value = p.barValue;
        const QString name = p.sourceName;
        QMetaObject::invokeMethod(
            this, [this, index, total, value, name] { showProgress(index, total, value, name); },
            Qt::QueuedConnection);
    };
    observer.fileFinished = [this](const BatchFileReport& r) {
        const int finished = r.finished;
        const int total = r.total;
        QMetaObject::invokeMethod(
            this, [this, finished, total] { showFinished(finished, total); }, Qt::QueuedConnection);
    };
    m_run->setObserver(std::move(observer));

    // The clock starts just before the worker, so the elapsed time covers only file work.
    m_clock.start();
    // The worker writes m_summary; finishRun reads it only after the thread has finished.
    m_worker = QThread::create([this] { m_summary = m_run->run(); });
    // Queued, so finishRun runs on the window's thread after the progress updates that the worker
    // posted earlier.
    connect(m_worker, &QThread::finished, this, &frmProgress::finishRun, Qt::QueuedConnection);
    m_worker->start();
}

void frmProgress::showProgress(int index, int total, float value, const QString& sourceName)
{
    m_lblMessage->setText(BatchProgressText(index, total));
    // A long name keeps its end (the extension, a camera's counter) and its start.
    const QString name = QDir::toNativeSeparators(sourceName);
    // Elided to the label's width, but never to fewer than 60 pixels, before the first layout
    // gives the label its width. The full name stays in the tooltip.
    m_lblFileName->setText(
        m_lblFileName->fontMetrics().elidedText(name, Qt::ElideMiddle, qMax(60, m_lblFileName->width())));
    m_lblFileName->setToolTip(name);
    m_progressValue = value;
    // The value is truncated, not rounded: 49.9 shows as 49.
    m_progressBar->setValue(static_cast<int>(value));
    // Emitted after the controls are updated, so a grab taken in response shows this file.
    emit progressShown(index, total);
}

void frmProgress::showFinished(int finished, int total)
{
    m_lblTimeLeft->setText(timeLeftText(m_clock.elapsed(), finished, total));
}

QString frmProgress::timeLeftText(qint64 elapsedMs, int finished, int total)
{
    // Nothing is shown until enough files have finished for an average, nor once all have
    // finished.
    if (finished < kFilesBeforeTimeLeft || finished >= total || elapsedMs < 0)
        return QString();
    // Files finish at the pace of all workers together, so the mean so far covers the rest.
    const double leftMs = double(elapsedMs) / finished * (total - finished);
    // Rounds up to whole seconds (30.2 s gives 31; exactly 30.0 s gives 30), never below 1.
    const qint64 seconds = qMax<qint64>(1, qint64(leftMs / 1000.0 + 0.999));
    if (seconds < 60)
        return tr("残り約%1秒").arg(seconds);
    // Minutes are rounded to the nearest: 89 s gives 119 / 60 = 1 and 90 s gives 2; 125 minutes
    // print as 2 hours 5 minutes.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return tr("残り約%1分").arg(minutes);
    return tr("残り約%1時間%2分").arg(minutes / 60).arg(minutes % 60);
}

void frmProgress::finishRun()
{
    // Cleared first, so the reject and done calls below can close the window.
    IsRunning = false;
    emit runEnded();
    qCDebug(lcUi) << "run ended:" << m_summary.converted << "converted," << m_summary.refusedByGuard
                  << "refused," << m_summary.failed.size() << "failed of" << m_summary.total
                  << (m_summary.cancelled ? "(cancelled)" : "");

    const QString report = failureReport(m_summary);
    if (!report.isEmpty() && m_ctx.ui)
        m_ctx.ui->messageBox(this, report, tr("変換結果"), MsgIcon::Information, MsgButtons::Ok);

    if (!m_summary.cancelled) {
        CShellExecute shell(m_ctx);
        // The export folder opens for every run that was not cancelled, even when some files
        // failed.
        shell.LaunchFolder(this, m_settings.kihon.ExportFolder, kShowMaximized);
        done(Accepted);
    } else {
        done(Rejected);
    }
}

void frmProgress::requestCancel()
{
    // May be called repeatedly; each call only asks the run to stop again.
    CancelRequested = true;
    m_run->requestCancel();
}

void frmProgress::cancelClicked()
{
    // Once the run has ended or there were no files, the button closes the window instead.
    if (IsRunning)
        requestCancel();
    else
        done(Rejected);
}

void frmProgress::reject()
{
    // Before the run has stopped the window cannot close; it closes by itself once it has.
    if (IsRunning) {
        // Escape and the title-bar close button both reach reject, so neither can close a running
        // window.
        requestCancel();
        return;
    }
    QDialog::reject();
}

void frmProgress::done(int result)
{
    // accept, reject and the explicit calls all pass through done; m_closed makes the position get
    // stored only once.
    if (!m_closed) {
        m_closed = true;
        // A lost position is not reported.
        WindowPlacement::store(this, QString::fromLatin1(kSection));
    }
    QDialog::done(result);
}

// Builds the text of the result box from the run's summary. A full run with nothing unreadable
// gives only its notes, which may be empty, so no box appears. A full run with unreadable folders
// gets a short message listing them. Any other run gets a headline, the counts and the named
// failures.
QString frmProgress::failureReport(const BatchSummary& summary)
{
    // A run that wrote nothing (all refused, or cancelled at once) must not end like a full one.
    const bool allConverted = summary.converted >= summary.total;
    QStringList notes;
    for (const auto& [note, files] : summary.notes)
        notes << tr("%1 (%2 ﾌｧｲﾙ)").arg(note).arg(files);
    if (summary.failed.isEmpty() && summary.unreadableFolders.isEmpty() && allConverted)
        return notes.join(u'\n');

    QStringList lines;
    if (summary.failed.isEmpty() && allConverted) {
        lines << tr("読み込めないﾌｫﾙﾀﾞがあったので、その中は変換していません。") << QString();
        lines << tr("変換したﾌｧｲﾙ：%1").arg(summary.converted);
        for (const QString& folder : summary.unreadableFolders)
            lines << QDir::toNativeSeparators(folder);
        return lines.join(u'\n');
    }
    // Headline priority: failures, then files refused for an existing name, then cancellation.
    if (!summary.failed.isEmpty())
        lines << tr("変換できなかったﾌｧｲﾙがあります。");
    else if (summary.refusedByGuard > 0)
        lines << tr("同じ名前のﾌｧｲﾙがあったので、上書きしなかったﾌｧｲﾙがあります。");
    else
        lines << tr("途中でｷｬﾝｾﾙしたので、変換していないﾌｧｲﾙがあります。");
    lines << QString();
    lines << tr("変換したﾌｧｲﾙ：%1").arg(summary.converted);
    if (summary.refusedByGuard > 0)
        lines << tr("上書きしなかったﾌｧｲﾙ：%1").arg(summary.refusedByGuard);
    if (!summary.failed.isEmpty())
        lines << tr("変換できなかったﾌｧｲﾙ：%1").arg(summary.failed.size());
    // With total 10, converted 6, refused 1 and failed 2 in a cancelled run, 1 file is reported as
    // not reached.
    const int notReached
        = summary.total - summary.converted - summary.refusedByGuard - int(summary.failed.size());
    if (summary.cancelled && notReached > 0)
        lines << tr("ｷｬﾝｾﾙで変換しなかったﾌｧｲﾙ：%1").arg(notReached);
    else if (summary.cancelled)
        lines << tr("(途中でｷｬﾝｾﾙしました)");
    lines << QString();

    // At most kNamedFailures failures are named; the rest are summed up in one count line.
    const int named = qMin<int>(kNamedFailures, summary.failed.size());
    for (int i = 0; i < named; ++i) {
        const BatchFailure& f = summary.failed.at(i);
        lines << QStringLiteral("%1 … %2").arg(f.sourceName, f.reason);
    }
    if (summary.failed.size() > named)
        lines << tr("ほか %1 ﾌｧｲﾙ").arg(summary.failed.size() - named);
    if (!summary.unreadableFolders.isEmpty()) {
        lines << QString() << tr("読み込めないﾌｫﾙﾀﾞ：%1").arg(summary.unreadableFolders.size());
        for (const QString& folder : summary.unreadableFolders)
            lines << QDir::toNativeSeparators(folder);
    }
    if (!notes.isEmpty())
        lines << QString() << notes;
    // The headline is never empty, so this loop always stops; it trims the blank separators that
    // nothing follows.
    while (lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}
