// A camera-sized DNG for bench/raw.sh: a photo enlarged to the sensor's size as the scene (its
// sRGB values taken back to linear light, with some grain), written as a 16-bit RGGB DNG with the
// photo itself as a full-size JPEG preview, as cameras embed one.
//   make_dng PHOTO.jpg OUT.dng WIDTH HEIGHT
#include "testutil/DngWriter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <cmath>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const int w = QString::fromLocal8Bit(argv[3]).toInt(), h = QString::fromLocal8Bit(argv[4]).toInt();
    const QImage photo = QImage(QString::fromLocal8Bit(argv[1]))
                             .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    if (photo.isNull())
        return 1;
    double linear[256];
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        linear[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    QRandomGenerator grain(1);
    testutil::DngPicture p;
    p.width = w;
    p.height = h;
    p.dateTimeOriginal = QStringLiteral("2024:05:06 07:08:09");
    p.scene = [&](int x, int y, double rgb[3]) {
        const QRgb c = reinterpret_cast<const QRgb*>(photo.constScanLine(y))[x];
        const double n = 1.0 + (grain.generateDouble() - 0.5) * 0.04;
        rgb[0] = linear[qRed(c)] * n, rgb[1] = linear[qGreen(c)] * n, rgb[2] = linear[qBlue(c)] * n;
    };
    QBuffer preview;
    preview.open(QIODevice::WriteOnly);
    photo.save(&preview, "JPEG", 92);
    p.previewJpeg = preview.data();
    p.previewWidth = w;
    p.previewHeight = h;
    QFile out(QString::fromLocal8Bit(argv[2]));
    return out.open(QIODevice::WriteOnly) && out.write(testutil::makeDng(p)) > 0 ? 0 : 1;
}
