#include "ui/preview/PreviewPlacement.h"

#include <QtGlobal>

namespace
{

enum class Side { Right, Left, Below, Above };

// How large a 3:2 photo shows in one of the two panes of a preview frame of this size; the
// numbers are the room the rows, labels and frame take around the panes.
qint64 pictureArea(QSize frame)
{
    const int paneW = (frame.width() - 50) / 2;
    const int paneH = frame.height() - 140;
    if (paneW <= 0 || paneH <= 0)
        return 0;
    const qint64 w = qMin<qint64>(paneW, paneH * 3 / 2);
    return w * w * 2 / 3;
}

int clampTo(int value, int low, int high)
{
    return high < low ? low : qBound(low, value, high);
}

// The preview on one side, the main window moved only as far as that side needs.
bool onSide(
    Side side, const QRect& free, const QRect& main, QSize wanted, QSize least, PreviewPlacement::Plan* out)
{
    const bool across = side == Side::Right || side == Side::Left;
    QSize size = wanted.boundedTo(free.size());
    if (across)
        size.setWidth(qMin(size.width(), free.width() - main.width()));
    else
        size.setHeight(qMin(size.height(), free.height() - main.height()));
    if (size.width() < least.width() || size.height() < least.height())
        return false;

    // The pair as one block, kept on the screen, as near the main window's place as it can be.
    QPoint m = main.topLeft();
    QPoint p;
    if (across) {
        const int pairW = main.width() + size.width();
        const int pairLeft = side == Side::Right ? m.x() : m.x() - size.width();
        const int left = clampTo(pairLeft, free.left(), free.right() + 1 - pairW);
        m.setX(side == Side::Right ? left : left + size.width());
        m.setY(clampTo(m.y(), free.top(), free.bottom() + 1 - main.height()));
        p.setX(side == Side::Right ? m.x() + main.width() : left);
        p.setY(clampTo(m.y(), free.top(), free.bottom() + 1 - size.height()));
    } else {
        const int pairH = main.height() + size.height();
        const int pairTop = side == Side::Below ? m.y() : m.y() - size.height();
        const int top = clampTo(pairTop, free.top(), free.bottom() + 1 - pairH);
        m.setY(side == Side::Below ? top : top + size.height());
        m.setX(clampTo(m.x(), free.left(), free.right() + 1 - main.width()));
        p.setY(side == Side::Below ? m.y() + main.height() : top);
        p.setX(clampTo(m.x(), free.left(), free.right() + 1 - size.width()));
    }
    out->mainTopLeft = m;
    out->preview = QRect(p, size);
    out->covers = false;
    return true;
}

} // namespace

namespace PreviewPlacement
{

Plan plan(const QRect& available, const QRect& main, QSize wanted, QSize least)
{
    Plan best;
    qint64 bestArea = -1;
    Plan bestStill; // the best one that leaves the main window where it is
    qint64 bestStillArea = -1;
    for (Side side : { Side::Right, Side::Left, Side::Below, Side::Above }) {
        Plan p;
        if (!onSide(side, available, main, wanted, least, &p))
            continue;
        const qint64 area = pictureArea(p.preview.size());
        if (area > bestArea) {
            best = p;
            bestArea = area;
        }
        if (p.mainTopLeft == main.topLeft() && area > bestStillArea) {
            bestStill = p;
            bestStillArea = area;
        }
    }
    // Moving the user's window is worth it only for a clearly larger picture.
    if (bestStillArea >= 0 && bestStillArea * 4 >= bestArea * 3)
        return bestStill;
    if (bestArea >= 0)
        return best;

    // No room for both: the smallest preview, wholly on the screen, over as little of the main
    // window as it can be; the user may enlarge it.
    Plan cover;
    cover.mainTopLeft = main.topLeft();
    cover.covers = true;
    const QSize size = least.boundedTo(wanted).boundedTo(available.size());
    const QPoint corners[] = {
        { main.right() + 1, main.top() },
        { main.left() - size.width(), main.top() },
        { main.left(), main.bottom() + 1 },
        { main.left(), main.top() - size.height() },
    };
    qint64 leastHidden = -1;
    for (const QPoint& c : corners) {
        const QPoint at(clampTo(c.x(), available.left(), available.right() + 1 - size.width()),
            clampTo(c.y(), available.top(), available.bottom() + 1 - size.height()));
        const QRect hidden = QRect(at, size).intersected(main);
        const qint64 area = hidden.isEmpty() ? 0 : qint64(hidden.width()) * hidden.height();
        if (leastHidden < 0 || area < leastHidden) {
            leastHidden = area;
            cover.preview = QRect(at, size);
        }
    }
    return cover;
}

} // namespace PreviewPlacement
