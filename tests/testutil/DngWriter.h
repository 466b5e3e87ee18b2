#pragma once
// A small but valid DNG written at test time, as a camera would leave it: one Bayer (RGGB)
// plane of 16-bit samples in IFD0, a colour matrix for a made-up sensor whose channels see the
// scene through the gains `camera` (so without the white balance a white wall comes out
// tinted), AsShotNeutral for those gains, the orientation, and DateTimeOriginal and LensModel
// in an Exif IFD; optionally a JPEG preview in a SubIFD. No camera RAW of a licence that lets
// us keep it comes with the system, so the tests make their own.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace testutil
{

struct DngPicture {
    int width = 64; // the sensor, in its stored frame; even
    int height = 48;
    // The scene's linear sRGB colour (0..1 each) at a stored-frame pixel.
    std::function<void(int x, int y, double rgb[3])> scene;
    double camera[3] = { 0.5, 1.0, 0.7 }; // what the sensor's channels make of linear white
    // The light the photo was taken in, over daylight: the camera's white balance (AsShotNeutral)
    // takes it out, a daylight balance from the colour matrix would leave the cast.
    double light[3] = { 1.0, 0.8, 0.5 };
    int orientation = 1; // TIFF Orientation 1..8
    QString make = QStringLiteral("Mivora");
    QString model = QStringLiteral("Test Sensor");
    QString dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS"; empty: none
    QString lens = QStringLiteral("Test Lens 50mm");
    QByteArray previewJpeg; // a JPEG for the SubIFD; empty: none
    int previewWidth = 0;
    int previewHeight = 0;
};

namespace dngdetail
{

struct Entry {
    quint16 tag;
    quint16 type; // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
    quint32 count;
    QByteArray data; // little-endian values
    int offsetOf = -1; // index of a blob whose file offset is this entry's LONG value
};

inline QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
inline QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
inline Entry shorts(quint16 tag, std::initializer_list<quint16> v)
{
    QByteArray d;
    for (quint16 x : v)
        d += le16(x);
    return { tag, 3, quint32(v.size()), d };
}
inline Entry longs(quint16 tag, std::initializer_list<quint32> v)
{
    QByteArray d;
    for (quint32 x : v)
        d += le32(x);
    return { tag, 4, quint32(v.size()), d };
}
inline Entry bytes(quint16 tag, std::initializer_list<quint8> v)
{
    QByteArray d;
    for (quint8 x : v)
        d += char(x);
    return { tag, 1, quint32(v.size()), d };
}
inline Entry ascii(quint16 tag, const QString& s)
{
    QByteArray d = s.toLatin1();
    d += '\0';
    return { tag, 2, quint32(d.size()), d };
}
inline Entry rationals(quint16 tag, quint16 type, const std::vector<double>& v)
{
    QByteArray d;
    for (double x : v) {
        d += le32(quint32(qint32(std::lround(x * 1000000.0))));
        d += le32(1000000);
    }
    return { tag, type, quint32(v.size()), d };
}
inline Entry blobOffset(quint16 tag, int blob)
{
    Entry e = longs(tag, { 0 });
    e.offsetOf = blob;
    return e;
}

// Lays out IFDs (each a sorted list of entries) and blobs: header, the IFDs one after another
// (the first is IFD0, the others reached through offsets), then their out-of-line values,
// then the blobs. Offsets to IFDs are blobs too: blob index `kIfdBase + i` means IFD i.
constexpr int kIfdBase = 1000;

inline QByteArray layOut(std::vector<std::vector<Entry>> ifds, const std::vector<QByteArray>& blobs)
{
    for (auto& ifd : ifds)
        std::sort(ifd.begin(), ifd.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::vector<quint32> ifdAt(ifds.size());
    quint32 at = 8;
    for (size_t i = 0; i < ifds.size(); ++i) {
        ifdAt[i] = at;
        at += 2 + 12 * quint32(ifds[i].size()) + 4;
    }
    std::vector<quint32> extraAt;
    for (const auto& ifd : ifds)
        for (const Entry& e : ifd)
            if (e.data.size() > 4) {
                extraAt.push_back(at);
                at += quint32(e.data.size() + (e.data.size() & 1));
            }
    std::vector<quint32> blobAt(blobs.size());
    for (size_t i = 0; i < blobs.size(); ++i) {
        blobAt[i] = at;
        at += quint32(blobs[i].size() + (blobs[i].size() & 1));
    }
    QByteArray out("II*\0", 4);
    out += le32(8);
    QByteArray extra;
    size_t next = 0;
    for (const auto& ifd : ifds) {
        out += le16(quint16(ifd.size()));
        for (const Entry& e : ifd) {
            out += le16(e.tag) + le16(e.type) + le32(e.count);
            QByteArray value = e.data;
            if (e.offsetOf >= kIfdBase)
                value = le32(ifdAt[size_t(e.offsetOf - kIfdBase)]);
            else if (e.offsetOf >= 0)
                value = le32(blobAt[size_t(e.offsetOf)]);
            if (value.size() > 4) {
                out += le32(extraAt[next++]);
                extra += value;
                if (value.size() & 1)
                    extra += '\0';
            } else {
                out += value.leftJustified(4, '\0');
            }
        }
        out += le32(0);
    }
    out += extra;
    for (const QByteArray& b : blobs) {
        out += b;
        if (b.size() & 1)
            out += '\0';
    }
    return out;
}

} // namespace dngdetail

// The DNG's bytes.
inline QByteArray makeDng(const DngPicture& p)
{
    using namespace dngdetail;
    // The Bayer plane: R G / G B, each site the scene's channel through the sensor's gain.
    QByteArray plane(qsizetype(p.width) * p.height * 2, Qt::Uninitialized);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            double rgb[3] = { 0.5, 0.5, 0.5 };
            if (p.scene)
                p.scene(x, y, rgb);
            const int c = (y & 1) ? ((x & 1) ? 2 : 1) : ((x & 1) ? 1 : 0);
            const double v = std::clamp(rgb[c] * p.light[c] * p.camera[c], 0.0, 1.0);
            qToLittleEndian(
                quint16(std::lround(v * 65535.0)), plane.data() + (qsizetype(y) * p.width + x) * 2);
        }
    // XYZ (D65) to the sensor: to linear sRGB, then the sensor's gains.
    static const double xyzToSrgb[9] = { 3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108, 0.0415560,
        0.0556434, -0.2040259, 1.0572252 };
    std::vector<double> colorMatrix(9);
    for (int i = 0; i < 9; ++i)
        colorMatrix[size_t(i)] = xyzToSrgb[i] * p.camera[i / 3];
    const double neutral[3]
        = { p.camera[0] * p.light[0], p.camera[1] * p.light[1], p.camera[2] * p.light[2] };
    const double top = std::max({ neutral[0], neutral[1], neutral[2] });

    std::vector<QByteArray> blobs { plane };
    std::vector<Entry> ifd0 {
        longs(254, { 0 }),
        longs(256, { quint32(p.width) }),
        longs(257, { quint32(p.height) }),
        shorts(258, { 16 }),
        shorts(259, { 1 }),
        shorts(262, { 32803 }),
        ascii(271, p.make),
        ascii(272, p.model),
        blobOffset(273, 0),
        shorts(274, { quint16(p.orientation) }),
        shorts(277, { 1 }),
        longs(278, { quint32(p.height) }),
        longs(279, { quint32(plane.size()) }),
        shorts(284, { 1 }),
        shorts(33421, { 2, 2 }),
        bytes(33422, { 0, 1, 1, 2 }),
        blobOffset(34665, kIfdBase + 1),
        bytes(50706, { 1, 4, 0, 0 }),
        ascii(50708, p.make + QLatin1Char(' ') + p.model),
        longs(50717, { 65535 }),
        rationals(50721, 10, colorMatrix),
        rationals(50728, 5, { neutral[0] / top, neutral[1] / top, neutral[2] / top }),
        shorts(50778, { 21 }),
    };
    std::vector<Entry> exif;
    if (!p.dateTimeOriginal.isEmpty())
        exif.push_back(ascii(36867, p.dateTimeOriginal));
    if (!p.lens.isEmpty())
        exif.push_back(ascii(42036, p.lens));
    if (exif.empty())
        exif.push_back(shorts(40961, { 1 })); // ColorSpace sRGB, so the IFD is never empty
    std::vector<std::vector<Entry>> ifds { ifd0, exif };
    if (!p.previewJpeg.isEmpty()) {
        blobs.push_back(p.previewJpeg);
        ifds[0].push_back(blobOffset(330, kIfdBase + 2));
        ifds.push_back({
            longs(254, { 1 }),
            longs(256, { quint32(p.previewWidth) }),
            longs(257, { quint32(p.previewHeight) }),
            shorts(258, { 8, 8, 8 }),
            shorts(259, { 7 }),
            shorts(262, { 6 }),
            blobOffset(273, 1),
            shorts(277, { 3 }),
            longs(278, { quint32(p.previewHeight) }),
            longs(279, { quint32(p.previewJpeg.size()) }),
        });
    }
    return layOut(ifds, blobs);
}

} // namespace testutil
