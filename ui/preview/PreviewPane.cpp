#include "ui/preview/PreviewPane.h"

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
    update();
}

void PreviewPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_image.isNull())
        return;
    QSize shown = m_image.size();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}
