/*
 * Tests the file and colour dialog wrappers and the desktop UI services behind them. Most tests
 * drive CFileDialog and CColorDialog through FakeUiServices, which records each request and hands
 * back queued answers. They check how the wrapper's properties, flags and length limits become a
 * request, and how answers flow back, without any window. The desktop tests open Qt's real dialogs
 * through DesktopUiServices and answer them from inside exec() with whenOpen. They check what the
 * dialog showed and what the service returned.
 */
#include "FakeUiServices.h"
#include "WhenDialogOpens.h"
#include "ui/DesktopUiServices.h"
#include "ui/dialogs/CColorDialog.h"
#include "ui/dialogs/CFileDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <memory>

class tst_CommonDialogs : public QObject
{
    Q_OBJECT
private slots:
    void filterParsing_data();
    void filterParsing();
    void requestCarriesProperties();
    void flagsMapToRequest_data();
    void flagsMapToRequest();
    void fileNameLimit_data();
    void fileNameLimit();
    void filterLimit();
    void confirmedFileIsReadBack();
    void cancelLeavesFileNames();
    void newFileDialogIsEmpty();
    void colorDefaultsAndPacking();
    void colorConfirmedAndCancelled();
    void desktopColorDialogStartsFresh();
    void desktopSaveDialogTakesNewName();
    void desktopMessageBox();
};

void tst_CommonDialogs::filterParsing_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    // The filter alternates descriptions and patterns separated by |, and each pair becomes one Qt
    // name filter. A ; between patterns turns into a space, and the patterns are appended in
    // brackets.
    QTest::newRow("empty") << "" << QStringList {};
    // A description that ends in its own patterns is shown once, not "(*.pro) (*.pro)".
    QTest::newRow("preset") << "設定ﾃﾞｰﾀ(*.pro)|*.pro" << QStringList { "設定ﾃﾞｰﾀ(*.pro)" };
    QTest::newRow("English preset") << "Preset (*.pro)|*.pro" << QStringList { "Preset (*.pro)" };
    QTest::newRow("two pairs") << "設定ﾃﾞｰﾀ(*.pro)|*.pro|すべて(*.*)|*.*"
                               << QStringList { "設定ﾃﾞｰﾀ(*.pro)", "すべて(*.*)" };
    QTest::newRow("described patterns with ;")
        << "画像(*.jpg;*.bmp)|*.jpg;*.bmp" << QStringList { "画像(*.jpg *.bmp)" };
    QTest::newRow("description names other patterns")
        << "画像(JPEG)|*.jpg" << QStringList { "画像(JPEG) (*.jpg)" };
    QTest::newRow("several patterns") << "画像|*.jpg;*.bmp" << QStringList { "画像 (*.jpg *.bmp)" };
    // A description with no pattern after it is dropped.
    QTest::newRow("unpaired description dropped") << "A|*.a|B" << QStringList { "A (*.a)" };
    QTest::newRow("trailing separator") << "A|*.a|" << QStringList { "A (*.a)" };
    // An empty description and pattern end the parsing, so the later B pair is never read.
    QTest::newRow("empty pair ends the list") << "A|*.a|||B|*.b" << QStringList { "A (*.a)" };
}

void tst_CommonDialogs::filterParsing()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(CFileDialog::nameFilters(filter), nameFilters);
}

void tst_CommonDialogs::requestCarriesProperties()
{
    FakeUiServices ui;
    CFileDialog d(AppContext { &ui, nullptr, nullptr });
    QWidget owner;
    d.setDialogTitle("開く");
    d.setFilter("設定ﾃﾞｰﾀ(*.pro)|*.pro|全て|*.*");
    d.setFilterIndex(2);
    d.setDefaultExt(".pro");
    d.setInitialDir("/tmp/presets");
    d.setFileName("a.pro");
    d.setHWndParent(&owner);
    // Show(false) asks for a save dialog. With no answer queued, the call returns false after
    // recording the request.
    QVERIFY(!d.Show(false));
    QCOMPARE(ui.fileRequests.size(), 1);
    const FileDialogRequest& r = ui.fileRequests[0];
    QCOMPARE(r.title, QStringLiteral("開く"));
    // The two pairs of the filter become two name filters, and the index, extension, folder and
    // name pass through as set.
    QCOMPARE(r.nameFilters.size(), 2);
    QCOMPARE(r.filterIndex, 2);
    QCOMPARE(r.defaultExt, QStringLiteral(".pro"));
    QCOMPARE(r.initialDir, QStringLiteral("/tmp/presets"));
    QCOMPARE(r.fileName, QStringLiteral("a.pro"));
    QVERIFY(r.save);
    // The owner is kept and handed back as given.
    QCOMPARE(d.hWndParent(), &owner);
}

