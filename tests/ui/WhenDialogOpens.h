#pragma once
// Answers a real Qt dialog from inside its exec() loop, for tests of the desktop services.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Runs `act` on a modal dialog of type D once it is open (polled by a timer, not a sleep).
// Should the dialog never be seen, every open dialog is rejected after 30 s, so the test fails
// at its comparison instead of hanging in exec().
template <typename D> inline void whenOpen(const std::function<void(D*)>& act)
{
    auto* t = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, [t, act, ticks] {
        D* d = qobject_cast<D*>(QApplication::activeModalWidget());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!d && w->isVisible())
                d = qobject_cast<D*>(w);
        }
        // Act only once exec() runs its own loop: a dialog closed while show() is still
        // working inside exec() would leave exec() waiting for ever on a hidden dialog.
        if (d && d->isVisible() && QThread::currentThread()->loopLevel() > 0) {
            t->stop();
            t->deleteLater();
            act(d);
        } else if (++*ticks > 3000) {
            t->stop();
            t->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible())
                    dlg->reject();
            }
        }
    });
    t->start(10);
}


// Types a path into a file dialog's name box, as a user would. QFileDialog::selectFile leaves
// the box alone while it has the focus, and on the offscreen platform the focus arrives at a
// moment of its own, so selecting would now and then leave the proposed name in place.
inline void typeFileName(QFileDialog* d, const QString& path)
{
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    else
        d->selectFile(path);
}
