/*
 * Tests the about box: its helpers that format the version line and the system line and read one
 * registry value, the search for the system-information program through two registry keys, and the
 * shown dialog. Each test builds its own FakeRegistry, FakeShell and FakeUiServices and passes
 * them in an AppContext. It then checks what the box asked the shell to start and which messages
 * it recorded, so nothing is launched and no real message box appears. Tests that need a real
 * window show the box and wait until it is exposed before reading geometry or visibility.
 */
#include "FakeRegistry.h"
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "Version.h"
#include "platform/NoRegistry.h"
#include "ui/dialogs/frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Every value these tests plant sits under the local-machine root, so one constant serves all of
// them.
const quint32 HKLM = RegistryRoot::LocalMachine;
// StartSysInfo consults these keys in this order. The first holds the program path in value PATH.
// The second holds a folder in value MSINFO, where a file MSINFO32.EXE is looked for.
const QString kInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Packs a value as four little-endian bytes, the layout the dword rows plant; for example 3803
// becomes the bytes DB 0E 00 00.
QByteArray dword(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
} // namespace

class tst_About : public QObject
{
    Q_OBJECT
private slots:
    void versionLine_data();
    void versionLine();
    void getKeyValue_data();
    void getKeyValue();
    void sysInfoStartsFromFirstKey();
    void missingProgramDoesNotTrySecondKey();
    void secondKeyWithoutProgram();
    void secondKeyWithProgram();
    void noRegistry();
    void loadedBox();
    void systemLine_data();
    void systemLine();
    void systemLineInBox();
};

void tst_About::versionLine_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("line");
    // The revision is padded with zeros to three digits but never cut: 7 gives 007, 12 gives 012
    // and 1000 stays four digits, while major and minor are written unpadded.
    QTest::newRow("0") << 1 << 2 << 0 << "Version 1.2.000(2012/06/16)";
    QTest::newRow("7") << 1 << 2 << 7 << "Version 1.2.007(2012/06/16)";
    QTest::newRow("12") << 1 << 2 << 12 << "Version 1.2.012(2012/06/16)";
    QTest::newRow("1000") << 1 << 2 << 1000 << "Version 1.2.1000(2012/06/16)";
    QTest::newRow("two-digit minor") << 10 << 25 << 3 << "Version 10.25.003(2012/06/16)";
}

void tst_About::versionLine()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, line);
    QCOMPARE(frmAbout::versionLine(major, minor, revision), line);
}

void tst_About::getKeyValue_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value");
    const QByteArray nul(1, '\0');
    QTest::newRow("string with closing NUL")
        << true << 1 << (QByteArray("C:\\P\\msinfo32.exe") + nul) << true << "C:\\P\\msinfo32.exe";
    // The closing NUL is optional: text without one is taken whole, and a lone NUL decodes to an
    // empty string that still counts as found.
    QTest::newRow("string without NUL") << true << 1 << QByteArray("abc") << true << "abc";
    QTest::newRow("empty string") << true << 1 << nul << true << "";
    QTest::newRow("japanese string") << true << 1 << (QString("ツール").toUtf8() + nul) << true << "ツール";
    QTest::newRow("dword") << true << 4 << dword(1234567) << true << "1234567";
    QTest::newRow("dword zero") << true << 4 << dword(0) << true << "0";
    // A type outside the handled ones still reports success but leaves the caller's text as it
    // was.
    QTest::newRow("binary keeps caller's text") << true << 3 << QByteArray("\x01\x02", 2) << true << "caller";
    // Failure, whether from data too long for the read or from a missing value, clears the
    // caller's text rather than leaving it.
    QTest::newRow("data longer than the buffer") << true << 1 << QByteArray(1025, 'x') << false << "";
    QTest::newRow("missing") << false << 1 << QByteArray() << false << "";
}

void tst_About::getKeyValue()
{
    QFETCH(bool, present);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, result);
    QFETCH(QString, value);
    FakeRegistry reg;
    if (present)
        reg.set(HKLM, "K", "V", type, data);
    // Seeded with a known word so the rows can tell apart a value that was written, one that was
    // left alone and one that was cleared.
    QString keyVal = QStringLiteral("caller");
    QCOMPARE(frmAbout::GetKeyValue(reg, HKLM, "K", "V", keyVal), result);
    QCOMPARE(keyVal, value);
}

