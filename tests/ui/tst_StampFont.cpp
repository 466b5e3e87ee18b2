// The stamp font on the date-stamp page: the font dialog (Qt's own, as the desktop shows it)
// opens on the family that draws the stamp, confirming it untouched keeps the preset's name,
// and the sample is drawn in the stamp's family.
#include "MainWindowSandbox.h"
#include "WhenDialogOpens.h"
#include "engine/kit/TextRenderer.h"
#include "platform/Cp932.h"
#include "ui/DesktopUiServices.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

namespace
{

// The fake desktop, but with the real font dialog.
struct RealFontDialog : FakeUiServices {
    DesktopUiServices desktop;
    std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial) override
    {
        FakeUiServices::fontDialog(parent, initial);
        return desktop.fontDialog(parent, initial);
    }
};

QString stampFamily(const QString& fontName)
{
    TextInfo text;
    text.fontName = fontName;
    return QFontInfo(stampFont(text)).family();
}

} // namespace

class tst_StampFont : public QObject
{
    Q_OBJECT
private slots:
    void untouchedDialogKeepsTheName_data();
    void untouchedDialogKeepsTheName();
};

void tst_StampFont::untouchedDialogKeepsTheName_data()
{
    QTest::addColumn<QString>("name"); // FontName in the default preset
    QTest::addColumn<QByteArray>("style"); // FontBold and FontItalic lines
    QTest::addColumn<QString>("drawn"); // the installed family that draws it; empty: any
    const QByteArray plain = "FontBold=0\r\nFontItalic=0";
    const QByteArray bold = "FontBold=1\r\nFontItalic=0";
    const QByteArray both = "FontBold=1\r\nFontItalic=1";
    QTest::newRow("ＭＳ ゴシック") << QStringLiteral("ＭＳ ゴシック") << plain << QStringLiteral("IPAGothic");
    QTest::newRow("ＭＳ ゴシック bold")
        << QStringLiteral("ＭＳ ゴシック") << bold << QStringLiteral("IPAGothic");
    QTest::newRow("ＭＳ 明朝 bold italic")
        << QStringLiteral("ＭＳ 明朝") << both << QStringLiteral("IPAMincho");
    QTest::newRow("MS PGothic") << QStringLiteral("MS PGothic") << plain << QStringLiteral("IPAPGothic");
    QTest::newRow("installed family")
        << QStringLiteral("DejaVu Serif") << plain << QStringLiteral("DejaVu Serif");
    QTest::newRow("installed family bold")
        << QStringLiteral("DejaVu Serif") << bold << QStringLiteral("DejaVu Serif");
    QTest::newRow("unknown family") << QStringLiteral("Nowhere Sans") << plain << QString();
    QTest::newRow("no name") << QString() << plain << QString();
}

void tst_StampFont::untouchedDialogKeepsTheName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, style);
    QFETCH(QString, drawn);
    MainWindowSandbox box;
    QByteArray shipped = box.read(box.defaultPreset());
    QByteArray from;
    QByteArray to;
    QVERIFY(Cp932::encode(QStringLiteral("FontName=ＭＳ ゴシック\r\nFontBold=0\r\nFontItalic=0"), from));
    QVERIFY(Cp932::encode(QStringLiteral("FontName=") + name + QStringLiteral("\r\n"), to));
    QVERIFY(shipped.contains(from));
    box.writeText(QStringLiteral("標準設定.pro"), shipped.replace(from, to + style));
    RealFontDialog ui;
    box.ctx.ui = &ui;
    auto w = box.start();
    QCOMPARE(w->settings().timeStamp.FontName, name);

    const QString family = stampFamily(name);
    if (!drawn.isEmpty())
        QCOMPARE(family, drawn);
    // The sample is drawn in the stamp's family.
    auto* sample = child<QLabel>(w.get(), "lblFontSample");
    QCOMPARE(QFontInfo(sample->font()).family(), family);

    const QString description = child<QLabel>(w.get(), "lblFontInfo")->text();
    child<QCheckBox>(w.get(), "chkTime")->setChecked(true);
    QString openedOn;
    whenOpen<QFontDialog>([&](QFontDialog* d) {
        openedOn = d->currentFont().family();
        d->accept();
    });
    child<QPushButton>(w.get(), "cmdFont")->click();
    QCOMPARE(ui.fontRequests.size(), 1);
    // The dialog lists the family it is given, so it shows the one that draws the stamp.
    QVERIFY(QFontDatabase::families().contains(ui.fontRequests[0].family()));
    QCOMPARE(openedOn, family);
    // Confirmed untouched: the preset's name and style, the sample and the description stay.
    QCOMPARE(w->settings().timeStamp.FontName, name);
    QCOMPARE(w->settings().timeStamp.FontBold, style.contains("FontBold=1"));
    QCOMPARE(w->settings().timeStamp.FontItalic, style.contains("FontItalic=1"));
    QCOMPARE(QFontInfo(sample->font()).family(), family);
    QCOMPARE(child<QLabel>(w.get(), "lblFontInfo")->text(), description);
}

QTEST_MAIN(tst_StampFont)
#include "tst_StampFont.moc"
