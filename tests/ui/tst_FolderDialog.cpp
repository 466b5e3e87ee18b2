/*
 * Drives the folder-selection dialog with fake UI and shell services. Before each case, init makes
 * a fresh temporary program folder and folder tree and new fakes. The case then opens
 * frmSelectFolder on a start path, acts through its named child widgets, and checks several
 * things: the list box, the path field, usrTag, usrFolderName, the prompts and messages the fake
 * UI recorded, and the folders on disk. Input-box answers are queued in m_ui->inputAnswers before
 * the button is clicked, and a case that queues none stands for a cancelled box. cleanup deletes
 * the dialog before the fakes it was given. folderOps calls MakeFolder, RenameFolder and
 * RemoveFolder directly.
 */
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "platform/ProgramFolder.h"
#include "settings/WindowPosition.h"
#include "ui/dialogs/DriveListBox.h"
#include "ui/dialogs/FolderListBox.h"
#include "ui/dialogs/FolderOps.h"
#include "ui/dialogs/frmSelectFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// These are the captions shared by several cases, written in half-width katakana exactly as the
// dialog shows them.
const QString kCreateTitle = QStringLiteral("ﾌｫﾙﾀﾞの新規作成");
const QString kRenameTitle = QStringLiteral("ﾌｫﾙﾀﾞ名変更");
const QString kNamePrompt = QStringLiteral("新しいﾌｫﾙﾀﾞ名を入力して下さい。");
} // namespace

class tst_FolderDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listPositions();
    void openingShowsStartFolder();
    void emptyStartOpensProgramFolder();
    void missingStartFolderIsReturnedUnchanged();
    void okReturnsPathField();
    void cancelAndCloseBox_data();
    void cancelAndCloseBox();
    void reshowClearsStaleOk();
    void clickHighlightsDoubleClickOpens();
    void driveList();
    void createInOpenFolder();
    void createInHighlightedSubfolder();
    void createCancelledOrEmpty_data();
    void createCancelledOrEmpty();
    void createExistingFails();
    void deleteSubfolder_data();
    void deleteSubfolder();
    void deleteNonEmptyRefused_data();
    void deleteNonEmptyRefused();
    void deleteOpenFolderMovesToParent();
    void renameSubfolder();
    void renameToExistingRefused();
    void renameCancelled();
    void renameOpenFolderFollowsIt();
    void positionStoredAndRestored();
    void helpButton();
    void folderOps();

private:
    frmSelectFolder* open(const QString& start);
    QString mk(const QString& rel);
    // These helpers look the child up by object name on each call, so m_dlg must already be set by
    // open or by the case itself.
    FolderListBox* list() { return m_dlg->findChild<FolderListBox*>("dlstFolder"); }
    QLineEdit* field() { return m_dlg->findChild<QLineEdit*>("txtFolder"); }
    void click(const char* name) { m_dlg->findChild<QPushButton*>(name)->click(); }

    // Everything is created in init and deleted in cleanup, so every case starts with empty
    // folders, fresh fakes and no dialog.
    QTemporaryDir* m_prog = nullptr;
    QTemporaryDir* m_tree = nullptr;
    FakeUiServices* m_ui = nullptr;
    FakeShell* m_shell = nullptr;
    frmSelectFolder* m_dlg = nullptr;
};

void tst_FolderDialog::init()
{
    m_prog = new QTemporaryDir;
    m_tree = new QTemporaryDir;
    QVERIFY(m_prog->isValid() && m_tree->isValid());
    // The program folder points into a temporary directory. This covers the empty-start and drive
    // cases, and the position file in positionStoredAndRestored.
    setProgramFolder(m_prog->path());
    setProgramBaseName(QStringLiteral("mivora"));
    m_ui = new FakeUiServices;
    m_shell = new FakeShell;
}

void tst_FolderDialog::cleanup()
{
    // The dialog goes first, before the fakes it was handed are deleted.
    delete m_dlg;
    m_dlg = nullptr;
    delete m_ui;
    delete m_shell;
    delete m_tree;
    delete m_prog;
    setProgramFolder(QString());
    setProgramBaseName(QString());
}