void tst_CommonDialogs::flagsMapToRequest_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("none") << 0 << false << false;
    // Per the row names, 0x1000 sets fileMustExist and 0x2 sets overwritePrompt; other bits
    // alongside them change neither.
    QTest::newRow("file must exist") << 0x1000 << true << false;
    QTest::newRow("overwrite prompt") << 0x2 << false << true;
    QTest::newRow("both with others") << (0x1000 | 0x2 | 0x4 | 0x800) << true << true;
}

void tst_CommonDialogs::flagsMapToRequest()
{
    QFETCH(int, flags);
    QFETCH(bool, mustExist);
    QFETCH(bool, overwrite);
    FakeUiServices ui;
    ui.fileAnswers.push_back(QStringLiteral("/x/y.pro"));
    CFileDialog d(AppContext { &ui, nullptr, nullptr });
    d.setFlags(flags);
    d.setFilterIndex(1);
    // Show(true) asks for an open dialog, so the request's save flag is false.
    QVERIFY(d.Show(true));
    QCOMPARE(ui.fileRequests[0].fileMustExist, mustExist);
    QCOMPARE(ui.fileRequests[0].overwritePrompt, overwrite);
    QVERIFY(!ui.fileRequests[0].save);
    // Not updated by the dialog.
    QCOMPARE(d.Flags(), flags);
    QCOMPARE(d.FilterIndex(), qint16(1));
}

void tst_CommonDialogs::fileNameLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("shown");
    // File names up to 260 characters are accepted. At 261 or more, Show returns false without
    // asking the service, and FileName keeps the long name.
    QTest::newRow("259") << 259 << true;
    QTest::newRow("260") << 260 << true;
    QTest::newRow("261") << 261 << false;
    QTest::newRow("10000") << 10000 << false;
}

void tst_CommonDialogs::fileNameLimit()
{
    QFETCH(int, length);
    QFETCH(bool, shown);
    FakeUiServices ui;
    ui.fileAnswers.push_back(QStringLiteral("/x/chosen.pro"));
    CFileDialog d(AppContext { &ui, nullptr, nullptr });
    const QString name(length, QLatin1Char('n'));
    d.setFileName(name);
    d.setMaxFileSize(255); // no effect: the limit stays 260
    QCOMPARE(d.Show(true), shown);
    QCOMPARE(ui.fileRequests.size(), shown ? 1 : 0);
    QCOMPARE(d.FileName(), shown ? QStringLiteral("/x/chosen.pro") : name);
    // MaxFileSize still reads back the value that was set, even though it has no effect on the
    // limit.
    QCOMPARE(d.MaxFileSize(), qint16(255));
}

void tst_CommonDialogs::filterLimit()
{
    FakeUiServices ui;
    ui.fileAnswers.push_back(QStringLiteral("/x/a.pro"));
    CFileDialog d(AppContext { &ui, nullptr, nullptr });
    // A filter limit of 32767 characters: A| plus 32765 asterisks reaches it exactly and is still
    // shown.
    d.setFilter(QStringLiteral("A|") + QString(32765, QLatin1Char('*')));
    QCOMPARE(d.Filter().size(), 32767);
    QVERIFY(d.Show(true));
    d.setFilter(d.Filter() + QLatin1Char('*'));
    ui.fileAnswers.push_back(QStringLiteral("/x/b.pro"));
    // One character more makes Show fail before any request. So only the first request is
    // recorded, the second queued answer goes unused, and FileName keeps the first answer.
    QVERIFY(!d.Show(true));
    QCOMPARE(ui.fileRequests.size(), 1);
    QCOMPARE(d.FileName(), QStringLiteral("/x/a.pro"));
}

