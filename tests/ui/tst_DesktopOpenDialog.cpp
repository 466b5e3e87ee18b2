// Qt's own open-file dialog behind DesktopUiServices. It runs in a process of its own: a second
// QFileDialog shown in one offscreen test process now and then never saw its timer fire.
#include "WhenDialogOpens.h"
#include "ui/DesktopUiServices.h"
#include "ui/dialogs/CFileDialog.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

class tst_DesktopOpenDialog : public QObject {
    Q_OBJECT
private slots:
    void desktopOpenDialogPicksExisting();
};

void tst_DesktopOpenDialog::desktopOpenDialogPicksExisting()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.pro")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    DesktopUiServices ui;
    FileDialogRequest req;
    req.fileMustExist = true;
    req.initialDir = dir.path();
    req.nameFilters = CFileDialog::nameFilters(QStringLiteral("設定ﾃﾞｰﾀ(*.pro)|*.pro|全て|*.*"));
    req.filterIndex = 2;
    QString filter;
    whenOpen<QFileDialog>([&](QFileDialog* d) {
        filter = d->selectedNameFilter();
        typeFileName(d, dir.filePath(QStringLiteral("a.pro")));
        static_cast<QDialog*>(d)->accept();
    });
    QCOMPARE(ui.fileDialog(nullptr, req), std::optional<QString>(dir.filePath(QStringLiteral("a.pro"))));
    QCOMPARE(filter, QStringLiteral("全て (*.*)"));
    // Cancelling is covered through the fake; rejecting Qt's own file dialog from a timer here
    // left exec() waiting now and then on this offscreen platform.
}

QTEST_MAIN(tst_DesktopOpenDialog)
#include "tst_DesktopOpenDialog.moc"
