#include "ui/main/FontSample.h"

#include "settings/Settings.h"

QString fontDescription(const QString& name, bool bold, bool italic, double points)
{
    QString style = QStringLiteral("標準");
    if (bold && italic)
        style = QStringLiteral("太字 斜体");
    else if (bold)
        style = QStringLiteral("太字");
    else if (italic)
        style = QStringLiteral("斜体");
    return name + u'，' + style + u'，' + QString::number(points, 'g', 15) + QStringLiteral("pt");
}

QFont sampleFont(const Settings& s)
{
    QFont f;
    if (!s.timeStamp.FontName.isEmpty())
        f.setFamily(s.timeStamp.FontName);
    f.setBold(s.timeStamp.FontBold);
    f.setItalic(s.timeStamp.FontItalic);
    if (s.timeStamp.FontSize > 0 && s.timeStamp.FontSize < 4096)
        f.setPointSizeF(s.timeStamp.FontSize);
    return f;
}
