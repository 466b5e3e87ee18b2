#pragma once
// The live preview: one photo of the source folder (the first, or the one picked) converted
// with the main window's current settings, beside the photo itself, with the output's pixel
// size and file size. Non-modal; follows every change shortly after it happens, and writes
// only into a scratch folder of its own.
#include "settings/Settings.h"
#include "ui/preview/PreviewJob.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTimer>
#include <QWidget>

class PreviewPane;
class PreviewRenderer;
class QComboBox;
class QPushButton;
class QFileSystemWatcher;
class QLabel;

class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    // A change waits this long for the ones that follow it, so a burst makes one job.
    static constexpr int kSettleMs = 100;

    // settings: the main window's live record, read (on this thread) when a preview is due.
    explicit PreviewWindow(const Settings& settings, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // A first place that leaves the main window in sight: where the user left the preview, if
    // that is clear of the main window, else beside it (PreviewPlacement), moving the main
    // window when only that makes room. Call before the first show.
    void placeBeside(QWidget* main);

    // A setting changed: a new preview starts within kSettleMs (nothing while hidden).
    void settingsChanged();

    PreviewRenderer& renderer() { return *m_renderer; }
    // What is shown: the output's pixels and bytes (invalid / -1 when none), the photo, the message.
    QSize outputPixelSize() const { return m_outputSize; }
    qint64 outputBytes() const { return m_outputBytes; }
    QString shownSource() const { return m_shownSource; }
    QString message() const;
    // The output's name as the run would give it, relative to the target folder; empty when none.
    QString outputName() const { return m_outputName; }

    // 100 % view of both pictures (a click on a picture, Z or the button switch it).
    void setActualSize(bool on);
    bool actualSize() const { return m_actual; }

    static QString noFolderText(const QString& folder);
    static QString noPhotosText();
    static QString failedText(const QString& sourceName, const QString& reason);
    static QString nameText(const QString& name, OutputNameFate fate);

signals:
    // A result was put on screen.
    void shown();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void requestNow();
    void display(const PreviewOutcome& outcome);
    void showSourceList(const QStringList& names, const QString& current);
    QString listingKey() const;
    QSize paneSize() const;

    const Settings& m_s;
    PreviewRenderer* m_renderer;
    QTimer m_settle;
    QElapsedTimer m_clock;
    qint64 m_changedAtMs = 0;

    QFileSystemWatcher* m_watcher; // the listed folder: photos added or removed there show
    QComboBox* m_cboSource;
    QLabel* m_lblBusy;
    PreviewPane* m_imgSource;
    PreviewPane* m_imgOutput;
    QLabel* m_lblSourceFacts;
    QLabel* m_lblOutputFacts;
    QLabel* m_lblMessage;
    QLabel* m_lblOutputName;
    QPushButton* m_cmdActual;

    struct Asked {
        QString listingKey; // when relisting
        QString folder;
    };
    QMap<quint64, Asked> m_asked; // by generation, until answered
    QString m_shownListKey; // listing inputs of the list on show; empty: list again
    QString m_shownSource;
    QSize m_outputSize;
    qint64 m_outputBytes = -1;
    QString m_outputName;
    bool m_actual = false;
    QSize m_requestedDisplay; // the picture size last asked for
};
