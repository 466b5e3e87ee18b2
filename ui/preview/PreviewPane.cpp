/*
 * Draws one picture on a dark ground, either fitted or at one picture pixel per device pixel. The
 * centre is kept as fractions of the shown picture and clamped again whenever the image, the view
 * or the centre changes, so painting and pointer handling share one valid point. A press records
 * the pointer and the centre; moves past the drag distance pan only in the 100 % view and emit
 * panned. A release with no drag emits clicked with the picture point under the pointer.
 */
#include "ui/preview/PreviewPane.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent)
{
    // Small enough that the preview fits below the main window on a 768-pixel screen.
    setMinimumSize(180, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewPane::setImage(const QImage& image)
{
    m_image = image;
    // A new picture of another size may not allow the old centre, so it is clamped against the new
    // one.
    m_centre = clamped(m_centre);
    update();
}

void PreviewPane::setActualSize(bool on)
{
    m_actual = on;
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
    m_centre = clamped(m_centre);
    update();
}

void PreviewPane::setCentre(QPointF centre)
{
    m_centre = clamped(centre);
    update();
}

QSizeF PreviewPane::shownSize() const
{
    if (m_image.isNull())
        return {};
    // Dividing by the device pixel ratio lands one image pixel on one device pixel: a
    // 2400-pixel-wide image at ratio 2 is 1200 logical pixels wide.
    if (m_actual)
        return QSizeF(m_image.size()) / devicePixelRatioF();
    // Only ever reduced: a 400×300 image in an 800×600 pane stays 400×300, while 1600×1200 in an
    // 800×400 pane becomes 533×400.
    QSizeF shown = m_image.size();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    return shown;
}

QPointF PreviewPane::clamped(QPointF c) const
{
    const QSizeF shown = shownSize();
    if (shown.isEmpty())
        return { 0.5, 0.5 };
    // On an axis where the picture is smaller than the pane it stays in the middle.
    auto axis = [](qreal v, qreal pane, qreal picture) {
        if (picture <= pane)
            return 0.5;
        // With a 400-pixel pane and a 1000-pixel picture, half is 0.2 and the centre stays within
        // 0.2 to 0.8, so no pane edge goes past a picture edge.
        const qreal half = pane / 2 / picture;
        return qBound(half, v, 1 - half);
    };
    return { axis(c.x(), width(), shown.width()), axis(c.y(), height(), shown.height()) };
}

void PreviewPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_image.isNull())
        return;
    const QSizeF shown = shownSize();
    const QPointF c = clamped(m_centre);
    // Placed so that point c of the picture falls on the pane's centre.
    const QRectF target(
        QPointF(width() / 2.0 - c.x() * shown.width(), height() / 2.0 - c.y() * shown.height()), shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform, !m_actual);
    // In the 100 % view the corner is rounded to whole pixels and smoothing is off, so pixels are
    // not resampled.
    p.drawImage(m_actual ? QRectF(target.topLeft().toPoint(), shown) : target, m_image);
}

void PreviewPane::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_pressed = true;
    m_dragging = false;
    m_pressedAt = e->position().toPoint();
    // The clamped centre is the one actually on screen, so the drag offsets start from what the
    // user sees.
    m_centreAtPress = clamped(m_centre);
}

void PreviewPane::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(e);
    const QPoint moved = e->position().toPoint() - m_pressedAt;
    // Until the pointer passes the drag distance, the press can still become a click.
    if (!m_dragging && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_actual)
        return;
    if (!m_dragging)
        setCursor(Qt::ClosedHandCursor);
    m_dragging = true;
    const QSizeF shown = shownSize();
    if (shown.isEmpty())
        return;
    // The picture follows the pointer.
    setCentre(m_centreAtPress - QPointF(moved.x() / shown.width(), moved.y() / shown.height()));
    emit panned(m_centre);
}

void PreviewPane::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(e);
    m_pressed = false;
    const bool wasDrag = m_dragging;
    m_dragging = false;
    if (m_actual)
        setCursor(Qt::OpenHandCursor);
    // A release past the drag distance is not a click, even in the fitted view where no drag
    // started.
    if (wasDrag
        || (e->position().toPoint() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    const QSizeF shown = shownSize();
    const QPointF c = clamped(m_centre);
    QPointF at(0.5, 0.5);
    if (!shown.isEmpty())
        at = QPointF(c.x() + (e->position().x() - width() / 2.0) / shown.width(),
            c.y() + (e->position().y() - height() / 2.0) / shown.height());
    // A click on the dark ground beside a small picture falls outside 0 to 1, so it is bounded to
    // the nearest edge.
    emit clicked(QPointF(qBound(0.0, at.x(), 1.0), qBound(0.0, at.y(), 1.0)));
}
