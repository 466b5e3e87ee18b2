// The desktop shell backend, on the paths that start no desktop application: refusals with
// their codes, and programs started detached with an argument list (never through a shell).
#include "platform/DesktopShell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one QtTest case, and refusals runs once for each row that refusals_data
// adds.
class tst_DesktopShell : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void programGetsArgumentsWithoutShell();
    void processStateFollowsTheProgram();
    void executableBitAloneDoesNotMakeAProgram();
    void environmentExpansion();
};

void tst_DesktopShell::refusals_data()
{
    // The verb is stored as an int, and refusals turns it back with ShellVerb(verb).
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("startIn");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("code");
    QTest::newRow("empty") << int(ShellVerb::Open) << ""
                           << "" << false << 2;
    // @TMP@ is replaced in refusals by that row's own temporary directory, so none of the paths
    // below it are ever created; only the bare @TMP@ in "print a folder" names something that
    // exists.
    QTest::newRow("missing file") << int(ShellVerb::Open) << "@TMP@/nothing.htm"
                                  << "" << true << 2;
    QTest::newRow("missing folder") << int(ShellVerb::Open) << "@TMP@/no/such/dir"
                                    << "" << false << 3;
    QTest::newRow("print a missing file") << int(ShellVerb::Print) << "@TMP@/x.txt"
                                          << "" << false << 2;
    // Printing an existing folder is expected to give a different code from printing a missing
    // file.
    QTest::newRow("print a folder") << int(ShellVerb::Print) << "@TMP@"
                                    << "" << false << 31;
    QTest::newRow("program not on PATH") << int(ShellVerb::Open) << "no-such-program-mivora"
                                         << "" << true << 2;
    // The program itself exists here, so the refusal is expected to come from the missing start
    // folder alone.
    QTest::newRow("start folder missing") << int(ShellVerb::Open) << "/bin/true"
                                          << "@TMP@/gone" << true << 3;
}

void tst_DesktopShell::refusals()
{
    QFETCH(int, verb);
    QFETCH(QString, file);
    QFETCH(QString, startIn);
    QFETCH(bool, extended);
    QFETCH(int, code);
    // Each row gets a new, empty directory, so earlier rows cannot leave files behind.
    QTemporaryDir tmp;
    ShellRequest r;
    r.verb = ShellVerb(verb);
    r.file = QString(file).replace("@TMP@", tmp.path());
    r.startIn = QString(startIn).replace("@TMP@", tmp.path());
    r.extended = extended;
    DesktopShell shell;
    const ShellResult res = shell.execute(r);
    // A refusal must report no process and no system error number, besides the expected code.
    QCOMPARE(res.code, code);
    QCOMPARE(res.processId, qint64(0));
    QCOMPARE(res.errorNumber, 0);
}

void tst_DesktopShell::programGetsArgumentsWithoutShell()
{
    QTemporaryDir tmp;
    ShellRequest r;
    r.verb = ShellVerb::Open;
    // The parameters must split into three arguments: the quotes keep "a b" together, and $(id)
    // would be command substitution if a shell read it.
    r.file = QStringLiteral("touch"); // found on PATH
    r.parameters = QStringLiteral("\"a b\" \"$(id)\" plain");
    // startIn becomes the working directory, so touch creates its files inside tmp.
    r.startIn = tmp.path();
    r.extended = true;
    DesktopShell shell;
    const ShellResult res = shell.execute(r);
    // In these tests, any code above 32 counts as started.
    QVERIFY(res.code > 32);
    QVERIFY(res.processId > 0);
    // The program runs detached, so the test polls until its files appear.
    QTRY_VERIFY(QFileInfo::exists(tmp.filePath("plain")));
    QTRY_VERIFY(QFileInfo::exists(tmp.filePath("a b")));
    QVERIFY(QFileInfo::exists(tmp.filePath("$(id)"))); // taken literally: no shell saw it
}

void tst_DesktopShell::processStateFollowsTheProgram()
{
    DesktopShell shell;
    bool ok = false;
    // ok is set when the answer is known; for pid 0 the call returns false and clears ok.
    QVERIFY(shell.isRunning(QCoreApplication::applicationPid(), &ok));
    QVERIFY(ok);
    QVERIFY(!shell.isRunning(0, &ok));
    QVERIFY(!ok);

    ShellRequest r;
    r.verb = ShellVerb::Open;
    r.file = QStringLiteral("/bin/true");
    r.extended = true;
    const ShellResult res = shell.execute(r);
    QVERIFY(res.code > 32);
    // /bin/true exits at once, so its pid soon stops being reported as running.
    QTRY_VERIFY(!shell.isRunning(res.processId, &ok));
}

void tst_DesktopShell::executableBitAloneDoesNotMakeAProgram()
{
    QTemporaryDir tmp;
    DesktopShell shell;
    QFile page(tmp.filePath("Main.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body>help</body></html>");
    page.close();
    // The page is given the owner's execute bit, so only its content and name can tell isProgram
    // that it is no program.
    page.setPermissions(page.permissions() | QFileDevice::ExeUser);
    QVERIFY(QFileInfo(page.fileName()).isExecutable());
    QVERIFY(!DesktopShell::isProgram(QFileInfo(page.fileName())));
    QVERIFY(DesktopShell::isProgram(QFileInfo("/bin/true")));
}

// The cases are, in order: $NAME ending at the slash; ${NAME} followed directly by a letter; an
// unset name, which becomes empty; and a $ followed by a space, which stays as written.
void tst_DesktopShell::environmentExpansion()
{
    qputenv("MIVORA_TST_DIR", "/opt/x");
    QCOMPARE(DesktopShell::expandEnvironment("$MIVORA_TST_DIR/a"), QStringLiteral("/opt/x/a"));
    QCOMPARE(DesktopShell::expandEnvironment("${MIVORA_TST_DIR}b"), QStringLiteral("/opt/xb"));
    QCOMPARE(DesktopShell::expandEnvironment("$MIVORA_TST_UNSET/a"), QStringLiteral("/a"));
    QCOMPARE(DesktopShell::expandEnvironment("no vars $ here"), QStringLiteral("no vars $ here"));
}

QTEST_GUILESS_MAIN(tst_DesktopShell)
#include "tst_DesktopShell.moc"
