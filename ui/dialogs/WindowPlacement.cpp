#include "ui/dialogs/WindowPlacement.h"

#include "settings/ScreenClamp.h"
#include "settings/WindowPosition.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace
{

// A window not yet shown has no frame; the window manager will add the same decorations as
// around a window it already shows, so that one's frame gives the size to plan with.
QSize plannedFrameSize(const QWidget* window)
{
    const QSize own = window->frameGeometry().size();
    if (window->isVisible() || own != window->size())
        return own; // framed already (shown before)
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible())
            continue;
        const QSize extra = w->frameGeometry().size() - w->geometry().size();
        if (extra.width() > 0 || extra.height() > 0)
            return own + extra;
    }
    return own;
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
        const QSize frame = window->frameGeometry().size();
        if (!window->isVisible() || frame == window->size())
            return false;
        window->removeEventFilter(this);
        deleteLater();
        if (frame != m_planned && window->screen())
            window->move(target(window, m_section, frame));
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
    // Before the native window exists, move() places the frame (Qt keeps the position as
    // frame-inclusive and tells the window manager so); afterwards it would place the client area.
    window->move(target(window, section, planned));
    if (!window->isVisible())
        window->installEventFilter(new PlaceAgainOnceFramed(window, section, planned));
}

void store(const QWidget* window, const QString& section)
{
    // pos() of a top-level window is its frame's top-left corner.
    WindowPosition::store(section, window->pos(), logicalDpi(window));
}

} // namespace WindowPlacement
