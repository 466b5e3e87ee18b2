// mivora-cli speaks the language chosen by --lang, MIVORA_LANG or the locale; the Japanese texts
// are the source texts, the English ones come from the translation built into the program.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_CliLanguage : public QObject
{
    Q_OBJECT

private slots:
    void language_data();
    void language();
};

void tst_CliLanguage::language_data()
{
    // Both %T and %P are replaced in language() once the temporary folder exists, because its path
    // is only known at run time.
    QTest::addColumn<QStringList>("args"); // %T: a folder with in/empty.jpg and out/; %P: the shipped preset
    // With "-", language() does not insert MIVORA_LANG, so only the LANG value in the next column
    // picks the language.
    QTest::addColumn<QString>("mivoraLang"); // "-" leaves it unset
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected"); // %T as in args
    const QStringList help { "--help" };
    const QStringList missing { "/nonexistent/preset.pro" };
    // MIVORA_LANG=ja and a Japanese locale are set here, so English help shows that --lang
    // outranks both of them.
    QTest::newRow("--lang en") << (QStringList { "--lang", "en" } + help) << "ja"
                               << "ja_JP.UTF-8"
                               << "Usage: mivora-cli";
    // This is the reverse of the row above: --lang=ja must win over MIVORA_LANG=en under a
    // non-Japanese locale, so --lang also works in its joined form.
    QTest::newRow("--lang ja over MIVORA_LANG=en") << (QStringList { "--lang=ja" } + help) << "en"
                                                   << "C.UTF-8"
                                                   << "使い方: mivora-cli";
    // This uses a preset path that does not exist, so the text comes from the preset check rather
    // than the help; the Japanese locale shows that MIVORA_LANG outranks it.
    QTest::newRow("MIVORA_LANG=en") << missing << "en"
                                    << "ja_JP.UTF-8"
                                    << "Preset file not found: /nonexistent/preset.pro";
    QTest::newRow("MIVORA_LANG=ja") << missing << "ja"
                                    << "C.UTF-8"
                                    << "プリセットファイルが見つかりません";
    QTest::newRow("Japanese locale") << help << "-"
                                     << "ja_JP.UTF-8"
                                     << "使い方: mivora-cli";
    // C.UTF-8 is not Japanese, so the help must fall back to English; "Exit status:" is a line
    // only the English help has.
    QTest::newRow("other locale is English") << help << "-"
                                             << "C.UTF-8"
                                             << "Exit status:";
    // "fr" is rejected even though MIVORA_LANG=en is valid, and the message repeats the bad value.
    QTest::newRow("bad --lang is a usage error") << (QStringList { "--lang", "fr" } + missing) << "en"
                                                 << "C.UTF-8"
                                                 << "--lang takes ja or en: fr";
    // Messages made outside the help: the parser's checks, the folder check, a file's reason
    // from the decoder.
    QTest::newRow("empty value") << QStringList { "--input=", "x.pro" } << "en"
                                 << "C.UTF-8"
                                 << "The value of option --input is empty.";
    QTest::newRow("switch with a value") << QStringList { "--quiet=yes", "x.pro" } << "en"
                                         << "C.UTF-8"
                                         << "Option --quiet takes no value: --quiet=yes";
    const QStringList folders { "--input", "%T/in", "--output", "%T/out" };
    // %T/gone is never created, so the source folder check fails; expected has %T replaced too, so
    // the full path must match.
    QTest::newRow("missing folder") << QStringList { "--input", "%T/gone", "--output", "%T/out", "%P" }
                                    << "en"
                                    << "C.UTF-8"
                                    << "mivora-cli: The source folder does not exist: %T/gone";
    // The output is the zero-byte file that language() creates, so the target check sees a file
    // where a folder is needed.
    QTest::newRow("target is a file")
        << QStringList { "--input", "%T/in", "--output", "%T/in/empty.jpg", "%P" } << "en"
        << "C.UTF-8"
        << "The target folder is a file, not a folder: %T/in/empty.jpg";
    // in/empty.jpg has no bytes, so the decoder fails it; the two leading spaces and the trailing
    // newline pin the exact line layout.
    QTest::newRow("reason of a failed file") << (folders + QStringList { "%P" }) << "en"
                                             << "C.UTF-8"
                                             << "  empty.jpg: cannot be read: the file is empty\n";
    QTest::newRow("reason of a failed file, Japanese") << (folders + QStringList { "%P" }) << "ja"
                                                       << "C.UTF-8"
                                                       << "  empty.jpg: 読み込めません: ﾌｧｲﾙが空です\n";
}

void tst_CliLanguage::language()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mivoraLang);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // Every row gets in/, out/ and a zero-byte in/empty.jpg, even rows that never name them.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("in")) && QDir().mkpath(dir.filePath("out")));
    QFile empty(dir.filePath("in/empty.jpg"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (QString& a : args)
        a.replace("%T", dir.path()).replace("%P", QStringLiteral(MIVORA_BIN_DIR "/標準設定.pro"));
    expected.replace("%T", dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The host's own locale variables are removed first, so none of them can override the row's
    // LANG and MIVORA_LANG is present only when the row sets it.
    for (const char* v : { "MIVORA_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        env.remove(v);
    if (mivoraLang != "-")
        env.insert("MIVORA_LANG", mivoraLang);
    env.insert("LANG", locale);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), args);
    // If the program hangs for 60 seconds, the row fails here instead of blocking the test run.
    QVERIFY(p.waitForFinished(60000));
    // Both streams are joined and the exit code is ignored, so a row passes whichever stream
    // carries its text.
    const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(all.contains(expected), qPrintable(all));
}

QTEST_GUILESS_MAIN(tst_CliLanguage)
#include "tst_CliLanguage.moc"
