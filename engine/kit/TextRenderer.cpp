/*
 * Turns a preset's text settings into a QFont and measures or paints text with it. Every path goes
 * through stampFont, which first installs the Japanese font substitutions once per process.
 */
#include "TextRenderer.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <mutex>

// Each Windows name, in both its full-width and ASCII spellings, maps to an ordered list of
// fallbacks. Qt tries them in turn when the named family is absent.
void installFontSubstitutions()
{
    const QStringList gothic { QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP") };
    const QStringList pgothic { QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
        QStringLiteral("Noto Sans CJK JP") };
    const QStringList mincho { QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP") };
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), pgothic);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), pgothic);
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), pgothic);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), mincho);
    QFont::insertSubstitutions(QStringLiteral("MS Mincho"), mincho);
}

namespace
{

void ensureFontSetup()
{
    // Substitutions are process-wide, so call_once makes concurrent first callers install them a
    // single time.
    static std::once_flag once;
    std::call_once(once, installFontSubstitutions);
}

} // namespace

QFont stampFont(const TextInfo& ti)
{
    ensureFontSetup();
    QFont font(ti.fontName);
    // For example, 9 points gives 9 × 96 / 72 = 12 px, and 10 points gives 13.33, which rounds to
    // 13 px. The max keeps tiny sizes at 1 px or more.
    const int points = ti.pointSize > 0 ? ti.pointSize : 9;
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(ti.bold);
    font.setItalic(ti.italic);
    return font;
}

void measureText(const TextInfo& ti, const QString& text, int& w, int& h)
{
    const QFontMetrics fm(stampFont(ti));
    w = fm.horizontalAdvance(text);
    h = fm.height();
}

bool drawText(QImage& image, int x, int y, const TextInfo& ti, const QString& text)
{
    // Painting text needs the font machinery a QGuiApplication sets up, so without one this
    // returns false before touching the image.
    if (image.isNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QFont font = stampFont(ti);
    QPainter p;
    if (!p.begin(&image))
        return false;
    p.setFont(font);
    // The colour is packed with red in the low byte, green in the next and blue in the third.
    p.setPen(QColor(ti.color & 0xFF, (ti.color >> 8) & 0xFF, (ti.color >> 16) & 0xFF));
    // QPainter::drawText takes a baseline y, so adding the ascent puts the text's top at y.
    p.drawText(x, y + QFontMetrics(font).ascent(), text);
    return p.end();
}
