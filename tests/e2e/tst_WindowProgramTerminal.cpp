// The window program answers --help and --version on the terminal, in the user's language,
// where no display is (a window program that aborts there looks broken to a newcomer).
#include <QProcess>
#include <QtTest>

class tst_WindowProgramTerminal : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
};

// Each row gives the arguments, the LANG value the program sees and a text its standard output
// must contain; the third row checks that --lang en wins over a Japanese locale, and the version
// row checks only the start of the version string.
void tst_WindowProgramTerminal::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("--help, English system") << QStringList { "--help" } << "C.UTF-8"
                                            << "Usage: mivora [--lang ja|en]";
    QTest::newRow("-h, Japanese system") << QStringList { "-h" } << "ja_JP.UTF-8"
                                         << "使い方: mivora [--lang ja|en]";
    QTest::newRow("--lang en over the locale") << QStringList { "--lang", "en", "--help" } << "ja_JP.UTF-8"
                                               << "mivora-cli --help";
    QTest::newRow("--version") << QStringList { "--version" } << "C.UTF-8"
                               << "Mivora 1.";
}

void tst_WindowProgramTerminal::answersWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every display variable goes, so no window can open, and every language variable goes, so the
    // LANG inserted below alone picks the language the program answers in.
    for (const char* v : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "MIVORA_LANG", "LANGUAGE",
             "LC_ALL", "LC_MESSAGES", "LANG" })
        env.remove(v);
    env.insert("LANG", locale);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MIVORA_BIN_DIR "/mivora"), args);
    // A program that waits for a display fails here after a minute instead of hanging the suite;
    // on a bad exit its standard error is printed.
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
    QVERIFY2(out.contains(expected), qPrintable(out + err));
}

QTEST_GUILESS_MAIN(tst_WindowProgramTerminal)
#include "tst_WindowProgramTerminal.moc"
