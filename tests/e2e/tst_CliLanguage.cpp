// mivora-cli speaks the language chosen by --lang, MIVORA_LANG or the locale; the Japanese texts
// are the source texts, the English ones come from the translation built into the program.
#include <QProcess>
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
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mivoraLang"); // "-" leaves it unset
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QStringList help { "--help" };
    const QStringList missing { "/nonexistent/preset.pro" };
    QTest::newRow("--lang en") << (QStringList { "--lang", "en" } + help) << "ja"
                               << "ja_JP.UTF-8"
                               << "Usage: mivora-cli";
    QTest::newRow("--lang ja over MIVORA_LANG=en") << (QStringList { "--lang=ja" } + help) << "en"
                                                   << "C.UTF-8"
                                                   << "使い方: mivora-cli";
    QTest::newRow("MIVORA_LANG=en") << missing << "en"
                                    << "ja_JP.UTF-8"
                                    << "Preset file not found: /nonexistent/preset.pro";
    QTest::newRow("MIVORA_LANG=ja") << missing << "ja"
                                    << "C.UTF-8"
                                    << "プリセットファイルが見つかりません";
    QTest::newRow("Japanese locale") << help << "-"
                                     << "ja_JP.UTF-8"
                                     << "使い方: mivora-cli";
    QTest::newRow("other locale is English") << help << "-"
                                             << "C.UTF-8"
                                             << "Exit status:";
    QTest::newRow("bad --lang is a usage error") << (QStringList { "--lang", "fr" } + missing) << "en"
                                                 << "C.UTF-8"
                                                 << "--lang takes ja or en: fr";
}

void tst_CliLanguage::language()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mivoraLang);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : { "MIVORA_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        env.remove(v);
    if (mivoraLang != "-")
        env.insert("MIVORA_LANG", mivoraLang);
    env.insert("LANG", locale);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), args);
    QVERIFY(p.waitForFinished(60000));
    const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(all.contains(expected), qPrintable(all));
}

QTEST_GUILESS_MAIN(tst_CliLanguage)
#include "tst_CliLanguage.moc"
