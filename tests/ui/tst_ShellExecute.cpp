/*
 * Tests CShellExecute against a fake shell and fake UI services. Each test queues ShellResult
 * answers in FakeShell::results, builds the class over an AppContext, and calls a launch method.
 * It then checks four things: the returned code, the single ShellRequest the shell recorded, any
 * message shown through the UI services, and what StillExecuting reports. The table-driven tests
 * send all seven methods through callMethod, so every method's return mapping and error reporting
 * is held to the same expectations.
 */
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "ui/dialogs/CShellExecute.h"

#include <QtTest>

class tst_ShellExecute : public QObject
{
    Q_OBJECT
private slots:
    void returnCodes_data();
    void returnCodes();
    void requests_data();
    void requests();
    void ownFailureIsReported();
    void emptyEmailAddress();
    void stillExecuting();
    void launchFolderClearsKeptProcess();
    void extendedLaunchWithoutProcess();

private:
    // Builds an answer carrying only a shell code and a process id, with the error fields left at
    // ShellResult's defaults. The class therefore treats it as the shell's own answer, not as its
    // own failure.
    static ShellResult code(int c, qint64 pid = 0)
    {
        ShellResult r;
        r.code = c;
        r.processId = pid;
        return r;
    }
};

// One call per method, so every method's result mapping is covered.
static int callMethod(CShellExecute& s, const QString& method)
{
    if (method == "LaunchDocument")
        return s.LaunchDocument(nullptr, "/d/a.htm", "/d", 5);
    if (method == "LaunchProgram")
        return s.LaunchProgram(nullptr, "/bin/prog", "-a b", "/d", 1);
    if (method == "LaunchFolder")
        return s.LaunchFolder(nullptr, "/out", 3);
    if (method == "Explore")
        return s.Explore(nullptr, "/out", 3);
    if (method == "LaunchURL")
        return s.LaunchURL(nullptr, "https://example.org/", 10);
    if (method == "LaunchEmail")
        return s.LaunchEmail(nullptr, "a@b.c", 1);
    return s.PrintDocument(nullptr, "/d/a.txt");
}

// Matches the names callMethod tests for. Any name it does not recognise falls through to
// PrintDocument.
static const char* const kMethods[] = { "LaunchDocument", "LaunchProgram", "LaunchFolder", "Explore",
    "LaunchURL", "LaunchEmail", "PrintDocument" };

void tst_ShellExecute::returnCodes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("shellCode");
    QTest::addColumn<int>("expected");
    for (const char* m : kMethods) {
        // Codes above 32 mean the shell accepted the request, and every method returns -1 for
        // them. Codes of 32 and below come back unchanged: 33 gives -1, 32 gives 32, and 0 gives
        // 0.
        QTest::addRow("%s accepted 33", m) << m << 33 << -1;
        QTest::addRow("%s accepted 42", m) << m << 42 << -1;
        QTest::addRow("%s boundary 32", m) << m << 32 << 32;
        QTest::addRow("%s not found", m) << m << 2 << 2;
        QTest::addRow("%s no association", m) << m << 31 << 31;
        QTest::addRow("%s out of memory 0", m) << m << 0 << 0;
    }
}

void tst_ShellExecute::returnCodes()
{
    QFETCH(QString, method);
    QFETCH(int, shellCode);
    QFETCH(int, expected);
    FakeShell shell;
    FakeUiServices ui;
    shell.results.push_back(code(shellCode));
    // The three AppContext slots are the UI services, the shell and a third one this test leaves
    // null.
    CShellExecute s(AppContext { &ui, &shell, nullptr });
    QCOMPARE(callMethod(s, method), expected);
    // Only the class's own failures reach the UI services, as ownFailureIsReported shows.
    QVERIFY(ui.messages.isEmpty()); // a refusal by the shell is never reported by the class
}

void tst_ShellExecute::requests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("startIn");
    QTest::addColumn<int>("show");
    QTest::addColumn<bool>("extended");
    // Only LaunchDocument and LaunchProgram send an extended request. Those two keep their
    // parameters and start folder; every other method sends an empty start folder.
    QTest::newRow("document") << "LaunchDocument" << int(ShellVerb::Open) << "/d/a.htm"
                              << ""
                              << "/d" << 5 << true;
    QTest::newRow("program") << "LaunchProgram" << int(ShellVerb::Open) << "/bin/prog"
                             << "-a b"
                             << "/d" << 1 << true;
    QTest::newRow("folder") << "LaunchFolder" << int(ShellVerb::Open) << "/out"
                            << ""
                            << "" << 3 << false;
    QTest::newRow("explore") << "Explore" << int(ShellVerb::Explore) << "/out"
                             << ""
                             << "" << 3 << false;
    QTest::newRow("url") << "LaunchURL" << int(ShellVerb::Default) << "https://example.org/"
                         << ""
                         << "" << 10 << false;
    // LaunchEmail puts "mailto:" before the address and sends it with the Default verb, as
    // LaunchURL does.
    QTest::newRow("email") << "LaunchEmail" << int(ShellVerb::Default) << "mailto:a@b.c"
                           << ""
                           << "" << 1 << false;
    // PrintDocument takes no show style, so its request always carries 0.
    QTest::newRow("print passes show 0") << "PrintDocument" << int(ShellVerb::Print) << "/d/a.txt"
                                         << ""
                                         << "" << 0 << false;
}