QString tst_FolderDialog::mk(const QString& rel)
{
    // The folder is made with all its parents. The path is returned cleaned because the cases
    // compare it directly with list()->path() and entryPath().
    const QString p = m_tree->filePath(rel);
    QDir().mkpath(p);
    return QDir::cleanPath(p);
}

frmSelectFolder* tst_FolderDialog::open(const QString& start)
{
    // No registry is passed here, so these cases run with a null registry in the context.
    m_dlg = new frmSelectFolder(AppContext { m_ui, m_shell, nullptr });
    m_dlg->setUsrCaption(QStringLiteral("変換元フォルダ"));
    m_dlg->setUsrTitle(QStringLiteral("変換元のﾌｫﾙﾀﾞを選択して下さい。"));
    m_dlg->setUsrFolderName(start);
    m_dlg->show();
    return m_dlg;
}

// Negative indices walk up from the open folder: -1 is the folder itself, -2 its parent, and so on
// up to the root. Indices 0 and above are its listed subfolders.
void tst_FolderDialog::listPositions()
{
    const QString x = mk("x");
    mk("x/b");
    mk("x/a");
    mk("x/C");
    mk("x/.hidden");
    // The file only has to exist, and it must not be listed.
    QFile(x + "/file.txt").open(QIODevice::WriteOnly);
    open(x);
    FolderListBox* l = list();
    QCOMPARE(l->path(), x);
    QCOMPARE(l->listIndex(), -1);
    QCOMPARE(l->entryPath(-1), x);
    QCOMPARE(l->entryPath(-2), QDir::cleanPath(m_tree->path()));
    // The chain ends at the root.
    int top = -1;
    // The loop climbs until entryPath gives an empty string; the last non-empty entry must be the
    // root.
    while (!l->entryPath(top - 1).isEmpty())
        --top;
    QCOMPARE(l->entryPath(top), QStringLiteral("/"));
    QCOMPARE(l->listCount(), 3); // hidden folders and files are not listed
    QCOMPARE(l->entryPath(0), x + "/a");
    QCOMPARE(l->entryPath(1), x + "/b");
    // C after b shows the listing ignores case; byte order would put C before a.
    QCOMPARE(l->entryPath(2), x + "/C");
    QVERIFY(l->entryPath(3).isEmpty());
    QCOMPARE(FindFolderIndex(*l, x + "/b"), 1);
    QCOMPARE(FindFolderIndex(*l, x + "/B"), -1); // exact, case-sensitive
    QCOMPARE(FindFolderIndex(*l, x), -1); // only subfolders count
    l->setListIndex(2);
    QCOMPARE(l->listIndex(), 2);
    // A negative index is accepted as a highlight, so an ancestor row can be selected.
    l->setListIndex(-2);
    QCOMPARE(l->listIndex(), -2);
    // setPath on a missing folder returns false and keeps the current folder open.
    QVERIFY(!l->setPath(x + "/missing"));
    QCOMPARE(l->path(), x);
}

void tst_FolderDialog::openingShowsStartFolder()
{
    const QString x = mk("x");
    open(x);
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("変換元フォルダ"));
    QCOMPARE(
        m_dlg->findChild<QLabel*>("lblTitle")->text(), QStringLiteral("変換元のﾌｫﾙﾀﾞを選択して下さい。"));
    QCOMPARE(field()->text(), x);
    QCOMPARE(list()->path(), x);
    // No button has been pressed, so usrTag is still empty; the help button stays hidden while no
    // help file is set.
    QVERIFY(m_dlg->usrTag().isEmpty());
    QVERIFY(m_dlg->findChild<QPushButton*>("cmdHelp")->isHidden());
    QCOMPARE(
        m_dlg->findChild<QPushButton*>("cmdDelete")->toolTip(), QStringLiteral("空のﾌｫﾙﾀﾞのみ削除できます"));
}

