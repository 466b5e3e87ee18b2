// Which language the program speaks: --lang first, then MIVORA_LANG, then the desktop's language.
#include "platform/AppLanguage.h"

#include <QtTest>

// Checks chooseAppLanguage against command-line arguments, the MIVORA_LANG value and the desktop's
// language list.
class tst_AppLanguage : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

void tst_AppLanguage::choice_data()
{
    // Each row gives the arguments, the MIVORA_LANG text (empty when unset), the desktop languages
    // and whether Japanese is expected.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("japanese");
    const QStringList ja { "ja-JP", "ja" };
    const QStringList en { "en-GB", "en" };
    QTest::newRow("Japanese desktop") << QStringList() << "" << ja << true;
    QTest::newRow("English desktop") << QStringList() << "" << en << false;
    QTest::newRow("German desktop is English") << QStringList() << "" << QStringList { "de-DE" } << false;
    QTest::newRow("C locale is English") << QStringList() << "" << QStringList { "C" } << false;
    QTest::newRow("no language at all is English") << QStringList() << "" << QStringList() << false;
    QTest::newRow("Japanese first of several") << QStringList() << "" << QStringList { "ja", "en" } << true;
    QTest::newRow("MIVORA_LANG=en over the desktop") << QStringList() << "en" << ja << false;
    QTest::newRow("MIVORA_LANG=ja over the desktop") << QStringList() << "ja" << en << true;
    QTest::newRow("MIVORA_LANG in capitals") << QStringList() << "EN" << ja << false;
    // An unrecognised value such as "fr" falls through to the desktop's Japanese.
    QTest::newRow("unknown MIVORA_LANG passed over") << QStringList() << "fr" << ja << true;
    QTest::newRow("--lang en over MIVORA_LANG") << QStringList { "--lang", "en" } << "ja" << ja << false;
    QTest::newRow("--lang=ja over MIVORA_LANG") << QStringList { "--lang=ja" } << "en" << en << true;
    QTest::newRow("--lang among other options")
        << QStringList { "--quiet", "--lang", "en", "x.pro" } << "" << ja << false;
    // An unrecognised "--lang xx" falls through to MIVORA_LANG, so "en" wins over the Japanese
    // desktop.
    QTest::newRow("unknown --lang passed over") << QStringList { "--lang", "xx" } << "en" << ja << false;
    // "--lang" with nothing after it is ignored, and the desktop decides.
    QTest::newRow("--lang without a value") << QStringList { "--lang" } << "" << ja << true;
    // "--" ends the options, so the "--lang" after it is read as a file name and the desktop
    // decides.
    QTest::newRow("after -- it is a file name") << QStringList { "--", "--lang", "en" } << "" << ja << true;
}

void tst_AppLanguage::choice()
{
    QFETCH(QStringList, args);
    QFETCH(QString, environment);
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, japanese);
    // Only Japanese against anything else is compared, so every non-Japanese choice counts as
    // English.
    QCOMPARE(chooseAppLanguage(args, environment, uiLanguages) == AppLanguage::Japanese, japanese);
}

QTEST_GUILESS_MAIN(tst_AppLanguage)
#include "tst_AppLanguage.moc"