void tst_About::sysInfoStartsFromFirstKey()
{
    FakeRegistry reg;
    FakeShell shell;
    FakeUiServices ui;
    // The stored data is 19 bytes, the 18-character path plus its closing NUL; the shell must
    // receive the path without the NUL.
    reg.set(HKLM, kInfoKey, "PATH", 1, QByteArray("/opt/tools/sysinfo\0", 19));
    frmAbout box(AppContext { &ui, &shell, &reg });
    box.StartSysInfo();
    QCOMPARE(shell.requests.size(), 1);
    QCOMPARE(shell.requests[0].file, QStringLiteral("/opt/tools/sysinfo"));
    QCOMPARE(shell.requests[0].showStyle, 1);
    QVERIFY(ui.messages.isEmpty());
}

void tst_About::missingProgramDoesNotTrySecondKey()
{
    FakeRegistry reg;
    FakeShell shell;
    FakeUiServices ui;
    reg.set(HKLM, kInfoKey, "PATH", 1, QByteArray("/nowhere/sysinfo"));
    reg.set(HKLM, kLocationKey, "MSINFO", 1, QByteArray("/elsewhere"));
    // The shell's first answer carries code 2, so starting the path from the first key counts as a
    // failure.
    ShellResult notFound;
    notFound.code = 2;
    shell.results.push_back(notFound);
    frmAbout box(AppContext { &ui, &shell, &reg });
    box.StartSysInfo();
    // One registry read only: once the program named by the first key fails to start, the search
    // ends with the message and never falls back to the second key.
    QCOMPARE(reg.reads.size(), 1);
    QCOMPARE(shell.requests.size(), 1);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].text, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
    QCOMPARE(ui.messages[0].title, QStringLiteral(MIVORA_PRODUCT_NAME));
    QCOMPARE(ui.messages[0].icon, MsgIcon::None);
    QCOMPARE(ui.messages[0].buttons, MsgButtons::Ok);
}

void tst_About::secondKeyWithoutProgram()
{
    QTemporaryDir dir;
    FakeRegistry reg;
    FakeShell shell;
    FakeUiServices ui;
    // Only the second key exists, pointing at an empty folder. Two reads show that both keys were
    // tried, and since the folder holds no program nothing is started.
    reg.set(HKLM, kLocationKey, "MSINFO", 1, dir.path().toUtf8() + '\0');
    frmAbout box(AppContext { &ui, &shell, &reg });
    box.StartSysInfo();
    QCOMPARE(reg.reads.size(), 2);
    QVERIFY(shell.requests.isEmpty());
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].text, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
}

void tst_About::secondKeyWithProgram()
{
    QTemporaryDir dir;
    QFile exe(dir.filePath("MSINFO32.EXE"));
    QVERIFY(exe.open(QIODevice::WriteOnly));
    exe.close();
    FakeRegistry reg;
    FakeShell shell;
    FakeUiServices ui;
    // Stored without a closing NUL; the folder path is read the same either way.
    reg.set(HKLM, kLocationKey, "MSINFO", 1, dir.path().toUtf8());
    frmAbout box(AppContext { &ui, &shell, &reg });
    box.StartSysInfo();
    QCOMPARE(shell.requests.size(), 1);
    QCOMPARE(shell.requests[0].file, dir.filePath("MSINFO32.EXE"));
    QVERIFY(ui.messages.isEmpty());
}

void tst_About::noRegistry()
{
    NoRegistry reg;
    FakeShell shell;
    FakeUiServices ui;
    frmAbout box(AppContext { &ui, &shell, &reg });
    // Without any registry, clicking the button must end in the same message and no shell request.
    box.findChild<QPushButton*>("cmdSysInfo")->click();
    QVERIFY(shell.requests.isEmpty());
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].text, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
}