void tst_FolderDialog::emptyStartOpensProgramFolder()
{
    open(QString());
    QCOMPARE(list()->path(), QDir::cleanPath(m_prog->path()));
    // The list shows the cleaned path, but the field and the OK result hold programFolder()
    // exactly as it is returned.
    QCOMPARE(field()->text(), programFolder());
    click("cmdOk");
    QCOMPARE(m_dlg->usrTag(), QStringLiteral("OK"));
    QCOMPARE(m_dlg->usrFolderName(), programFolder());
}

void tst_FolderDialog::missingStartFolderIsReturnedUnchanged()
{
    const QString missing = m_tree->filePath("no/such/folder");
    open(missing);
    QCOMPARE(field()->text(), missing);
    // A missing start folder shows no message, and OK hands the typed path back untouched.
    QVERIFY(m_ui->messages.isEmpty());
    click("cmdOk");
    QCOMPARE(m_dlg->usrFolderName(), missing);
    QCOMPARE(m_dlg->usrTag(), QStringLiteral("OK"));
}

void tst_FolderDialog::okReturnsPathField()
{
    const QString x = mk("x");
    open(x);
    field()->setText(QStringLiteral("/typed/by/hand"));
    click("cmdOk");
    QVERIFY(!m_dlg->isVisible());
    // OK returns the field's text, even when it names no folder the list has opened.
    QCOMPARE(m_dlg->usrFolderName(), QStringLiteral("/typed/by/hand"));
}

void tst_FolderDialog::cancelAndCloseBox_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("tag");
    // Cancel sets this half-width katakana tag, while the close box leaves the tag empty.
    QTest::newRow("cancel") << false << "ｷｬﾝｾﾙ";
    QTest::newRow("close box") << true << "";
}

void tst_FolderDialog::cancelAndCloseBox()
{
    QFETCH(bool, closeBox);
    QFETCH(QString, tag);
    const QString x = mk("x");
    mk("x/sub");
    open(x);
    // The list moves to sub before the dialog is dismissed, which proves that moving does not leak
    // into usrFolderName.
    list()->setPath(x + "/sub");
    if (closeBox)
        m_dlg->close();
    else
        click("cmdCancel");
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->usrTag(), tag);
    QCOMPARE(m_dlg->usrFolderName(), x); // the caller's value stays
}

// Showing the dialog again clears the OK from the last use, and closing it leaves the tag empty.
void tst_FolderDialog::reshowClearsStaleOk()
{
    const QString x = mk("x");
    open(x);
    click("cmdOk");
    QCOMPARE(m_dlg->usrTag(), QStringLiteral("OK"));
    m_dlg->show();
    QVERIFY(m_dlg->usrTag().isEmpty());
    m_dlg->close();
    QVERIFY(m_dlg->usrTag().isEmpty());
}

void tst_FolderDialog::clickHighlightsDoubleClickOpens()
{
    const QString x = mk("x");
    mk("x/a");
    mk("x/b");
    open(x);
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg));
    FolderListBox* l = list();
    // The last row of the widget is b, the second subfolder, so one click must give listIndex 1.
    QListWidgetItem* b = l->item(l->count() - 1);
    const QPoint at = l->visualItemRect(b).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(l->listIndex(), 1);
    QCOMPARE(field()->text(), x); // highlighting does not change the path field
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(l->path(), x + "/b");
    // After the double click the list opens b, so the highlight goes back to -1, the open folder
    // itself.
    QCOMPARE(l->listIndex(), -1);
    QCOMPARE(field()->text(), x + "/b");
}

void tst_FolderDialog::driveList()
{
    open(mk("x"));
    auto* d = m_dlg->findChild<DriveListBox*>("dlstDrive");
    QVERIFY(d->count() >= 1);
    QCOMPARE(d->itemText(0).left(1), QStringLiteral("/"));
    // The selected drive is the one driveOf gives for the tree that holds the start folder.
    QCOMPARE(d->drive(), d->driveOf(m_tree->path()));
    QCOMPARE(d->driveOf(QStringLiteral("/")), QStringLiteral("/"));
    // Choosing the drive that holds the program folder opens the program folder.
    emit d->driveChanged(d->driveOf(programFolder()));
    QCOMPARE(list()->path(), programFolder());
    QCOMPARE(field()->text(), programFolder());
}

