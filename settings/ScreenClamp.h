#pragma once
// Keeps a restored window where the user can reach it. A stored position may come from another
// monitor or another scale factor; a window opened there would be off every screen.
#include <QList>
#include <QPoint>
#include <QRect>

namespace ScreenClamp
{

// The top-left corner (pixels, virtual-desktop coordinates) for a window frame that should
// stand at `frame`, given the available area of every screen. A frame that lies wholly inside
// the screens (also across two of them) stays where it is. Otherwise it moves, as little as it
// can, onto the screen it overlaps most (or, when it overlaps none, the nearest one); a frame
// larger than that screen keeps its top-left corner (title bar and close box) on it. With no
// screens the frame stays.
QPoint keepOnScreens(const QRect& frame, const QList<QRect>& screens);

} // namespace ScreenClamp