void tst_CommonDialogs::confirmedFileIsReadBack()
{
    FakeUiServices ui;
    ui.fileAnswers.push_back(QStringLiteral("/home/u/設定/my.preset.pro"));
    CFileDialog d(AppContext { &ui, nullptr, nullptr });
    d.setFilter("設定ﾃﾞｰﾀ(*.pro)|*.pro");
    d.setFilterIndex(1);
    d.setFlags(0x1000);
    QVERIFY(d.Show(true));
    QCOMPARE(d.FileName(), QStringLiteral("/home/u/設定/my.preset.pro"));
    // FileTitle is the last path part, with every dot of the name kept.
    QCOMPARE(d.FileTitle(), QStringLiteral("my.preset.pro"));
}

void tst_CommonDialogs::cancelLeavesFileNames()
{
    FakeUiServices ui;
    // A nullopt answer is a cancel: Show returns false and none of the properties read back
    // change.
    ui.fileAnswers.push_back(std::nullopt);
    CFileDialog d(AppContext { &ui, nullptr, nullptr });
    d.setFileName("before.pro");
    d.setFileTitle("title");
    d.setFilterIndex(3);
    d.setFlags(0x1002);
    QVERIFY(!d.Show(false));
    QCOMPARE(d.FileName(), QStringLiteral("before.pro"));
    QCOMPARE(d.FileTitle(), QStringLiteral("title"));
    QCOMPARE(d.FilterIndex(), qint16(3));
    QCOMPARE(d.Flags(), 0x1002);
}

void tst_CommonDialogs::newFileDialogIsEmpty()
{
    CFileDialog d(AppContext {});
    QVERIFY(d.DialogTitle().isEmpty() && d.Filter().isEmpty() && d.DefaultExt().isEmpty()
        && d.InitialDir().isEmpty() && d.FileName().isEmpty() && d.FileTitle().isEmpty());
    QCOMPARE(d.FilterIndex(), qint16(0));
    QCOMPARE(d.Flags(), 0);
    QCOMPARE(d.MaxFileSize(), qint16(0));
    QVERIFY(!d.hWndParent());
    QVERIFY(!d.Show(true)); // no dialog service: fails rather than crashes
}

void tst_CommonDialogs::colorDefaultsAndPacking()
{
    CColorDialog c(AppContext {});
    // Defaults: colour 0 and flags 3.
    QCOMPARE(c.Color(), 0);
    QCOMPARE(c.Flags(), 3);
    QVERIFY(!c.hWndParent());
    // Colours are packed with red in the low byte. 0x336699 unpacks to red 0x99, green 0x66 and
    // blue 0x33, and (255,128,1) packs to 255 + 128*256 + 1*65536.
    QCOMPARE(CColorDialog::toQColor(0x336699), QColor(0x99, 0x66, 0x33));
    QCOMPARE(CColorDialog::fromQColor(QColor(255, 128, 1)), 255 + 128 * 256 + 1 * 65536);
}

void tst_CommonDialogs::colorConfirmedAndCancelled()
{
    FakeUiServices ui;
    // Two answers are queued, an accepted colour and then a cancel. The second request starts from
    // the colour the first answer stored, and the cancel leaves that colour and the flags
    // unchanged.
    ui.colorAnswers.push_back(QColor(10, 20, 30));
    ui.colorAnswers.push_back(std::nullopt);
    CColorDialog c(AppContext { &ui, nullptr, nullptr });
    c.setColor(255); // red
    c.setFlags(1);
    QVERIFY(c.Show());
    QCOMPARE(ui.colorRequests[0], QColor(255, 0, 0));
    QCOMPARE(c.Color(), 10 + 20 * 256 + 30 * 65536);
    QVERIFY(!c.Show());
    QCOMPARE(ui.colorRequests[1], QColor(10, 20, 30));
    QCOMPARE(c.Color(), 10 + 20 * 256 + 30 * 65536);
    QCOMPARE(c.Flags(), 1);
}

