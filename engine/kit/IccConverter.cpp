#include "IccConverter.h"

#include "CHandle.h"
#include "ShaperTransform.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadStorage>
#include <cstdint>
#include <lcms2.h>
#include <memory>
#include <mutex>

namespace
{

// A grey profile's whole effect on 8-bit samples: each grey level to its sRGB colour. The
// decoders have made the grey RGB already, so every channel goes through its own column.
struct GreyTable {
    std::uint8_t out[3][256]; // R, G, B of each grey level
};

// The quick transform for matrix/shaper RGB profiles, a table for grey ones, else lcms2's.
struct Transform {
    std::shared_ptr<void> lcms;
    std::shared_ptr<ShaperTransform> shaper;
    std::shared_ptr<GreyTable> grey;
    explicit operator bool() const { return lcms || shaper || grey; }
};

// lcms2 over every grey level once, as its own tools convert a grey picture (relative
// colorimetric with black point compensation, into sRGB).
std::shared_ptr<GreyTable> greyTableFor(cmsHPROFILE in)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(
        in, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
    cmsCloseProfile(srgb);
    if (!t)
        return nullptr;
    std::uint8_t levels[256], rgb[256 * 3];
    for (int v = 0; v < 256; ++v)
        levels[v] = std::uint8_t(v);
    cmsDoTransform(t, levels, rgb, 256);
    cmsDeleteTransform(t);
    auto table = std::make_shared<GreyTable>();
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c)
            table->out[c][v] = rgb[v * 3 + c];
    return table;
}

// A batch embeds the same few profiles in every photo; building a transform costs more than
// applying it to a small picture, so they are kept. NOCACHE makes one transform safe to use
// from several workers at once.
Transform transformFromCache(const QByteArray& icc, cmsUInt32Number inputFormat)
{
    static std::mutex mutex;
    static QHash<QByteArray, Transform> cache;
    const QByteArray key = icc + QByteArray::number(inputFormat);
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    cmsHPROFILE in = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!in)
        return {};
    // As a number: a profile may name any colour space, and a value outside lcms2's enum must
    // not be held in the enum type.
    const cmsUInt32Number space = cmsGetColorSpace(in);
    const bool wanted = T_COLORSPACE(inputFormat) == PT_CMYK ? space == cmsUInt32Number(cmsSigCmykData)
                                                             : space == cmsUInt32Number(cmsSigRgbData);
    Transform t;
    if (T_COLORSPACE(inputFormat) == PT_RGB && space == cmsUInt32Number(cmsSigGrayData))
        t.grey = greyTableFor(in);
    if (wanted && T_COLORSPACE(inputFormat) == PT_RGB)
        t.shaper = ShaperTransform::fromProfile(in);
    if (wanted && !t.shaper) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        const bool perceptual = cmsIsCLUT(in, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
        const cmsUInt32Number intent = perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (perceptual ? 0 : cmsFLAGS_BLACKPOINTCOMPENSATION);
        cmsHTRANSFORM raw = cmsCreateTransform(in, inputFormat, srgb, TYPE_BGRA_8, intent, flags);
        cmsCloseProfile(srgb);
        if (raw)
            t.lcms = std::shared_ptr<void>(raw, FreeWith<cmsDeleteTransform>());
    }
    cmsCloseProfile(in);
    std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() >= 16)
        cache.clear();
    cache.insert(key, t); // a profile that gave no transform is remembered as such
    return t;
}

Transform transformFor(const QByteArray& icc, cmsUInt32Number inputFormat)
{
    // A decoder converting row by row asks with the same bytes each time; holding a reference
    // keeps them alive, so the same data pointer means the same profile, and the lookup costs
    // nothing however large the profile. Qt's thread storage rather than thread_local: MinGW's
    // runtime frees a thread_local's storage before running its destructor as a worker ends.
    struct Last {
        QByteArray icc;
        cmsUInt32Number format = 0;
        Transform transform;
    };
    static QThreadStorage<Last> perThread;
    Last& last = perThread.localData();
    if (!last.icc.isEmpty() && last.icc.constData() == icc.constData() && last.icc.size() == icc.size()
        && last.format == inputFormat)
        return last.transform;
    last = Last { icc, inputFormat, transformFromCache(icc, inputFormat) };
    return last.transform;
}

bool run(QImage& image, const QByteArray& icc, cmsUInt32Number inputFormat)
{
    if (image.isNull() || icc.isEmpty() || image.depth() != 32)
        return false;
    const Transform t = transformFor(icc, inputFormat);
    if (!t)
        return false;
    if (t.shaper) {
        t.shaper->apply(image);
        return true;
    }
    if (t.grey) {
        const GreyTable& g = *t.grey;
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                row[x] = (p & 0xFF000000u) | (QRgb(g.out[0][qRed(p)]) << 16)
                    | (QRgb(g.out[1][qGreen(p)]) << 8) | g.out[2][qBlue(p)];
            }
        }
        return true;
    }
    // In place, row by row: lcms2 takes the same buffer as input and output when the pixel
    // sizes match; the X byte is left as it is (0xFF), lcms2 does not touch extra channels.
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        cmsDoTransform(t.lcms.get(), row, row, cmsUInt32Number(image.width()));
    }
    return true;
}

} // namespace

bool convertRgbToSrgb(QImage& rgb32, const QByteArray& icc)
{
    return run(rgb32, icc, TYPE_BGRA_8);
}

QString rgbProfileProblem(const QByteArray& icc, bool& fatal)
{
    fatal = false;
    cmsHPROFILE in = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!in)
        return QCoreApplication::translate("IccConverter", "色ﾌﾟﾛﾌｧｲﾙが壊れています");
    const cmsUInt32Number space = cmsGetColorSpace(in);
    char name[256] = {};
    cmsGetProfileInfoASCII(in, cmsInfoDescription, "en", "US", name, sizeof name);
    cmsCloseProfile(in);
    // The signature as its four letters ("CMYK", "Lab "), as profile tools name spaces.
    QString letters;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((space >> shift) & 0xFF);
        letters += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'?');
    }
    if (space != cmsUInt32Number(cmsSigRgbData) && space != cmsUInt32Number(cmsSigGrayData))
        return QCoreApplication::translate("IccConverter", "色ﾌﾟﾛﾌｧｲﾙ「%1」は RGB の写真に合いません (%2)")
            .arg(QString::fromLatin1(name).trimmed(), letters.trimmed());
    fatal = true;
    return QCoreApplication::translate(
        "IccConverter", "色ﾌﾟﾛﾌｧｲﾙ「%1」から sRGB への変換を lcms2 が作れません")
        .arg(QString::fromLatin1(name).trimmed());
}

bool convertCmykToSrgb(QImage& cmyk, const QByteArray& icc, bool inverted)
{
    if (!run(cmyk, icc, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8))
        return false;
    // lcms2 wrote B, G, R and left the fourth byte, which held K; make it opaque.
    for (int y = 0; y < cmyk.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(cmyk.scanLine(y));
        for (int x = 0; x < cmyk.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return true;
}
