// The main window in English: every caption of the five pages and of the preview comes from the
// translation, the longer English captions still fit, and without the translator the Japanese
// source texts stay.
#include "MainWindowSandbox.h"
#include "platform/AppLanguage.h"
#include "ui/dialogs/frmHelp.h"
#include "ui/preview/PreviewWindow.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

class tst_MainWindowLanguage : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void captions_data();
    void captions();
    void noJapaneseLeftInEnglish();
    void englishCaptionsFit();
    void helpInTheWindowsLanguage_data();
    void helpInTheWindowsLanguage();

private:
    static void useLanguage(AppLanguage language);
};

void tst_MainWindowLanguage::cleanupTestCase()
{
    useLanguage(AppLanguage::Japanese);
}

// Replaces whatever translators an earlier case installed.
void tst_MainWindowLanguage::useLanguage(AppLanguage language)
{
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    installAppLanguage(*qApp, language);
}

namespace
{

QStringList tabTexts(QWidget* w)
{
    auto* tabs = child<QTabWidget>(w, "tabMain");
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Each caption a person reads: buttons, labels, frame titles, page titles.
QList<QPair<QString, QString>> captionsOf(QWidget* w)
{
    QList<QPair<QString, QString>> all;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        all.append({ b->objectName(), b->text() });
    for (QLabel* l : w->findChildren<QLabel*>())
        all.append({ l->objectName(), l->text() });
    for (QGroupBox* g : w->findChildren<QGroupBox*>())
        all.append({ g->objectName(), g->title() });
    for (const QString& t : tabTexts(w))
        all.append({ QStringLiteral("tabMain"), t });
    return all;
}

} // namespace

void tst_MainWindowLanguage::captions_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("safeZone");
    QTest::addColumn<QString>("fontInfo");
    QTest::addColumn<QString>("progressive");
    QTest::addColumn<QString>("closeTitle");
    QTest::newRow("ja") << false
                        << QStringList { "出力画像形式", "背景", "タイムスタンプ", "フレーム画像", "その他",
                               "拡張" }
                        << "　実行(&G)"
                        << "出力画像をTVのセーフゾーンを考慮した範囲に収める"
                        << "ＭＳ ゴシック，標準，9pt"
                        << "プログレッシブJPEG"
                        << "閉じる...";
    QTest::newRow("en") << true
                        << QStringList { "Output Format", "Background", "Date Stamp", "Frame", "Other",
                               "More" }
                        << " &Go"
                        << "Keep the output inside the TV safe zone"
                        << "ＭＳ ゴシック, Regular, 9pt"
                        << "Progressive JPEG"
                        << "Close...";
}

void tst_MainWindowLanguage::captions()
{
    QFETCH(bool, english);
    QFETCH(QStringList, tabs);
    QFETCH(QString, run);
    QFETCH(QString, safeZone);
    QFETCH(QString, fontInfo);
    QFETCH(QString, progressive);
    QFETCH(QString, closeTitle);
    useLanguage(english ? AppLanguage::English : AppLanguage::Japanese);

    MainWindowSandbox box;
    auto w = box.start();
    QCOMPARE(tabTexts(w.get()), tabs);
    QCOMPARE(child<QAbstractButton>(w.get(), "cmdExec")->text(), run);
    QCOMPARE(child<QAbstractButton>(w.get(), "chkSafeZone")->text(), safeZone);
    QCOMPARE(child<QLabel>(w.get(), "lblFontInfo")->text(), fontInfo);
    QCOMPARE(child<QAbstractButton>(w.get(), "optFormat_1")->text(), progressive);
    box.ui.messageAnswers = { MsgAnswer::No };
    w->show();
    QVERIFY(w->close());
    QCOMPARE(box.ui.messages.size(), 1);
    QCOMPARE(box.ui.messages[0].title, closeTitle);
}

