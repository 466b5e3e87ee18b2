#include "settings/ScreenClamp.h"

#include <QRegion>
#include <algorithm>
#include <cstdint>

namespace
{

std::int64_t overlapArea(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : std::int64_t(i.width()) * i.height();
}

// Squared gap between two rectangles (0 when they touch or overlap).
std::int64_t gap(const QRect& a, const QRect& b)
{
    const std::int64_t dx = std::max({ 0, b.left() - a.right(), a.left() - b.right() });
    const std::int64_t dy = std::max({ 0, b.top() - a.bottom(), a.top() - b.bottom() });
    return dx * dx + dy * dy;
}

// One axis: inside [lo, lo + room), the start wins when the window is the larger.
int fit(int pos, int size, int lo, int room)
{
    return std::max(lo, std::min(pos, lo + room - size));
}

} // namespace

namespace ScreenClamp
{

QPoint keepOnScreens(const QRect& frame, const QList<QRect>& screens)
{
    QRegion desktop;
    for (const QRect& s : screens)
        desktop += s;
    if (screens.isEmpty() || QRegion(frame).subtracted(desktop).isEmpty())
        return frame.topLeft();

    const QRect* best = &screens.front();
    for (const QRect& s : screens) {
        const std::int64_t a = overlapArea(frame, s);
        const std::int64_t b = overlapArea(frame, *best);
        if (a > b || (a == 0 && b == 0 && gap(frame, s) < gap(frame, *best)))
            best = &s;
    }
    return QPoint(fit(frame.left(), frame.width(), best->left(), best->width()),
        fit(frame.top(), frame.height(), best->top(), best->height()));
}

} // namespace ScreenClamp
