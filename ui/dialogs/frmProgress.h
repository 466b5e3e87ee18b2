#pragma once
// The modal progress window of one batch run. Building it lists the source folder; showing it
// starts the run on a worker thread (BatchRun, all cores), so the window keeps repainting and
// answering its cancel button while a large photo is converted. A run that ends normally opens
// the target folder (LaunchFolder, show style 3) and closes the window; a cancel (the button,
// the close box or Escape) lets the files in progress finish and closes it without opening the
// folder. A run that did not convert every file (failed, refused by the overwrite guard,
// cancelled) is summed up in one message before the window closes. Under the bar, the file
// being converted and, after a few files, the time left. An empty list beeps and waits for
// "閉じる(&C)". The position (section "Progress") is restored when the window is first shown
// and stored whenever it closes.
#include "engine/BatchRun.h"
#include "engine/kit/ImageKit.h"
#include "settings/Settings.h"
#include "ui/AppContext.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

class frmProgress : public QDialog
{
    Q_OBJECT
public:
    // settings is copied: the run uses the values it had when the window was built.
    frmProgress(const AppContext& ctx, const Settings& settings, QWidget* parent = nullptr);
    // Waits for a run still in progress (after asking it to stop).
    ~frmProgress() override;

    // Before the window is shown: the per-file step (tests inject a slow one; default
    // ConvertFile) and the number of workers (0, the default, = all cores).
    void setFileStep(BatchFileStep step);
    void setJobs(int jobs);
    // The first show restores the position, before the native window exists.
    void setVisible(bool visible) override;

    int fileCount() const { return FileCount; }
    bool isRunning() const { return IsRunning; }
    bool cancelRequested() const { return CancelRequested; }
    // The bar's value as computed (index x 100 / count, fractional); the bar, ranged 0..100,
    // shows its integer part.
    float progressValue() const { return m_progressValue; }
    // What the run did; valid once runEnded has been emitted.
    const BatchSummary& summary() const { return m_summary; }

    // The one message after a run that left a file unconverted (failed, refused, or not
    // reached before a cancel) or could not read a subfolder; empty after a full run.
    static QString failureReport(const BatchSummary& summary);
    // How many failed files the message names; the rest are counted.
    static constexpr int kNamedFailures = 5;
    // "残り約 …" from the time the files finished so far took (milliseconds); empty until
    // kFilesBeforeTimeLeft files have finished, and once all have.
    static QString timeLeftText(qint64 elapsedMs, int finished, int total);
    static constexpr int kFilesBeforeTimeLeft = 3;

signals:
    // The label and the bar now show file index of total.
    void progressShown(int index, int total);
    // The worker has stopped; the closing steps (message, folder, close) follow.
    void runEnded();

protected:
    void showEvent(QShowEvent* e) override;
    // Escape and the close box: while running they request the cancel and keep the window.
    void reject() override;
    void done(int result) override;

private:
    void buildUi();
    void restorePosition();
    void activate();
    void startRun();
    void showProgress(int index, int total, float value, const QString& sourceName);
    void showFinished(int finished, int total);
    void finishRun();
    void cancelClicked();
    void requestCancel();

    AppContext m_ctx;
    Settings m_settings;
    ImageKit m_kit;
    std::unique_ptr<BatchRun> m_run;
    QThread* m_worker = nullptr;
    BatchSummary m_summary;

    int FileCount = 0;
    bool IsRunning = true;
    bool CancelRequested = false;
    float m_progressValue = 0.0f;
    bool m_placed = false;
    bool m_loaded = false;
    bool m_closed = false;

    QElapsedTimer m_clock; // since the run started
    QLabel* m_lblMessage = nullptr;
    QLabel* m_lblFileName = nullptr;
    QLabel* m_lblTimeLeft = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
