#pragma once
// Restores and stores a top-level window's position (settings/WindowPosition) as the position
// of its frame, the outer edge that the window manager draws. Restoring and storing the same
// edge keeps a window that is opened, closed and opened again where it stood.
#include <QString>

class QWidget;

namespace WindowPlacement
{

// Moves `window` to the position stored in `section` (centred on an axis with nothing stored),
// kept on an available screen. Call it before the window is first shown: only then does the
// window system place the frame, rather than the client area, at the position.
void restore(QWidget* window, const QString& section);

// Writes the frame position of `window` into `section`; a failed write is not reported.
void store(const QWidget* window, const QString& section);

} // namespace WindowPlacement
