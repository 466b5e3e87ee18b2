#pragma once
// One picture of the preview, reduced to fit (never enlarged, so a small output shows its real
// pixels) and centred on a dark ground.
#include <QImage>
#include <QWidget>

class PreviewPane : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_image;
};
