#include "platform/Cp932.h"
#include "platform/Cp932ReadBack.h"

#include <QHash>
#include <QSet>

// The look-alike pairs and what is asked of them are the same on every system; only how a
// character is stored and read back (iconv, or Windows' code page calls) differs.

namespace
{

struct LookAlikes {
    QHash<char16_t, char16_t> readBack; // only the characters that come back as another one
    QSet<char16_t> involved; // both sides of every pair
};

const LookAlikes& lookAlikes()
{
    static const LookAlikes table = [] {
        LookAlikes t;
        t.readBack = Cp932::changedByReadBack();
        for (auto it = t.readBack.constBegin(); it != t.readBack.constEnd(); ++it)
            t.involved << it.key() << it.value();
        return t;
    }();
    return table;
}

} // namespace

namespace Cp932
{

QChar readBack(QChar c)
{
    if (c.unicode() < 0x80)
        return c; // ASCII is stored as itself (only what reads back may be ASCII)
    return QChar(lookAlikes().readBack.value(c.unicode(), c.unicode()));
}

bool hasLookAlike(QChar c)
{
    return lookAlikes().involved.contains(c.unicode());
}

QString foldLookAlikes(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = readBack(c);
    return out;
}

} // namespace Cp932