void tst_About::loadedBox()
{
    FakeUiServices ui;
    NoRegistry reg;
    // Runs once without a user caption and once with one, which is appended to the title after a
    // space.
    for (const QString& caption : { QString(), QStringLiteral("extra") }) {
        // No shell is given, so building and showing the box must not need one.
        frmAbout box(AppContext { &ui, nullptr, &reg });
        box.setUsrCaption(caption);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(),
            caption.isEmpty() ? QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報") : QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 extra"));
        QCOMPARE(box.findChild<QLabel*>("lblTitle")->text(), QStringLiteral("Mivora"));
        QCOMPARE(box.findChild<QLabel*>("lblVersion")->text(),
            frmAbout::versionLine(MIVORA_VERSION_MAJOR, MIVORA_VERSION_MINOR, MIVORA_VERSION_PATCH));
        QCOMPARE(box.findChild<QLabel*>("lblCopyright")->text(), QStringLiteral(MIVORA_COPYRIGHT));
        QVERIFY(box.findChild<QPushButton*>("cmdOK")->isDefault());
        // Centred: the space left over is split evenly (within the halving of an odd rest).
        const QRect screen = box.screen()->geometry();
        const QRect frame = box.frameGeometry();
        // The left and right margins must agree within one pixel. For example, a 1280-pixel screen
        // and a 401-pixel frame leave 879 pixels, split into 439 and 440.
        QVERIFY(qAbs((frame.left() - screen.left()) - (screen.right() - frame.right())) <= 1);
        QVERIFY(qAbs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())) <= 1);
        // Escape must close the box.
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
    }
}

namespace
{
// The key whose values systemLine combines into the operating-system line.
const QString kVersionKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");

// Strings here carry a closing NUL, as they would when read from the registry.
QByteArray text(const char* s)
{
    return QByteArray(s) + '\0';
}

using Values = QList<QPair<QString, RegistryValue>>; // value name, value
} // namespace

void tst_About::systemLine_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("line");
    const RegistryValue name { 1, text("Windows 10 Pro") };
    QTest::newRow("nothing") << Values {} << QString();
    // Without ProductName the line stays empty, even when other values are present.
    QTest::newRow("no product name") << Values { { "CurrentBuild", { 1, text("19045") } } } << QString();
    QTest::newRow("name only") << Values { { "ProductName", name } } << "Windows 10 Pro";
    // Newer values win over older ones: DisplayVersion over ReleaseId and CurrentBuild over
    // CurrentBuildNumber. The dword UBR is appended after a dot, so 19045 and 3803 give
    // (19045.3803).
    QTest::newRow("current release") << Values { { "ProductName", name },
        { "DisplayVersion", { 1, text("22H2") } }, { "ReleaseId", { 1, text("2009") } },
        { "CurrentBuild", { 1, text("19045") } }, { "CurrentBuildNumber", { 1, text("19044") } },
        { "UBR", { 4, dword(3803) } } }
                                     << "Windows 10 Pro 22H2 (19045.3803)";
    // Older values fill in when the newer ones are missing, and with no UBR the build stands alone
    // in brackets.
    QTest::newRow("older release") << Values { { "ProductName", name }, { "ReleaseId", { 1, text("1809") } },
        { "CurrentBuildNumber", { 1, text("17763") } } }
                                   << "Windows 10 Pro 1809 (17763)";
    // CSDVersion takes the place of the release name between the product name and the build.
    QTest::newRow("service pack") << Values { { "ProductName", { 1, text("Windows 7 Professional") } },
        { "CSDVersion", { 1, text("Service Pack 1") } }, { "CurrentBuild", { 1, text("7601") } } }
                                  << "Windows 7 Professional Service Pack 1 (7601)";
}

void tst_About::systemLine()
{
    QFETCH(Values, values);
    QFETCH(QString, line);
    FakeRegistry reg;
    for (const auto& [name, value] : values)
        reg.set(HKLM, kVersionKey, name, value.type, value.data);
    QCOMPARE(frmAbout::systemLine(reg), line);
}

void tst_About::systemLineInBox()
{
    FakeUiServices ui;
    FakeRegistry withName;
    withName.set(HKLM, kVersionKey, "ProductName", 1, text("Windows 11 Home"));
    withName.set(HKLM, kVersionKey, "CurrentBuild", 1, text("22631"));
    NoRegistry none;
    // Checks the box once with a registry holding a name and a build, and once with none. In the
    // second case systemLine gives nothing, so lblSystem must be hidden and empty.
    for (PlatformRegistry* reg : std::initializer_list<PlatformRegistry*> { &withName, &none }) {
        frmAbout box(AppContext { &ui, nullptr, reg });
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QLabel* system = box.findChild<QLabel*>("lblSystem");
        QVERIFY(system);
        QCOMPARE(system->isVisible(), reg == &withName);
        QCOMPARE(system->text(), reg == &withName ? QStringLiteral("Windows 11 Home (22631)") : QString());
    }
}

QTEST_MAIN(tst_About)
#include "tst_About.moc"
