#include "ui/dialogs/WindowPlacement.h"

#include "settings/ScreenClamp.h"
#include "settings/WindowPosition.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace
{

bool hasNativeWindow(const QWidget* w)
{
    return w->testAttribute(Qt::WA_WState_Created) && w->windowHandle() && w->windowHandle()->handle();
}

// The frame as the window system has it now. QWidget's own copy of the frame margins (behind
// frameGeometry() and pos()) is refreshed only when the window moves or is resized, so a window
// that the window manager framed after it was mapped (a busy machine) keeps margins of zero
// there; QWindow asks the window system again once the frame has changed.
QRect currentFrame(const QWidget* w)
{
    if (w->isVisible() && hasNativeWindow(w))
        return w->windowHandle()->frameGeometry();
    return w->frameGeometry();
}

// The decorations that the window manager puts around the windows it shows now.
QMargins decorationsOfShownWindows(const QWidget* except)
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == except || !w->isVisible() || !hasNativeWindow(w))
            continue;
        const QMargins m = w->windowHandle()->frameMargins();
        if (!m.isNull())
            return m;
    }
    return QMargins();
}

// A window not yet shown has no frame; the window manager will add the same decorations as
// around a window it already shows, so that one's frame gives the size to plan with.
QSize plannedFrameSize(const QWidget* window)
{
    const QSize own = currentFrame(window).size();
    if (window->isVisible() || own != window->size())
        return own; // framed already (shown before)
    const QMargins m = decorationsOfShownWindows(window);
    return own + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Where the frame of `frame` size goes: the stored or centred position, kept on a screen.
QPoint target(const QWidget* window, const QString& section, QSize frame)
{
    const QScreen* screen = window->screen();
    const QPoint stored
        = WindowPosition::restore(section, screen->geometry(), frame, screen->logicalDotsPerInch());
    QList<QRect> screens;
    for (const QScreen* s : QApplication::screens())
        screens.append(s->availableGeometry());
    return ScreenClamp::keepOnScreens(QRect(stored, frame), screens);
}

// Puts the frame's top-left corner at `frame`. Before the native window exists, move() does
// (Qt keeps the position as frame-inclusive and tells the window manager so). Once it exists,
// move() would add QWidget's copy of the margins, which may be stale: the client area is placed
// inside the decorations of the windows on the desktop instead (this window's own are gone
// while it is hidden).
void placeFrame(QWidget* window, QPoint frame)
{
    if (!hasNativeWindow(window)) {
        window->move(frame);
        return;
    }
    QMargins m = decorationsOfShownWindows(window);
    if (m.isNull()) {
        const QRect strut = window->frameGeometry();
        m = QMargins(window->geometry().left() - strut.left(), window->geometry().top() - strut.top(), 0, 0);
    }
    window->setGeometry(QRect(frame + QPoint(m.left(), m.top()), window->size()));
}

// When the frame the window manager puts around the window differs from the planned one (no
// other window was framed yet), the window is placed again once, with the real frame, so a
// centred window is centred and an edge that was planned on the screen stays on it.
class PlaceAgainOnceFramed : public QObject
{
public:
    PlaceAgainOnceFramed(QWidget* window, const QString& section, QSize planned)
        : QObject(window)
        , m_section(section)
        , m_planned(planned)
    {
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::Move && t != QEvent::Resize)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QSize frame = currentFrame(window).size();
        if (!window->isVisible() || frame == window->size())
            return false;
        window->removeEventFilter(this);
        deleteLater();
        if (frame != m_planned && window->screen())
            placeFrame(window, target(window, m_section, frame));
        return false;
    }

private:
    QString m_section;
    QSize m_planned;
};

double logicalDpi(const QWidget* w)
{
    const QScreen* s = w->screen();
    return s ? s->logicalDotsPerInch() : 96.0;
}

} // namespace

namespace WindowPlacement
{

void restore(QWidget* window, const QString& section)
{
    if (!window->screen())
        return;
    const QSize planned = plannedFrameSize(window);
    placeFrame(window, target(window, section, planned));
    if (!window->isVisible())
        window->installEventFilter(new PlaceAgainOnceFramed(window, section, planned));
}

void store(const QWidget* window, const QString& section)
{
    WindowPosition::store(section, currentFrame(window).topLeft(), logicalDpi(window));
}

} // namespace WindowPlacement
