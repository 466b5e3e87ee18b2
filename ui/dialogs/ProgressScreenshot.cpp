/*
 * Fills the main window's folder fields, presses its run button from a timer, and quits once the
 * run is over. For the length of the run, an application-wide event filter spots each progress
 * window when it first shows. It hooks that window's progressShown signal, so the window grabs
 * itself when it reaches the middle file.
 */
#include "ui/dialogs/ProgressScreenshot.h"

#include "ui/dialogs/frmProgress.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace
{

// Watches the whole program for the progress window, which the run command builds out of reach.
class ProgressGrabber : public QObject
{
public:
    ProgressGrabber(const QString& pngFile, QObject* parent)
        : QObject(parent)
        , m_file(pngFile)
    {
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            // Each window is hooked only once; a window shown a second time would otherwise gain
            // another connection and save twice.
            if (auto* w = qobject_cast<frmProgress*>(watched); w && !m_seen.contains(w)) {
                m_seen.append(w);
                const QString file = m_file;
                QObject::connect(w, &frmProgress::progressShown, w, [w, file](int index, int total) {
                    // The middle index: a total of 5 gives (5 + 1) / 2 = 3, and a total of 4 gives
                    // 2. The file name is copied, so the lambda needs nothing from the filter.
                    if (index == (total + 1) / 2)
                        w->grab().save(file);
                });
            }
        }
        return false;
    }

private:
    QString m_file;
    QList<QObject*> m_seen;
};

} // namespace

void screenshotProgressRun(
    QWidget* mainWindow, const QString& pngFile, const QString& sourceFolder, const QString& targetFolder)
{
    // With mainWindow as the context, the delayed call is dropped if the main window is gone by
    // then.
    QTimer::singleShot(500, mainWindow, [=] {
        if (auto* src = mainWindow->findChild<QLineEdit*>(QStringLiteral("txtSrcFolder")))
            src->setText(sourceFolder);
        if (auto* tgt = mainWindow->findChild<QLineEdit*>(QStringLiteral("txtTgtFolder")))
            tgt->setText(targetFolder);
        // Parented to the main window, so removing the filter leaves the object alive until the
        // main window goes.
        auto* grabber = new ProgressGrabber(pngFile, mainWindow);
        qApp->installEventFilter(grabber);
        // The run is modal: click() returns once the progress window has closed.
        if (auto* run = mainWindow->findChild<QPushButton*>(QStringLiteral("cmdExec")))
            run->click();
        qApp->removeEventFilter(grabber);
        QApplication::exit(0);
    });
}