void tst_CommonDialogs::desktopColorDialogStartsFresh()
{
    DesktopUiServices ui;
    // The real dialog must open with all 16 custom colours black, whatever another caller left
    // behind.
    QColorDialog::setCustomColor(0, QColor(Qt::red)); // left over from elsewhere
    QList<QColor> seen;
    whenOpen<QColorDialog>([&](QColorDialog* d) {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            seen << QColorDialog::customColor(i);
        QColorDialog::setCustomColor(3, QColor(Qt::green)); // what a user would add
        d->setCurrentColor(QColor(0, 0, 255));
        d->accept();
    });
    // ui.colorDialog runs a real QColorDialog, which the whenOpen callback above answers from
    // inside exec().
    QCOMPARE(ui.colorDialog(nullptr, QColor(1, 2, 3)), std::optional<QColor>(QColor(0, 0, 255)));
    QCOMPARE(seen.size(), 16);
    QVERIFY(std::all_of(seen.begin(), seen.end(), [](const QColor& c) { return c == QColor(Qt::black); }));

    seen.clear();
    QColor initial;
    // The green added in the first dialog must not reach the second one either, and that dialog
    // must start on the colour passed in.
    whenOpen<QColorDialog>([&](QColorDialog* d) {
        initial = d->currentColor();
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            seen << QColorDialog::customColor(i);
        d->reject();
    });
    // Rejecting the real dialog gives no value.
    QVERIFY(!ui.colorDialog(nullptr, QColor(9, 8, 7)).has_value());
    QCOMPARE(initial, QColor(9, 8, 7));
    QVERIFY(std::all_of(seen.begin(), seen.end(), [](const QColor& c) { return c == QColor(Qt::black); }));
}

void tst_CommonDialogs::desktopSaveDialogTakesNewName()
{
    QTemporaryDir dir;
    DesktopUiServices ui;
    FileDialogRequest req;
    req.title = QStringLiteral("設定値の保存...");
    req.save = true;
    // The typed name has no extension and no such file exists. The service must still accept it
    // and append the default extension .pro.
    req.fileMustExist = true; // as the preset save-as passes it
    req.overwritePrompt = true;
    req.defaultExt = QStringLiteral(".pro");
    req.nameFilters = CFileDialog::nameFilters(QStringLiteral("設定ﾃﾞｰﾀ(*.pro)|*.pro"));
    req.fileName = dir.filePath(QStringLiteral("標準設定.pro"));
    QString title;
    whenOpen<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        typeFileName(d, dir.filePath(QStringLiteral("新しい設定")));
        static_cast<QDialog*>(d)->accept(); // QFileDialog's own accept checks the name
    });
    QCOMPARE(
        ui.fileDialog(nullptr, req), std::optional<QString>(dir.filePath(QStringLiteral("新しい設定.pro"))));
    // The request title becomes the dialog's window title.
    QCOMPARE(title, req.title);
}

void tst_CommonDialogs::desktopMessageBox()
{
    DesktopUiServices ui;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QAbstractButton* def = nullptr;
    QAbstractButton* no = nullptr;
    // The callback records what the box shows and answers with Cancel.
    whenOpen<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        icon = b->icon();
        def = b->defaultButton();
        no = b->button(QMessageBox::No);
        b->button(QMessageBox::Cancel)->click();
    });
    // The text keeps its line break, the question icon is used, and the default answer No makes
    // the No button the box's default.
    const MsgAnswer a = ui.messageBox(nullptr, QStringLiteral("一行目\n二行目"), QStringLiteral("閉じる..."),
        MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No);
    // Clicking Cancel in the real box must come back as MsgAnswer::Cancel.
    QCOMPARE(a, MsgAnswer::Cancel);
    QCOMPARE(text, QStringLiteral("一行目\n二行目"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(def, no);
}

QTEST_MAIN(tst_CommonDialogs)
#include "tst_CommonDialogs.moc"
