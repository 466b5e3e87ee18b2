#pragma once
// The safe-zone preview: a 4:3 box (2400 x 1800 twips, 160 x 120 pixels) in the background
// colour with the built-in sample photo shrunk to a share of its area and centred.
#include <QRect>
#include <QSize>
#include <QWidget>

class QLabel;

// Size of the sample photo, in twips, for an area share of `percent` of the 2400 x 1800 box.
QSize safeZoneSize(int percent);
// Where the photo goes in a box of boxTwips (twips): centred, never at a negative offset.
QRect safeZoneRect(int percent, QSize boxTwips = QSize(2400, 1800));

class SafeZonePreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;
    explicit SafeZonePreview(QWidget* parent = nullptr);

    void showPercent(int percent);
    // The photo's place in twips, as last computed.
    QRect photoTwips() const { return m_photo; }
    QLabel* photo() const { return m_img; }

private:
    QLabel* m_img;
    QRect m_photo;
};
