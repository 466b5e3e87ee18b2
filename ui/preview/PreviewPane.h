#pragma once
// One picture of the preview on a dark ground: fitted (reduced, never enlarged, so a small
// output shows its real pixels) or at 100 % (one picture pixel on one screen pixel), where a
// drag moves it. A click without a drag asks to switch between the two.
#include <QImage>
#include <QPointF>
#include <QWidget>

class PreviewPane : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    // 100 % view on or off.
    void setActualSize(bool on);
    bool actualSize() const { return m_actual; }
    // The point of the picture at the pane's centre in the 100 % view, as fractions of its width
    // and height (0.5, 0.5: the middle); kept inside the picture as far as the pane allows.
    void setCentre(QPointF centre);
    QPointF centre() const { return m_centre; }

signals:
    // A click without a drag, at this point of the picture (fractions, as centre()).
    void clicked(QPointF at);
    // The user dragged the picture to a new centre.
    void panned(QPointF centre);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QSizeF shownSize() const; // the picture's size on screen, in device-independent pixels
    QPointF clamped(QPointF centre) const;

    QImage m_image;
    bool m_actual = false;
    QPointF m_centre { 0.5, 0.5 };
    QPoint m_pressedAt;
    QPointF m_centreAtPress;
    bool m_dragging = false;
    bool m_pressed = false;
};