void tst_ShellExecute::requests()
{
    QFETCH(QString, method);
    QFETCH(int, verb);
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(QString, startIn);
    QFETCH(int, show);
    QFETCH(bool, extended);
    FakeShell shell;
    CShellExecute s(AppContext { nullptr, &shell, nullptr });
    callMethod(s, method);
    QCOMPARE(shell.requests.size(), 1);
    const ShellRequest& r = shell.requests.first();
    QCOMPARE(int(r.verb), verb);
    QCOMPARE(r.file, file);
    QCOMPARE(r.parameters, parameters);
    QCOMPARE(r.startIn, startIn);
    QCOMPARE(r.showStyle, show);
    QCOMPARE(r.extended, extended);
}

void tst_ShellExecute::ownFailureIsReported()
{
    for (const char* m : kMethods) {
        FakeShell shell;
        FakeUiServices ui;
        ShellResult broken;
        // Code 42 alone would mean success. A non-zero error number instead makes the method
        // return 0 and show one message.
        broken.code = 42;
        broken.errorNumber = 5;
        broken.errorText = QStringLiteral("Invalid procedure call");
        shell.results.push_back(broken);
        CShellExecute s(AppContext { &ui, &shell, nullptr });
        QCOMPARE(callMethod(s, m), 0);
        QCOMPARE(ui.messages.size(), 1);
        // The message title is the method's name, and its text reads "Error: <number>. <text>".
        QCOMPARE(ui.messages[0].title, QString::fromLatin1(m));
        QCOMPARE(ui.messages[0].text, QStringLiteral("Error: 5. Invalid procedure call"));
        QCOMPARE(ui.messages[0].buttons, MsgButtons::Ok);
        QCOMPARE(ui.messages[0].icon, MsgIcon::None);
        // A failed launch keeps no process, even for the extended methods.
        QVERIFY(!s.StillExecuting());
    }
}

void tst_ShellExecute::emptyEmailAddress()
{
    FakeShell shell;
    CShellExecute s(AppContext { nullptr, &shell, nullptr });
    QCOMPARE(s.LaunchEmail(nullptr, QString(), 1), -1);
    // An empty address still sends a request, with the file "mailto:" and a result of -1.
    QCOMPARE(shell.requests.at(0).file, QStringLiteral("mailto:"));
}

void tst_ShellExecute::stillExecuting()
{
    FakeShell shell;
    // FakeShell::running stands for the processes the shell reports alive. StillExecuting asks
    // about the process id the last extended launch kept.
    shell.running.insert(77);
    shell.results.push_back(code(42, 77));
    CShellExecute s(AppContext { nullptr, &shell, nullptr });
    QVERIFY(!s.StillExecuting()); // nothing launched yet
    QCOMPARE(s.LaunchDocument(nullptr, "/d/a.htm", QString(), 5), -1);
    QVERIFY(s.StillExecuting());
    shell.running.remove(77);
    QVERIFY(!s.StillExecuting());
    shell.running.insert(77);
    // When the shell cannot report whether process 77 has exited, StillExecuting answers false
    // even though the process is listed as running.
    shell.exitQueryFails = true;
    QVERIFY(!s.StillExecuting());
}

void tst_ShellExecute::launchFolderClearsKeptProcess()
{
    FakeShell shell;
    shell.running.insert(77);
    shell.results.push_back(code(42, 77));
    // LaunchFolder returns 77 from its simple call, yet it keeps no process and drops the one
    // LaunchProgram kept.
    shell.results.push_back(code(42, 77)); // even a pid from the simple call is not kept
    CShellExecute s(AppContext { nullptr, &shell, nullptr });
    s.LaunchProgram(nullptr, "/bin/prog", QString(), QString(), 1);
    QVERIFY(s.StillExecuting());
    QCOMPARE(s.LaunchFolder(nullptr, "/out", 3), -1);
    QVERIFY(!s.StillExecuting());
}

void tst_ShellExecute::extendedLaunchWithoutProcess()
{
    FakeShell shell;
    // An extended launch that returns process id 0 keeps nothing, so StillExecuting stays false.
    shell.results.push_back(code(42, 0));
    CShellExecute s(AppContext { nullptr, &shell, nullptr });
    QCOMPARE(s.LaunchDocument(nullptr, "/d/a.htm", QString(), 5), -1);
    QVERIFY(!s.StillExecuting());
    // A refused extended launch keeps its code but no process.
    shell.results.push_back(code(2, 0));
    QCOMPARE(s.LaunchDocument(nullptr, "/d/missing.htm", QString(), 5), 2);
    QVERIFY(!s.StillExecuting());
}

QTEST_GUILESS_MAIN(tst_ShellExecute)
#include "tst_ShellExecute.moc"
