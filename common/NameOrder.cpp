#include "common/NameOrder.h"

#include <algorithm>

namespace
{

// One code unit through the simple upper-case mapping; a surrogate half, or a letter whose
// capital lies outside the 16-bit range, stays itself, as in the upcase table.
char16_t upcase(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    const char32_t up = QChar::toUpper(char32_t(c));
    return up > 0xFFFF ? c : char16_t(up);
}

} // namespace

bool nameLessNtfs(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = a.at(i).unicode();
        const char16_t cb = b.at(i).unicode();
        if (ca == cb)
            continue;
        const char16_t ua = upcase(ca);
        const char16_t ub = upcase(cb);
        if (ua != ub)
            return ua < ub;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