void tst_FolderDialog::createInOpenFolder()
{
    const QString x = mk("x");
    mk("x/a");
    mk("x/c");
    open(x);
    // The answer is queued before the click, because the fake input box takes it from the queue.
    m_ui->inputAnswers.push_back(QStringLiteral("b 新"));
    click("cmdCreate");
    QCOMPARE(m_ui->inputPrompts.value(0), kNamePrompt);
    QCOMPARE(m_ui->inputTitles.value(0), kCreateTitle);
    QCOMPARE(m_ui->inputDefaults.value(0), QStringLiteral("新しいフォルダ"));
    QVERIFY(QFileInfo(x + "/b 新").isDir());
    QCOMPARE(list()->path(), x);
    // The new folder sorts between a and c, so it lands at index 1 and is highlighted.
    QCOMPARE(list()->listIndex(), 1);
    QCOMPARE(list()->entryPath(1), x + "/b 新");
    QVERIFY(m_ui->messages.isEmpty());
}

// With a subfolder highlighted, the new folder goes inside it; the dialog then opens a and
// highlights the new folder at index 0.
void tst_FolderDialog::createInHighlightedSubfolder()
{
    const QString x = mk("x");
    mk("x/a");
    open(x);
    list()->setListIndex(0);
    m_ui->inputAnswers.push_back(QStringLiteral("inner"));
    click("cmdCreate");
    QVERIFY(QFileInfo(x + "/a/inner").isDir());
    QCOMPARE(list()->path(), x + "/a");
    QCOMPARE(field()->text(), x + "/a");
    QCOMPARE(list()->listIndex(), 0);
}

void tst_FolderDialog::createCancelledOrEmpty_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("cancelled") << false;
    QTest::newRow("empty answer") << true;
}

void tst_FolderDialog::createCancelledOrEmpty()
{
    QFETCH(bool, answered);
    const QString x = mk("x");
    open(x);
    // With no answer queued the input box counts as cancelled; the other row answers with an empty
    // name.
    if (answered)
        m_ui->inputAnswers.push_back(QString());
    click("cmdCreate");
    QCOMPARE(m_ui->inputPrompts.size(), 1);
    // Hidden entries are counted too, so a folder created under any name would be caught.
    QCOMPARE(QDir(x).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_FolderDialog::createExistingFails()
{
    const QString x = mk("x");
    mk("x/a");
    open(x);
    m_ui->inputAnswers.push_back(QStringLiteral("a"));
    click("cmdCreate");
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("ﾌｫﾙﾀﾞの新規作成に失敗しました。"));
    QCOMPARE(m_ui->messages[0].title, kCreateTitle);
    QCOMPARE(m_ui->messages[0].icon, MsgIcon::Stop);
    QCOMPARE(m_ui->messages[0].buttons, MsgButtons::Ok);
}

void tst_FolderDialog::deleteSubfolder_data()
{
    QTest::addColumn<QStringList>("subs");
    QTest::addColumn<int>("highlight");
    QTest::addColumn<int>("after");
    // The highlight stays at the same index after a delete. The exceptions: deleting the last of
    // three moves it from 2 to 1, and deleting the only subfolder leaves -1, the open folder.
    QTest::newRow("first of three") << QStringList { "a", "b", "c" } << 0 << 0;
    QTest::newRow("middle of three") << QStringList { "a", "b", "c" } << 1 << 1;
    QTest::newRow("last of three") << QStringList { "a", "b", "c" } << 2 << 1;
    QTest::newRow("the only one") << QStringList { "a" } << 0 << -1;
}

void tst_FolderDialog::deleteSubfolder()
{
    QFETCH(QStringList, subs);
    QFETCH(int, highlight);
    QFETCH(int, after);
    const QString x = mk("x");
    for (const QString& s : subs)
        mk("x/" + s);
    open(x);
    list()->setListIndex(highlight);
    // The path is taken before the delete, because the entries shift afterwards.
    const QString victim = list()->entryPath(highlight);
    click("cmdDelete");
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(list()->listCount(), subs.size() - 1);
    QCOMPARE(list()->listIndex(), after);
    QCOMPARE(list()->path(), x);
}

void tst_FolderDialog::deleteNonEmptyRefused_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("holds a file") << "file";
    QTest::newRow("holds a folder") << "folder";
    // A hidden file also makes the folder non-empty, although the list itself never shows hidden
    // entries.
    QTest::newRow("holds a hidden file") << ".hidden";
}