// A caption left out of the translation shows up here as Japanese in the English window. The
// stamp font's name and the date sample are the preset's own text.
void tst_MainWindowLanguage::noJapaneseLeftInEnglish()
{
    useLanguage(AppLanguage::English);
    MainWindowSandbox box;
    // A photo in the default source folder, so the preview shows all it can.
    QDir().mkpath(box.path("Inport"));
    QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/hopper.jpg"), box.path("Inport/hopper.jpg"));
    auto w = box.start();
    w->openPreview();
    QTRY_VERIFY_WITH_TIMEOUT(!w->previewWindow()->outputPixelSize().isEmpty(), 30000);
    const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff01}-\\x{ff5e}\\x{ff61}-\\x{ff9f}]"));
    const QString fontName = w->settings().timeStamp.FontName;
    QStringList left;
    for (const auto& [name, text] : captionsOf(w.get())) {
        if (name == QLatin1String("lblFontSample"))
            continue;
        QString shown = text;
        if (name == QLatin1String("lblFontInfo"))
            shown.remove(fontName);
        if (shown.contains(japanese))
            left << name + QStringLiteral(": ") + text;
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
}

// Each page shown in turn: no English caption is cut off by the window's layout.
void tst_MainWindowLanguage::englishCaptionsFit()
{
    useLanguage(AppLanguage::English);
    MainWindowSandbox box;
    auto w = box.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* tabs = child<QTabWidget>(w.get(), "tabMain");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text() + " is cut off"));
        }
        for (QLabel* l : w->findChildren<QLabel*>()) {
            // A wrapped label takes more lines instead; the font line gives way by design; a
            // picture has no text.
            if (!l->isVisible() || l->wordWrap() || l->text().isEmpty()
                || l->objectName() == QLatin1String("lblFontInfo"))
                continue;
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text() + " is cut off"));
        }
        for (QGroupBox* g : w->findChildren<QGroupBox*>()) {
            if (!g->isVisible())
                continue;
            const int titleWidth = g->fontMetrics().horizontalAdvance(g->title());
            QVERIFY2(g->width() >= titleWidth, qPrintable(g->title() + " is cut off"));
        }
    }
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

// The help page of the window's language, in the browser or, where none starts, in our own window.
void tst_MainWindowLanguage::helpInTheWindowsLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("browser"); // the shell accepts the page
    QTest::addColumn<QString>("page");
    QTest::newRow("Japanese, browser") << false << true << "Main.htm";
    QTest::newRow("English, browser") << true << true << "Main_en.htm";
    QTest::newRow("Japanese, no browser") << false << false << "Main.htm";
    QTest::newRow("English, no browser") << true << false << "Main_en.htm";
}

void tst_MainWindowLanguage::helpInTheWindowsLanguage()
{
    QFETCH(bool, english);
    QFETCH(bool, browser);
    QFETCH(QString, page);
    useLanguage(english ? AppLanguage::English : AppLanguage::Japanese);
    MainWindowSandbox box;
    QDir().mkpath(box.path("Help"));
    for (const char* file : { "Main.htm", "Main_en.htm" })
        QVERIFY(
            QFile::copy(QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/Help/") + QLatin1String(file),
                box.path(QStringLiteral("Help/") + QLatin1String(file))));
    if (!browser)
        box.shell.results.push_back(ShellResult { 31, 0, 0, {} }); // no program for the page
    auto w = box.start();
    child<QPushButton>(w.get(), "cmdHelp")->click();
    QCOMPARE(box.shell.requests.size(), 1);
    QCOMPARE(box.shell.requests[0].file, box.path("Help/" + page));
    auto* own = w->findChild<frmHelp*>(QStringLiteral("frmHelp"));
    QCOMPARE(own != nullptr && own->isVisible(), !browser);
    if (own)
        QCOMPARE(own->page(), box.path("Help/" + page));
}

QTEST_MAIN(tst_MainWindowLanguage)
#include "tst_MainWindowLanguage.moc"
