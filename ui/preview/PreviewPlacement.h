#pragma once
// Where the preview goes beside the main window: pure geometry on frame rectangles (pixels,
// desktop coordinates), so it can be tried on any screen size without one.
//
// The preview is a window of its own beside the main window, never docked into it: the main
// window already takes 880 pixels of width, so a docked preview would either be a sliver or push
// the main window past a 1024- or 1366-pixel screen, while a separate window can take the room
// on whichever side the screen has it, and keeps its own size where the user leaves it.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace PreviewPlacement
{

struct Plan {
    QPoint mainTopLeft; // the main window's frame corner (moved only when that gains room)
    QRect preview; // the preview's frame
    bool covers = false; // no room for both: the preview lies partly over the main window
};

// available: the screen's free area; main: the main window's frame; wanted, least: the
// preview's frame sizes, the one it would like and the smallest that still shows both pictures.
// The preview goes right, left, below or above, whichever shows a photo largest; the main
// window moves (as little as it can, staying on the screen) when only that makes room, and
// stays put when keeping it costs little of the picture. Where the screen is too small for
// both, the preview takes its least size, on the screen, over as little of the main window as it can.
Plan plan(const QRect& available, const QRect& main, QSize wanted, QSize least);

} // namespace PreviewPlacement