void tst_FolderDialog::deleteNonEmptyRefused()
{
    QFETCH(QString, content);
    const QString x = mk("x");
    const QString a = mk("x/a");
    mk("x/b");
    if (content == "folder")
        mk("x/a/inner");
    else
        QVERIFY(QFile(a + "/" + content).open(QIODevice::WriteOnly));
    open(x);
    list()->setListIndex(0);
    click("cmdDelete");
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("このﾌｫﾙﾀﾞは削除できません。"));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("ﾌｫﾙﾀﾞの削除"));
    QCOMPARE(m_ui->messages[0].icon, MsgIcon::Stop);
    QVERIFY(QFileInfo(a).isDir());
    // A refused delete leaves both subfolders listed and keeps the highlight where it was.
    QCOMPARE(list()->listCount(), 2);
    QCOMPARE(list()->listIndex(), 0);
}

void tst_FolderDialog::deleteOpenFolderMovesToParent()
{
    const QString x = mk("x");
    const QString empty = mk("x/empty");
    open(empty);
    // Nothing is highlighted, so delete acts on the open folder itself, and the dialog moves up to
    // its parent.
    QCOMPARE(list()->listIndex(), -1);
    click("cmdDelete");
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!QFileInfo::exists(empty));
    QCOMPARE(list()->path(), x);
    QCOMPARE(field()->text(), x);
}

void tst_FolderDialog::renameSubfolder()
{
    const QString x = mk("x");
    mk("x/a");
    mk("x/b");
    mk("x/c");
    open(x);
    list()->setListIndex(1);
    m_ui->inputAnswers.push_back(QStringLiteral("bb"));
    click("cmdRename");
    QCOMPARE(m_ui->inputTitles.value(0), kRenameTitle);
    // The input box opens with the current name. The new name bb sorts in the same place, so it
    // keeps index 1.
    QCOMPARE(m_ui->inputDefaults.value(0), QStringLiteral("b"));
    QVERIFY(QFileInfo(x + "/bb").isDir());
    QVERIFY(!QFileInfo::exists(x + "/b"));
    QCOMPARE(list()->listIndex(), 1);
    QCOMPARE(list()->entryPath(1), x + "/bb");
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_FolderDialog::renameToExistingRefused()
{
    const QString x = mk("x");
    mk("x/a");
    mk("x/b"); // empty: a plain rename(2) would silently replace it
    open(x);
    list()->setListIndex(0);
    m_ui->inputAnswers.push_back(QStringLiteral("b"));
    click("cmdRename");
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("このﾌｫﾙﾀﾞの名前は変更できません。"));
    QCOMPARE(m_ui->messages[0].title, kRenameTitle);
    // A refused rename shows a Warning icon, while a failed create and a refused delete show Stop.
    QCOMPARE(m_ui->messages[0].icon, MsgIcon::Warning);
    QVERIFY(QFileInfo(x + "/a").isDir());
    QVERIFY(QFileInfo(x + "/b").isDir());
}

void tst_FolderDialog::renameCancelled()
{
    const QString x = mk("x");
    mk("x/a");
    open(x);
    list()->setListIndex(0);
    // No answer is queued, so the rename counts as cancelled: the folder, the messages and the
    // highlight all stay as they were.
    click("cmdRename");
    QVERIFY(QFileInfo(x + "/a").isDir());
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(list()->listIndex(), 0);
}

