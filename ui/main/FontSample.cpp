#include "ui/main/FontSample.h"

#include "engine/kit/TextRenderer.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFontInfo>

QString fontDescription(const QString& name, bool bold, bool italic, double points)
{
    QString style = QCoreApplication::translate("FontSample", "標準");
    if (bold && italic)
        style = QCoreApplication::translate("FontSample", "太字 斜体");
    else if (bold)
        style = QCoreApplication::translate("FontSample", "太字");
    else if (italic)
        style = QCoreApplication::translate("FontSample", "斜体");
    //: name, style, size in points
    return QCoreApplication::translate("FontSample", "%1，%2，%3pt")
        .arg(name, style, QString::number(points, 'g', 15));
}

QFont sampleFont(const Settings& s)
{
    TextInfo text;
    text.fontName = s.timeStamp.FontName;
    text.bold = s.timeStamp.FontBold;
    text.italic = s.timeStamp.FontItalic;
    QFont f = stampFont(text);
    if (s.timeStamp.FontSize > 0 && s.timeStamp.FontSize < 4096)
        f.setPointSizeF(s.timeStamp.FontSize);
    else
        f.setPointSizeF(QFont().pointSizeF());
    return f;
}

QString drawnFamily(const Settings& s)
{
    return QFontInfo(sampleFont(s)).family();
}

QFont fontDialogStart(const Settings& s)
{
    QFont f = sampleFont(s);
    const QFontInfo drawn(f);
    f.setFamily(drawn.family());
    // The dialog selects its style by name; a plain "Normal" would select whatever comes first
    // in a family whose regular face is called "Book" or "Regular".
    f.setStyleName(drawn.styleName());
    return f;
}

void takeChosenFont(Settings& s, const QFont& chosen)
{
    // Confirmed as it opened: the dialog lists only real faces, so a bold drawn by emboldening
    // (IPAGothic has no bold face) comes back as "Regular" and must not be taken as a change.
    const QFontInfo was(fontDialogStart(s));
    const QFontInfo now(chosen);
    if (now.family() == was.family() && now.styleName() == was.styleName()
        && qFuzzyCompare(chosen.pointSizeF(), was.pointSizeF()))
        return;
    if (now.family().compare(was.family(), Qt::CaseInsensitive) != 0)
        s.timeStamp.FontName = chosen.family();
    s.timeStamp.FontBold = chosen.bold();
    s.timeStamp.FontItalic = chosen.italic();
    if (chosen.pointSizeF() > 0)
        s.timeStamp.FontSize = chosen.pointSizeF();
}