void tst_FolderDialog::renameOpenFolderFollowsIt()
{
    const QString x = mk("x");
    const QString a = mk("x/a");
    open(a);
    m_ui->inputAnswers.push_back(QStringLiteral("renamed"));
    click("cmdRename");
    QVERIFY(QFileInfo(x + "/renamed").isDir());
    // Renaming the open folder moves the list and the field to the new path, and OK returns it.
    QCOMPARE(list()->path(), x + "/renamed");
    QCOMPARE(field()->text(), x + "/renamed");
    click("cmdOk");
    QCOMPARE(m_dlg->usrFolderName(), x + "/renamed");
}

void tst_FolderDialog::positionStoredAndRestored()
{
    const QString x = mk("x");
    open(x);
    // No position file: centred on both axes.
    const QRect screen = m_dlg->screen()->geometry();
    const QRect frame = m_dlg->frameGeometry();
    // Worked example: on a screen 1920 wide with a frame 400 wide, the left edge is (1920-400)/2 =
    // 760. The offset is clamped at 0 when the frame is wider than the screen.
    QCOMPARE(frame.left() - screen.left(), qMax(0, (screen.width() - frame.width()) / 2));
    QCOMPARE(frame.top() - screen.top(), qMax(0, (screen.height() - frame.height()) / 2));
    // Cancel still writes the position, under the dialog's own section and no other.
    click("cmdCancel");
    QFile ini(WindowPosition::filePath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY(text.contains("[SelectFolder]"));
    QVERIFY(text.contains("Top="));
    QVERIFY(!text.contains("[Main]"));
    ini.close();

    // A stored position is used as read.
    QVERIFY(WindowPosition::store(QStringLiteral("SelectFolder"), QPoint(90, 60), 96.0));
    delete m_dlg;
    m_dlg = nullptr;
    open(x);
    QCOMPARE(m_dlg->pos(), QPoint(90, 60));
}

void tst_FolderDialog::helpButton()
{
    m_dlg = new frmSelectFolder(AppContext { m_ui, m_shell, nullptr });
    m_dlg->setUsrHelpFile(m_prog->filePath("Help/Main.htm"));
    m_dlg->setUsrHelpContextID(12);
    m_dlg->show();
    auto* help = m_dlg->findChild<QPushButton*>("cmdHelp");
    QVERIFY(!help->isHidden());
    // The click reaches the fake shell as exactly one request for the help file, and the dialog
    // stays open.
    help->click();
    QCOMPARE(m_shell->requests.size(), 1);
    QCOMPARE(m_shell->requests[0].file, m_prog->filePath("Help/Main.htm"));
    QVERIFY(m_dlg->isVisible());
}

void tst_FolderDialog::folderOps()
{
    const QString x = mk("x");
    QVERIFY(MakeFolder(x + "/n"));
    // MakeFolder must fail on a folder that exists, a missing parent, an empty path, and a name
    // with an embedded NUL.
    QVERIFY(!MakeFolder(x + "/n"));
    QVERIFY(!MakeFolder(x + "/missing/n"));
    QVERIFY(!MakeFolder(QString()));
    QVERIFY(!MakeFolder(x + QStringLiteral("/bad") + QChar(0) + QStringLiteral("tail")));
    // The NUL must not cut the name short into a folder called bad.
    QVERIFY(!QFileInfo::exists(x + "/bad"));
    QVERIFY(RenameFolder(x + "/n", x + "/m"));
    // Renaming must fail when the source is missing and when the source is the root.
    QVERIFY(!RenameFolder(x + "/n", x + "/o"));
    QVERIFY(!RenameFolder(QStringLiteral("/"), x + "/root"));
    QVERIFY(RemoveFolder(x + "/m"));
    // RemoveFolder must fail when the folder is already gone, on the root, and on a plain file,
    // and it must leave that file in place.
    QVERIFY(!RemoveFolder(x + "/m"));
    QVERIFY(!RemoveFolder(QStringLiteral("/")));
    QFile f(x + "/file");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(!RemoveFolder(x + "/file"));
    QVERIFY(QFileInfo::exists(x + "/file"));
}

QTEST_MAIN(tst_FolderDialog)
#include "tst_FolderDialog.moc"
