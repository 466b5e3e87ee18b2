// Embedded colour profiles to sRGB: a Display P3 and an Adobe RGB picture (profiles made here
// with lcms2) in each container agree within ΔE00 2 with lcms2's own tificc tool, and the same
// pixels without their profile are visibly off (so the comparison can fail).
#include "engine/kit/ImageKit.h"
#include "engine/kit/NclxProfile.h"
#include "engine/kit/ShaperTransform.h"
#include "testutil/LanczosReference.h"
#include "testutil/ReadTiff.h"
#include "testutil/RunProgram.h"

#include <QColorSpace>
#include <QImageReader>
#include <QtTest>
#include <algorithm>
#include <lcms2.h>
#include <libheif/heif.h>
#include <memory>
#include <tiffio.h>

namespace
{

struct Space {
    const char* name;
    cmsCIExyYTRIPLE primaries;
    bool srgbCurve; // else gamma 563/256 (Adobe RGB)
};

const Space kP3 { "Display P3", { { 0.680, 0.320, 1 }, { 0.265, 0.690, 1 }, { 0.150, 0.060, 1 } }, true };
const Space kAdobe { "Adobe RGB", { { 0.640, 0.330, 1 }, { 0.210, 0.710, 1 }, { 0.150, 0.060, 1 } }, false };

QByteArray makeProfile(const Space& s)
{
    const cmsCIExyY d65 { 0.3127, 0.3290, 1 };
    cmsToneCurve* curve = nullptr;
    if (s.srgbCurve) {
        // lcms2 parametric type 4 with the sRGB constants: a linear segment of slope 1/12.92 below
        // 0.04045 and a 2.4 power above it, offset by 0.055 and scaled by 1/1.055.
        const cmsFloat64Number p[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
        curve = cmsBuildParametricToneCurve(nullptr, 4, p);
    } else {
        // 563/256 is 2.19921875, the Adobe RGB gamma written as an exact fraction.
        curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    }
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &s.primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number n = 0;
    // The first save with a null buffer only reports the size, so the array can be allocated at
    // that size before the second save fills it.
    cmsSaveProfileToMem(p, nullptr, &n);
    QByteArray bytes(qsizetype(n), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &n);
    cmsCloseProfile(p);
    return bytes;
}

// Patches across the gamut: primaries, secondaries, skin, sky, foliage, greys, dark tones.
QImage patches()
{
    // Sixteen colours in a fixed order; each one fills a band four pixels wide.
    const QRgb c[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0),
        qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(224, 172, 140), qRgb(90, 140, 210), qRgb(60, 120, 40),
        qRgb(200, 60, 50), qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(30, 30, 30), qRgb(0, 0, 0),
        qRgb(250, 200, 20), qRgb(120, 40, 160) };
    // 64 × 4 pixels; x / 4 picks the colour, so x = 13 falls in band 3, the yellow qRgb(255, 255,
    // 0).
    QImage img(16 * 4, 4, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, c[x / 4]);
    return img;
}

// Writes 8-bit interleaved RGB as a single strip and embeds the profile only when icc is
// non-empty, so an empty icc gives an untagged file.
bool writeTiff(const QString& path, const QImage& image, const QByteArray& icc)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.height());
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, image.height());
    if (!icc.isEmpty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    // One row buffer of R, G, B bytes is reused for every scanline; any alpha in the QImage is
    // dropped.
    std::vector<uint8_t> row(size_t(image.width()) * 3);
    bool ok = true;
    // Stops at the first scanline that fails, but the file is closed either way and the failure is
    // returned.
    for (int y = 0; y < image.height() && ok; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row[size_t(x) * 3] = uint8_t(qRed(p));
            row[size_t(x) * 3 + 1] = uint8_t(qGreen(p));
            row[size_t(x) * 3 + 2] = uint8_t(qBlue(p));
        }
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y)) == 1;
    }
    TIFFClose(t);
    return ok;
}

// Serialises a profile with the same two-pass size query as makeProfile, then closes it, so the
// caller must not use the handle afterwards.
QByteArray saveProfile(cmsHPROFILE p)
{
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    QByteArray bytes(qsizetype(n), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &n);
    cmsCloseProfile(p);
    return bytes;
}

// A grey profile with a plain power curve (1.8: the old Mac grey; 1.0: linear scans).
QByteArray greyProfile(double gamma)
{
    // The curve is freed once the grey profile has been built; saveProfile closes the profile
    // itself.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return saveProfile(p);
}

// Every grey level once, 16 x 16.
QImage greyRamp()
{
    // Row y holds levels 16y to 16y + 15, so pixel (3, 2) is 35, and the 256 pixels cover 0 to
    // 255.
    QImage img(16, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.scanLine(y)[x] = uchar(y * 16 + x);
    return img;
}

// TIFF of 8-bit samples as given: grey (1 a pixel), CMYK (4, PHOTOMETRIC_SEPARATED) or RGBA
// (4, PHOTOMETRIC_RGB, unassociated alpha), with its profile.
bool writeRawTiff(const QString& path, int w, int h, int samples, int photometric,
    const std::vector<uint8_t>& data, const QByteArray& icc)
{
    // Expects data as h rows of w × samples bytes with no padding; row y starts at byte y × w ×
    // samples. For example, row 2 of a 64-wide CMYK picture starts at byte 512.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    // The CMYK ink set marks the four separated channels as cyan, magenta, yellow and black.
    if (photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    // A fourth RGB sample is declared as unassociated alpha, so readers take the colour values as
    // stored, not premultiplied.
    if (photometric == PHOTOMETRIC_RGB && samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Four rows per strip and LZW compression, unlike writeTiff, so these files are multi-strip
    // and compressed.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (!icc.isEmpty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    bool ok = true;
    for (int y = 0; y < h && ok; ++y)
        ok = TIFFWriteScanline(t, const_cast<uint8_t*>(data.data()) + size_t(y) * w * samples, uint32_t(y))
            == 1;
    TIFFClose(t);
    return ok;
}

// The largest difference of any channel.
int largestDifference(const QImage& a, const QImage& b)
{
    // 999 is above any 8-bit channel difference, so a size mismatch or a null picture fails every
    // threshold check that follows.
    if (a.size() != b.size() || a.isNull())
        return 999;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Keeps the maximum over all pixels and the three colour channels; alpha is not
            // compared.
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

using testutil::readTiff;

// Largest and mean CIEDE2000 difference between two sRGB pictures of one size.
struct DeltaE {
    // Both fields start at 999, so a mismatched pair fails the ΔE limits instead of passing with
    // zero.
    double max = 999;
    double mean = 999;
};

// Converts both pictures from sRGB to Lab pixel by pixel and scores each pair with CIEDE2000 at
// unit weights.
DeltaE deltaE00(const QImage& a, const QImage& b)
{
    DeltaE d;
    if (a.size() != b.size() || a.isNull())
        return d;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t
        = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    // Reset from the sentinel only after the sizes are known to match.
    d.max = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The two pixels are packed side by side, so one transform call yields both Lab
            // values.
            const uint8_t rgb[6] = { uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)),
                uint8_t(qRed(q)), uint8_t(qGreen(q)), uint8_t(qBlue(q)) };
            cmsCIELab l[2];
            cmsDoTransform(t, rgb, l, 2);
            const double e = cmsCIE2000DeltaE(&l[0], &l[1], 1, 1, 1);
            d.max = std::max(d.max, e);
            sum += e;
        }
    // Mean over all pixels; for the 64 × 4 patches the sum is divided by 256.
    d.mean = sum / (a.width() * a.height());
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return d;
}

using testutil::runTool;

// Tags a copy with the profile so Qt's writer embeds it. If Qt cannot parse the profile, the
// colour space is invalid and nothing is written. Quality 100 keeps the JPEG loss small.
bool saveWithProfile(const QImage& image, const QString& path, const char* format, const QByteArray& icc)
{
    QImage tagged = image;
    tagged.setColorSpace(QColorSpace::fromIccProfile(icc));
    return tagged.colorSpace().isValid() && tagged.save(path, format, 100);
}

// HEIC whose colour is given as nclx code points only (no ICC), 4:4:4 at high quality.
bool writeHeifNclx(const QString& path, const QImage& image, int primaries)
{
    // With no HEVC encoder in libheif, the function frees the context and returns false without
    // writing a file; nclxToSrgb turns that into a skip.
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc);
    if (!enc) {
        heif_context_free(ctx);
        return false;
    }
    heif_encoder_set_lossy_quality(enc, 100);
    // 4:4:4 keeps full chroma resolution, so colours do not bleed across the four-pixel patch
    // borders.
    heif_encoder_set_parameter_string(enc, "chroma", "444");
    heif_image* img = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // stride is in bytes and may exceed 3 × width, so each row is located through it.
            uint8_t* q = plane + size_t(y) * size_t(stride) + 3 * size_t(x);
            q[0] = uint8_t(qRed(p));
            q[1] = uint8_t(qGreen(p));
            q[2] = uint8_t(qBlue(p));
        }
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(primaries));
    // Transfer code 13, matrix coefficients code 6 and full range, so the YCbCr coding the encoder
    // applies is stated in the file along with the primaries.
    heif_nclx_color_profile_set_transfer_characteristics(nclx, 13);
    heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(img, nclx);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The same nclx is given to the encoder as its output profile. The options are freed before
    // the nclx they point to.
    options->output_nclx_profile = nclx;
    options->macOS_compatibility_workaround_no_nclx_profile = 0; // else no colr box is written
    // Encoding and writing must both succeed; the cleanup below runs in either case.
    const bool ok = heif_context_encode_image(ctx, img, enc, options, nullptr).code == heif_error_Ok
        && heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    heif_image_release(img);
    heif_encoder_release(enc);
    heif_context_free(ctx);
    return ok;
}

// The HEIC's pixels as libheif decodes them, no colour management.
QImage heifPixels(const QString& path)
{
    // Returns a null QImage if reading, finding the primary image or decoding fails. Whatever was
    // obtained is released before returning.
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* h = nullptr;
    heif_image* img = nullptr;
    QImage out;
    if (heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &h).code == heif_error_Ok
        && heif_decode_image(h, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
            == heif_error_Ok) {
        int stride = 0;
        const uint8_t* p = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
        const int w = heif_image_get_width(img, heif_channel_interleaved);
        const int hh = heif_image_get_height(img, heif_channel_interleaved);
        out = QImage(w, hh, QImage::Format_RGB32);
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* q = p + size_t(y) * size_t(stride) + 3 * size_t(x);
                // qRgb forces the pixels opaque. These are the values the HEVC decode produces,
                // which the reference conversion starts from.
                out.setPixel(x, y, qRgb(q[0], q[1], q[2]));
            }
    }
    if (img)
        heif_image_release(img);
    if (h)
        heif_image_handle_release(h);
    heif_context_free(ctx);
    return out;
}

} // namespace

// Each slot writes its own test file into m_dir and loads it through m_kit.loadPicture. The result
// is checked against an lcms2 tool's rendering, a hand-worked value, or the unchanged pixels.
class tst_KitColour : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void profileToSrgb_data();
    void profileToSrgb();
    void nclxToSrgb();
    void unprofiledStaysAsItIs();
    void profileOfUnknownSpaceIsIgnored();
    void profileThatCannotBeApplied_data();
    void profileThatCannotBeApplied();
    void cmykJpegThroughItsProfile();
    void shaperAsLcms2_data();
    void shaperAsLcms2();
    void greyProfileToSrgb_data();
    void greyProfileToSrgb();
    void cmykTiffThroughItsProfile();
    void transparencyOverBackgroundAfterConversion_data();
    void transparencyOverBackgroundAfterConversion();
    void adobeRgbByExifRule_data();
    void adobeRgbByExifRule();
    void hdrToSdr_data();
    void hdrToSdr();

private:
    // tificc's sRGB rendering of `pixels` tagged with the profile (relative colorimetric + BPC).
    QImage independent(const QImage& pixels, const QByteArray& icc);
    // Writes icc to a fresh numbered file in m_dir and returns its path, or an empty string if
    // writing fails.
    QString writeProfile(const QByteArray& icc);
    // Holds every file the tests write; fixed names such as tagged.tif are overwritten from row to
    // row.
    QTemporaryDir m_dir;
    // A single kit shared by all slots; each handle it returns is passed back to IKFreeMemory once
    // its picture has been taken.
    ImageKit m_kit;
};

// Runs before any slot. A missing tificc skips the whole class, since most comparisons use it as
// the reference.
void tst_KitColour::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("tificc")).isEmpty())
        QSKIP("tificc (Debian package liblcms2-utils) is not installed");
}

// Returns a null image if any step fails, so callers check isNull before comparing.
QImage tst_KitColour::independent(const QImage& pixels, const QByteArray& icc)
{
    // The same three file names are reused on every call, so each call replaces the previous
    // reference.
    const QString in = m_dir.filePath(QStringLiteral("ref_in.tif"));
    const QString out = m_dir.filePath(QStringLiteral("ref_out.tif"));
    const QString profile = m_dir.filePath(QStringLiteral("ref.icc"));
    QFile f(profile);
    // The profile is both embedded in the TIFF and written as a separate file that tificc receives
    // as its input profile.
    if (!writeTiff(in, pixels, icc) || !f.open(QIODevice::WriteOnly) || f.write(icc) != icc.size())
        return {};
    f.close();
    // Removed first so that a result left by an earlier call is never read back as this one.
    QFile::remove(out);
    // -t1 selects relative colorimetric intent, -b black point compensation, and -i the input
    // profile.
    if (runTool(QStringLiteral("tificc"),
            { QStringLiteral("-t1"), QStringLiteral("-b"), QStringLiteral("-i") + profile, in, out })
        != 0)
        return {};
    return readTiff(out);
}

QString tst_KitColour::writeProfile(const QByteArray& icc)
{
    // Shared across all calls, so the first call writes profile1.icc and the next profile2.icc. A
    // path already passed to a tool is never overwritten.
    static int serial = 0;
    const QString path = m_dir.filePath(QStringLiteral("profile%1.icc").arg(++serial));
    return writeFile(path, icc) ? path : QString();
}

void tst_KitColour::profileToSrgb_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("container");
    // Two spaces by four containers give eight rows; the space column is 0 for Display P3 and 1
    // for Adobe RGB.
    for (int s = 0; s < 2; ++s)
        for (const char* c : { "tif", "png", "jpg", "webp" })
            QTest::addRow("%s %s", s == 0 ? kP3.name : kAdobe.name, c) << s << QString::fromLatin1(c);
}

void tst_KitColour::profileToSrgb()
{
    QFETCH(int, space);
    QFETCH(QString, container);
    // The same steps run for every container: write the tagged file, fix the pixels it really
    // holds, convert those with tificc, then compare the kit's load.
    const QByteArray icc = makeProfile(space == 0 ? kP3 : kAdobe);
    const QImage source = patches();
    const QString path = m_dir.filePath(QStringLiteral("tagged.") + container);
    QImage stored = source; // the pixels as the file holds them
    if (container == QLatin1String("tif")) {
        QVERIFY(writeTiff(path, source, icc));
    } else if (container == QLatin1String("png")) {
        QVERIFY(saveWithProfile(source, path, "PNG", icc));
    } else if (container == QLatin1String("jpg")) {
        QVERIFY(saveWithProfile(source, path, "JPEG", icc));
        // Read without the kit, so stored becomes the JPEG's decoded values, and those are what
        // tificc converts.
        QImageReader raw(path); // lossy: compare against the pixels it really holds
        stored = raw.read().convertToFormat(QImage::Format_RGB32);
    } else {
        if (QStandardPaths::findExecutable(QStringLiteral("webpmux")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("cwebp")).isEmpty())
            QSKIP("cwebp/webpmux (Debian package webp) are not installed");
        // cwebp makes a lossless file, so stored stays equal to source. webpmux then adds the
        // profile as the file's ICC chunk.
        const QString png = m_dir.filePath(QStringLiteral("plain.png"));
        const QString plain = m_dir.filePath(QStringLiteral("plain.webp"));
        const QString profile = m_dir.filePath(QStringLiteral("tag.icc"));
        QVERIFY(source.save(png));
        QFile f(profile);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(icc) == icc.size());
        f.close();
        QCOMPARE(
            runTool(QStringLiteral("cwebp"),
                { QStringLiteral("-quiet"), QStringLiteral("-lossless"), png, QStringLiteral("-o"), plain }),
            0);
        QCOMPARE(runTool(QStringLiteral("webpmux"),
                     { QStringLiteral("-set"), QStringLiteral("icc"), profile, plain, QStringLiteral("-o"),
                         path }),
            0);
    }
    // The reference starts from stored, not source, so JPEG loss is not counted against the kit.
    const QImage expected = independent(stored, icc);
    QVERIFY(!expected.isNull());
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    const DeltaE d = deltaE00(m_kit.toQImage(h), expected);
    m_kit.IKFreeMemory(h);
    qInfo("%s in %s: ΔE00 max %.2f, mean %.2f against tificc", space == 0 ? kP3.name : kAdobe.name,
        qPrintable(container), d.max, d.mean);
    QVERIFY2(d.max <= 2.0, qPrintable(QStringLiteral("ΔE00 max %1").arg(d.max)));
    // The same pixels taken as sRGB are visibly off (ΔE00 3.5 for P3, 6.4 for Adobe RGB on these
    // patches; the out-of-gamut primaries clip to the same sRGB primaries and differ least).
    const DeltaE unconverted = deltaE00(stored, expected);
    qInfo("  without its profile: ΔE00 max %.2f, mean %.2f", unconverted.max, unconverted.mean);
    QVERIFY2(
        unconverted.max > 3.0, qPrintable(QStringLiteral("unconverted ΔE00 max %1").arg(unconverted.max)));
}

void tst_KitColour::nclxToSrgb()
{
    // Display P3 stated as nclx primaries 12 with the sRGB transfer (13).
    const QString path = m_dir.filePath(QStringLiteral("nclx.heic"));
    // Skips rather than fails when this libheif build cannot encode HEVC.
    if (!writeHeifNclx(path, patches(), 12))
        QSKIP("no HEVC encoder in this libheif");
    // The reference is made from the decoded pixels, because HEVC coding changes them even at
    // quality 100.
    const QImage stored = heifPixels(path);
    QVERIFY(!stored.isNull());
    const QImage expected = independent(stored, makeProfile(kP3));
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    const DeltaE d = deltaE00(m_kit.toQImage(h), expected);
    m_kit.IKFreeMemory(h);
    qInfo("Display P3 as nclx in HEIC: ΔE00 max %.2f, mean %.2f against tificc", d.max, d.mean);
    QVERIFY2(d.max <= 2.0, qPrintable(QStringLiteral("ΔE00 max %1").arg(d.max)));
    // As in profileToSrgb, the unconverted pixels must be more than 3 away so that the comparison
    // can fail.
    QVERIFY(deltaE00(stored, expected).max > 3.0);
    // nclx that means sRGB makes no profile, so nothing is converted.
    NclxColour srgb;
    // Primaries 1 with transfer 13 is sRGB, for which iccFromNclx must return no bytes.
    srgb.primaries = 1;
    srgb.transfer = 13;
    QVERIFY(iccFromNclx(srgb).isEmpty());
}

void tst_KitColour::unprofiledStaysAsItIs()
{
    // No profile: taken as sRGB, the pixels come through unchanged.
    const QString path = m_dir.filePath(QStringLiteral("plain.tif"));
    // An empty byte array makes writeTiff embed no profile tag.
    QVERIFY(writeTiff(path, patches(), {}));
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    // Exact comparison: not one level of change is allowed.
    QCOMPARE(m_kit.toQImage(h).convertToFormat(QImage::Format_RGB32), patches());
    m_kit.IKFreeMemory(h);
}

void tst_KitColour::profileOfUnknownSpaceIsIgnored()
{
    // A profile whose colour space is no known signature (found by fuzzing): the pixels stay
    // as they are, and the signature is never held in lcms2's enum (undefined behaviour).
    QByteArray icc = makeProfile(kP3);
    // Overwrites the four-byte colour-space signature at offset 16 of the ICC header and leaves
    // the rest of the profile as lcms2 wrote it.
    icc.replace(16, 4, QByteArray("\xAE\xB4\x00\x17", 4));
    const QString path = m_dir.filePath(QStringLiteral("oddspace.tif"));
    QVERIFY(writeTiff(path, patches(), icc));
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    // The load must succeed, and the pixels must come through unchanged, exactly as for an
    // untagged file.
    QCOMPARE(m_kit.toQImage(h).convertToFormat(QImage::Format_RGB32), patches());
    m_kit.IKFreeMemory(h);
}

void tst_KitColour::profileThatCannotBeApplied_data()
{
    // An RGB device link reads as an RGB profile, but lcms2 cannot follow it with sRGB: the
    // photo's colours would silently be the device's, so the file fails and says why. Bytes
    // that are no profile at all are what every viewer ignores: taken as sRGB, as before.
    QTest::addColumn<QByteArray>("icc");
    QTest::addColumn<QString>("reason"); // empty: loads, pixels as stored
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = { linear, linear, linear };
    // Identity curves, so only the profile's device-link class, not its curves, makes it unusable
    // against sRGB.
    cmsHPROFILE link = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
    cmsFreeToneCurve(linear);
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(link, nullptr, &n);
    QByteArray bytes(qsizetype(n), '\0');
    cmsSaveProfileToMem(link, bytes.data(), &n);
    cmsCloseProfile(link);
    // The kit's last error must contain this text for the row to pass.
    QTest::newRow("RGB device link") << bytes << u"から sRGB への変換を lcms2 が作れません"_qs;
    // 224 bytes of text (28 × 8) with no ICC header; the load must succeed and leave the pixels
    // unchanged.
    QTest::newRow("not a profile") << QByteArray("this is not a colour profile").repeated(8) << QString();
}

void tst_KitColour::profileThatCannotBeApplied()
{
    QFETCH(QByteArray, icc);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("unusable.tif"));
    QVERIFY(writeTiff(path, patches(), icc));
    QString error;
    const ImageHandle h = m_kit.loadPicture(path, {}, qRgb(255, 255, 255));
    // The error is read straight after the load, before another kit call can replace it.
    error = m_kit.IKLastError();
    if (reason.isEmpty()) {
        QVERIFY(h);
        QCOMPARE(m_kit.toQImage(h).convertToFormat(QImage::Format_RGB32), patches());
        m_kit.IKFreeMemory(h);
    } else {
        // A failed load is a zero handle, so there is nothing to free.
        QCOMPARE(h, ImageHandle(0));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
}

void tst_KitColour::cmykJpegThroughItsProfile()
{
    // A CMYK JPEG carrying a SWOP profile of 187 KB (an APP2 chain of three segments), made by
    // ImageMagick; the reference is lcms2's jpgicc with the same intent (perceptual: the
    // profile has a perceptual table), written at quality 100.
    const QString gs = QStringLiteral("/usr/share/color/icc/ghostscript/");
    // All four are needed: convert makes the CMYK file, jpgicc the reference, and the two
    // Ghostscript profiles drive the conversion.
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("jpgicc")).isEmpty()
        || !QFile::exists(gs + "default_cmyk.icc") || !QFile::exists(gs + "srgb.icc"))
        QSKIP("ImageMagick, jpgicc or Ghostscript's ICC profiles are not installed");
    const QString rgb = m_dir.filePath(QStringLiteral("cmyk_src.png"));
    const QString cmyk = m_dir.filePath(QStringLiteral("cmyk.jpg"));
    const QString ref = m_dir.filePath(QStringLiteral("cmyk_ref.jpg"));
    // Scaled to 64 × 16 with the same four-column patches, which also gives the reduced load below
    // room to shrink.
    QVERIFY(patches().scaled(64, 16).save(rgb));
    // ImageMagick converts from sRGB to CMYK through the two profiles and embeds the CMYK one in
    // the JPEG.
    QCOMPARE(runTool(QStringLiteral("convert"),
                 { rgb, "-profile", gs + "srgb.icc", "-profile", gs + "default_cmyk.icc", "-quality", "95",
                     cmyk }),
        0);
    // -t0 selects perceptual intent and -q100 the reference's JPEG quality.
    QCOMPARE(runTool(QStringLiteral("jpgicc"), { "-t0", "-q100", cmyk, ref }), 0);
    const QImage expected = QImage(ref).convertToFormat(QImage::Format_RGB32);
    const ImageHandle h = m_kit.loadPicture(cmyk);
    QVERIFY(h);
    const DeltaE d = deltaE00(m_kit.toQImage(h), expected);
    qInfo("CMYK JPEG with SWOP profile: ΔE00 max %.2f, mean %.2f against jpgicc", d.max, d.mean);
    QVERIFY2(d.max <= 2.0, qPrintable(QStringLiteral("ΔE00 max %1").arg(d.max)));
    // The plain formula (the path without ModernSources) is visibly off.
    const ImageHandle plain = m_kit.IKJpegFileLoad(cmyk);
    QVERIFY(plain);
    const DeltaE off = deltaE00(m_kit.toQImage(plain), expected);
    qInfo("  by the plain formula: ΔE00 max %.2f, mean %.2f", off.max, off.mean);
    QVERIFY(off.max > 3.0);
    m_kit.IKFreeMemory(h);
    m_kit.IKFreeMemory(plain);
    // Reduced while decoding (the batch's way), the CMYK samples are filtered before the
    // profile converts them: each patch of four columns becomes three, the same colours as the
    // converted picture reduced with the same filter.
    LoadHint hint;
    // 64 × 16 to 48 × 12 is a factor of 3/4 each way, hence four patch columns become three.
    hint.minWidth = 48;
    hint.minHeight = 12;
    hint.reduceToMinSize = true;
    const ImageHandle reduced = m_kit.loadPicture(cmyk, hint);
    QVERIFY(reduced);
    const QImage small = m_kit.toQImage(reduced);
    m_kit.IKFreeMemory(reduced);
    QCOMPARE(small.size(), QSize(48, 12));
    // The converted reference is reduced with the test's Lanczos filter, so both sides go through
    // the same kernel.
    const DeltaE r = deltaE00(small, lanczosref::reduce(expected, 48, 12));
    qInfo("  reduced while decoding: ΔE00 max %.2f, mean %.2f", r.max, r.mean);
    // Where two patches meet, the filter's lobes act on the CMYK samples before the profile's
    // curves do, so the edge columns differ a little more than the patches' insides.
    QVERIFY2(r.max <= 4.0 && r.mean <= 1.0,
        qPrintable(QStringLiteral("ΔE00 max %1 mean %2").arg(r.max).arg(r.mean)));
}

// Defines main without a GUI application object and runs every private slot of tst_KitColour,
// including those defined below.
QTEST_GUILESS_MAIN(tst_KitColour)
void tst_KitColour::shaperAsLcms2_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<bool>("tabulated");
    // The tabulated row exists only for Display P3, because the rebuilt profile below always takes
    // kP3's primaries.
    QTest::newRow("Display P3, parametric curve") << 0 << false;
    QTest::newRow("Adobe RGB, gamma") << 1 << false;
    QTest::newRow("Display P3, curve as a table") << 0 << true;
}

void tst_KitColour::shaperAsLcms2()
{
    QFETCH(int, space);
    QFETCH(bool, tabulated);
    // The quick matrix/shaper path against lcms2's own 8-bit transform of the same profile,
    // over a lattice of the whole cube (every 5th code per channel, and every grey).
    QByteArray icc = makeProfile(space == 0 ? kP3 : kAdobe);
    // Reopens the serialised bytes, so the shaper sees the profile as a file would carry it.
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (tabulated) {
        // Curves stored as 4096-entry tables rather than a formula.
        cmsToneCurve* table[3];
        for (int c = 0; c < 3; ++c) {
            // cmsReadTag returns curves owned by the profile, so they are sampled into tables
            // before that profile is closed.
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile,
                c == 0       ? cmsSigRedTRCTag
                    : c == 1 ? cmsSigGreenTRCTag
                             : cmsSigBlueTRCTag));
            std::vector<float> v(4096);
            for (int i = 0; i < 4096; ++i)
                v[size_t(i)] = cmsEvalToneCurveFloat(curve, float(i) / 4095.0f);
            table[c] = cmsBuildTabulatedToneCurveFloat(nullptr, 4096, v.data());
        }
        cmsCIExyY d65 { 0.3127, 0.3290, 1 };
        cmsCloseProfile(profile);
        // Same D65 white and P3 primaries as before; only the curves are now tables.
        profile = cmsCreateRGBProfile(&d65, &kP3.primaries, table);
        for (cmsToneCurve* t : table)
            cmsFreeToneCurve(t);
    }
    QVERIFY(profile);
    const std::unique_ptr<ShaperTransform> shaper = ShaperTransform::fromProfile(profile);
    QVERIFY(shaper);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // BGRA_8 matches Format_RGB32 on a little-endian machine, where each pixel's bytes are B, G,
    // R, A. NOCACHE stops lcms2 from reusing the previous pixel's result.
    cmsHTRANSFORM lcms = cmsCreateTransform(profile, TYPE_BGRA_8, srgb, TYPE_BGRA_8,
        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
    QVERIFY(lcms);

    // 52 steps per channel, with r × 5 running from 0 to 255 (51 × 5 = 255). r picks the row, and
    // g, b pick column g × 52 + b; for example, (2, 3, 4) sits at row 2, column 160, colour (10,
    // 15, 20). The extra row 52 holds greys x % 256 over 2704 columns, so each level appears 10 or
    // 11 times.
    QImage source(52 * 52, 52 + 1, QImage::Format_RGB32);
    for (int r = 0; r < 52; ++r)
        for (int g = 0; g < 52; ++g)
            for (int b = 0; b < 52; ++b)
                source.setPixel(
                    g * 52 + b, r, qRgb(std::min(255, r * 5), std::min(255, g * 5), std::min(255, b * 5)));
    for (int x = 0; x < source.width(); ++x)
        source.setPixel(x, 52, qRgb(x % 256, x % 256, x % 256));
    QImage expected = source, quick = source, portable = source;
    for (int y = 0; y < expected.height(); ++y)
        cmsDoTransform(lcms, expected.scanLine(y), expected.scanLine(y), cmsUInt32Number(expected.width()));
    shaper->apply(quick);
    // The second argument selects the other code path; the two results must be identical byte for
    // byte.
    shaper->apply(portable, true);
    cmsDeleteTransform(lcms);
    cmsCloseProfile(srgb);
    cmsCloseProfile(profile);

    QCOMPARE(quick, portable); // the AVX2 path (where this processor has it) and the loop agree
    // worst is the largest channel difference anywhere, and off counts the pixels that differ at
    // all; only worst is asserted.
    int worst = 0, off = 0;
    for (int y = 0; y < quick.height(); ++y)
        for (int x = 0; x < quick.width(); ++x) {
            const QRgb p = quick.pixel(x, y), q = expected.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
            worst = std::max(worst, d);
            off += d > 0;
        }
    qInfo("%s: %d of %d colours differ from lcms2, by at most %d", QTest::currentDataTag(), off,
        int(quick.width() * quick.height()), worst);
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
}

void tst_KitColour::greyProfileToSrgb_data()
{
    QTest::addColumn<double>("gamma");
    QTest::addColumn<QString>("container");
    // Two gammas by three containers give six rows.
    for (const double g : { 1.8, 1.0 })
        for (const char* c : { "tif", "png", "jpg" })
            QTest::addRow("grey gamma %.1f, %s", g, c) << g << QString::fromLatin1(c);
}

void tst_KitColour::greyProfileToSrgb()
{
    QFETCH(double, gamma);
    QFETCH(QString, container);
    // Every grey level tagged with a grey profile (libtiff writes the TIFF, exiftool puts the
    // profile into the PNG and the JPEG), against tificc's rendering of the same levels.
    const QByteArray icc = greyProfile(gamma);
    // The separate profile file is needed only by exiftool; the TIFF embeds the bytes directly.
    const QString profile = writeProfile(icc);
    const QImage ramp = greyRamp();
    const QString path = m_dir.filePath(QStringLiteral("grey.") + container);
    QImage stored = ramp;
    if (container == QLatin1String("tif")) {
        // The ramp's 16-byte rows need no padding for 4-byte alignment, so constBits holds the 256
        // levels contiguously.
        QVERIFY(writeRawTiff(path, 16, 16, 1, PHOTOMETRIC_MINISBLACK,
            std::vector<uint8_t>(ramp.constBits(), ramp.constBits() + 256), icc));
    } else {
        if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
            QSKIP("exiftool is not installed");
        // Saved untagged first, then exiftool adds the profile in place.
        QVERIFY(ramp.save(path, container == QLatin1String("png") ? "PNG" : "JPEG", 100));
        QCOMPARE(runTool(QStringLiteral("exiftool"),
                     { "-q", "-overwrite_original", "-ICC_Profile<=" + profile, path }),
            0);
        if (container == QLatin1String("jpg"))
            stored = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    }
    // Confirms the copy below can read one byte per pixel.
    QCOMPARE(stored.format(), QImage::Format_Grayscale8);
    std::vector<uint8_t> levels;
    for (int y = 0; y < 16; ++y)
        levels.insert(levels.end(), stored.constScanLine(y), stored.constScanLine(y) + 16);
    const QString in = m_dir.filePath(QStringLiteral("grey_in.tif")),
                  out = m_dir.filePath(QStringLiteral("grey_out.tif"));
    // The reference input is always a TIFF with the same profile, whatever container is under
    // test.
    QVERIFY(writeRawTiff(in, 16, 16, 1, PHOTOMETRIC_MINISBLACK, levels, icc));
    QFile::remove(out);
    // Without -i, tificc uses the profile embedded in the file.
    QCOMPARE(runTool(QStringLiteral("tificc"), { QStringLiteral("-t1"), QStringLiteral("-b"), in, out }), 0);
    const QImage expected = readTiff(out).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), QSize(16, 16));
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    // Compared in 8-bit levels rather than ΔE, with at most one level of difference allowed; the
    // untouched figure is only logged.
    const int off = largestDifference(m_kit.toQImage(h), expected);
    m_kit.IKFreeMemory(h);
    qInfo("grey gamma %.1f in %s: %d levels from tificc (untouched: %d)", gamma, qPrintable(container), off,
        largestDifference(stored.convertToFormat(QImage::Format_RGB32), expected));
    QVERIFY2(off <= 1, qPrintable(QString::number(off)));
}

void tst_KitColour::cmykTiffThroughItsProfile()
{
    // CMYK samples made from the patches by lcms2 with Ghostscript's default CMYK profile (SWOP
    // press), written raw with the profile; the reference is tificc's rendering of that file
    // (perceptual, as the kit uses for a profile with its own perceptual table).
    const QString gs = QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    QFile f(gs);
    if (!f.open(QIODevice::ReadOnly))
        QSKIP("Ghostscript's ICC profiles are not installed");
    // The same bytes are used both to make the samples and to embed in the file.
    const QByteArray icc = f.readAll();
    const QImage source = patches();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    // BGRA_8 reads the Format_RGB32 pixels on a little-endian machine and passes over the fourth
    // byte. Each output pixel is four CMYK bytes.
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_BGRA_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    QVERIFY(t);
    // 64 × 4 pixels × 4 samples = 1024 bytes, packed without padding as writeRawTiff expects.
    std::vector<uint8_t> samples(size_t(source.width()) * source.height() * 4);
    for (int y = 0; y < source.height(); ++y)
        cmsDoTransform(t, source.constScanLine(y), samples.data() + size_t(y) * source.width() * 4,
            cmsUInt32Number(source.width()));
    cmsDeleteTransform(t);
    cmsCloseProfile(cmyk);
    cmsCloseProfile(srgb);
    const QString path = m_dir.filePath(QStringLiteral("cmyk.tif")),
                  ref = m_dir.filePath(QStringLiteral("cmyk_ref.tif"));
    QVERIFY(writeRawTiff(path, source.width(), source.height(), 4, PHOTOMETRIC_SEPARATED, samples, icc));
    // -t0 selects perceptual intent; tificc takes the profile from the file.
    QCOMPARE(runTool(QStringLiteral("tificc"), { QStringLiteral("-t0"), path, ref }), 0);
    const QImage expected = readTiff(ref).convertToFormat(QImage::Format_RGB32);
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    const DeltaE d = deltaE00(m_kit.toQImage(h), expected);
    qInfo("CMYK TIFF with SWOP profile: ΔE00 max %.2f, mean %.2f, %d levels against tificc", d.max, d.mean,
        largestDifference(m_kit.toQImage(h), expected));
    m_kit.IKFreeMemory(h);
    QVERIFY2(d.max <= 2.0, qPrintable(QStringLiteral("ΔE00 max %1").arg(d.max)));
}

void tst_KitColour::transparencyOverBackgroundAfterConversion_data()
{
    QTest::addColumn<QString>("container");
    for (const char* c : { "png", "tif", "webp" })
        QTest::newRow(c) << QString::fromLatin1(c);
}

void tst_KitColour::transparencyOverBackgroundAfterConversion()
{
    QFETCH(QString, container);
    // A Display P3 picture: the left half transparent, the right half the patches. The
    // background is an sRGB colour, so the transparent half is exactly it; the opaque half is
    // the patches as tificc converts them.
    const QByteArray icc = makeProfile(kP3);
    const QImage opaque = patches();
    // 128 × 4 pixels: columns 0–63 keep the fill, and columns 64–127 hold the patches.
    QImage picture(opaque.width() * 2, opaque.height(), QImage::Format_ARGB32);
    // Qt::transparent is zero alpha over black, so the transparent half still carries colour
    // values.
    picture.fill(Qt::transparent);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            picture.setPixel(opaque.width() + x, y, opaque.pixel(x, y));
    const QString path = m_dir.filePath(QStringLiteral("clear.") + container);
    if (container == QLatin1String("png")) {
        QVERIFY(saveWithProfile(picture, path, "PNG", icc));
    } else if (container == QLatin1String("tif")) {
        // Format_ARGB32 is not premultiplied, so the straight samples match the unassociated-alpha
        // tag that writeRawTiff sets.
        std::vector<uint8_t> rgba;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                rgba.insert(rgba.end(),
                    { uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(qAlpha(p)) });
            }
        QVERIFY(writeRawTiff(path, picture.width(), picture.height(), 4, PHOTOMETRIC_RGB, rgba, icc));
    } else {
        if (QStandardPaths::findExecutable(QStringLiteral("webpmux")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("cwebp")).isEmpty())
            QSKIP("cwebp/webpmux (Debian package webp) are not installed");
        const QString png = m_dir.filePath(QStringLiteral("clear_plain.png")),
                      plain = m_dir.filePath(QStringLiteral("clear_plain.webp"));
        QVERIFY(picture.save(png));
        // -exact keeps the RGB values under fully transparent pixels instead of letting cwebp
        // change them.
        QCOMPARE(runTool(QStringLiteral("cwebp"), { "-quiet", "-lossless", "-exact", png, "-o", plain }), 0);
        QCOMPARE(
            runTool(QStringLiteral("webpmux"), { "-set", "icc", writeProfile(icc), plain, "-o", path }), 0);
    }
    // Passed to the load as the background; the left half must equal it within one level, so it is
    // not treated as a P3 colour.
    const QRgb background = qRgb(40, 90, 200);
    const ImageHandle h = m_kit.loadPicture(path, {}, background);
    QVERIFY(h);
    const QImage ours = m_kit.toQImage(h);
    m_kit.IKFreeMemory(h);
    const QImage expected = independent(opaque, icc);
    QVERIFY(!expected.isNull());
    QImage plainBackground(opaque.size(), QImage::Format_RGB32);
    plainBackground.fill(background);
    // The left half is compared with a plain fill of the background, the right half with tificc's
    // conversion of the patches alone.
    const int onBackground
        = largestDifference(ours.copy(0, 0, opaque.width(), opaque.height()), plainBackground);
    const DeltaE onPicture
        = deltaE00(ours.copy(opaque.width(), 0, opaque.width(), opaque.height()), expected);
    qInfo("%s: background off by %d levels, picture ΔE00 max %.2f", qPrintable(container), onBackground,
        onPicture.max);
    QVERIFY2(onBackground <= 1, qPrintable(QString::number(onBackground)));
    QVERIFY2(onPicture.max <= 2.0, qPrintable(QString::number(onPicture.max)));
}

void tst_KitColour::adobeRgbByExifRule_data()
{
    QTest::addColumn<QString>("colourSpace");
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("adobe");
    // EXIF ColorSpace 65535 is the uncalibrated value and 1 is sRGB; only uncalibrated together
    // with index R03 should give Adobe RGB.
    QTest::newRow("uncalibrated, R03: Adobe RGB") << "65535"
                                                  << "R03" << true;
    QTest::newRow("uncalibrated, R98: as sRGB") << "65535"
                                                << "R98" << false;
    QTest::newRow("sRGB, R03: as sRGB") << "1"
                                        << "R03" << false;
}

void tst_KitColour::adobeRgbByExifRule()
{
    QFETCH(QString, colourSpace);
    QFETCH(QString, index);
    QFETCH(bool, adobe);
    // A camera JPEG in its Adobe RGB mode carries no profile, only DCF's EXIF rule; exiftool
    // writes the two tags into a JPEG without a profile.
    if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        QSKIP("exiftool is not installed");
    const QString path = m_dir.filePath(QStringLiteral("camera.jpg"));
    QVERIFY(patches().save(path, "JPEG", 100));
    // -n writes the values as numbers. The first tag goes into the EXIF IFD, the second into the
    // interoperability IFD.
    QCOMPARE(runTool(QStringLiteral("exiftool"),
                 { "-q", "-overwrite_original", "-n", "-ExifIFD:ColorSpace=" + colourSpace,
                     "-InteropIFD:InteropIndex=" + index, path }),
        0);
    // The reference starts from the decoded JPEG, so only the colour handling is compared.
    const QImage stored = QImage(path).convertToFormat(QImage::Format_RGB32);
    // Where the rule does not apply, the kit must leave the pixels as decoded.
    const QImage expected = adobe ? independent(stored, makeProfile(kAdobe)) : stored;
    QVERIFY(!expected.isNull());
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    const DeltaE d = deltaE00(m_kit.toQImage(h), expected);
    m_kit.IKFreeMemory(h);
    QVERIFY2(d.max <= 2.0, qPrintable(QStringLiteral("ΔE00 max %1").arg(d.max)));
}

void tst_KitColour::hdrToSdr_data()
{
    // Patches of 10-bit code values in a BT.2020 HEIC with the PQ (16) or HLG (18) transfer,
    // and the sRGB values worked by hand from BT.2100 and BT.2390:
    // PQ 594 = 202.9 cd/m², reference white, so 255; 520 = 100.2 cd/m², 0.4937 of white in
    // linear light, sRGB 186.5; 365 = 19.95 cd/m², 0.0983, sRGB 88.3. BT.2020 green at 520
    // in sRGB: its second matrix column (BT.2087: -0.5876, 1.1329, -0.1006) clipped, 197.2.
    // With a 998.9 cd/m² highlight (769) the EETF's knee falls to 92 cd/m²: white rolls off to
    // 170 cd/m² (229.0), 100 cd/m² to 185.9, the highlight itself to white.
    // HLG on the 1000 cd/m² display (system gamma 1.2): 767 (75 %) = 202.8 cd/m², 255;
    // 512 = 50.8 cd/m², 137.0; 256 = 9.63 cd/m², 61.5; with 1023 (1000 cd/m²) present, white
    // rolls off to 229.0 as in PQ.
    QTest::addColumn<int>("transfer");
    QTest::addColumn<QList<int>>("codes"); // R, G, B of each patch
    QTest::addColumn<QList<int>>("expected"); // R, G, B in sRGB
    // Each group of three codes is one patch's R, G and B, so twelve codes make four patches; the
    // last patch is pure green at 520.
    QTest::newRow("PQ, nothing above white")
        << 16 << QList<int> { 594, 594, 594, 520, 520, 520, 365, 365, 365, 0, 520, 0 }
        << QList<int> { 255, 255, 255, 186, 186, 186, 88, 88, 88, 0, 197, 0 };
    // The third patch is now the 769 highlight. White rolls off to 229, while the 520 patch stays
    // within a level of 186 (185.9).
    QTest::newRow("PQ, a 1000 cd/m² highlight")
        << 16 << QList<int> { 594, 594, 594, 520, 520, 520, 769, 769, 769 }
        << QList<int> { 229, 229, 229, 186, 186, 186, 255, 255, 255 };
    QTest::newRow("HLG, nothing above white")
        << 18 << QList<int> { 767, 767, 767, 512, 512, 512, 256, 256, 256 }
        << QList<int> { 255, 255, 255, 137, 137, 137, 62, 62, 62 };
    QTest::newRow("HLG, a 1000 cd/m² highlight")
        << 18 << QList<int> { 767, 767, 767, 512, 512, 512, 1023, 1023, 1023 }
        << QList<int> { 229, 229, 229, 137, 137, 137, 255, 255, 255 };
}

void tst_KitColour::hdrToSdr()
{
    QFETCH(int, transfer);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, expected);
    // Each patch is a 16 × 16 square placed side by side; for example, twelve codes give four
    // patches and a 64 × 16 picture.
    const int patches = int(codes.size() / 3), side = 16;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc);
    if (!enc) {
        heif_context_free(ctx);
        QSKIP("no HEVC encoder in this libheif");
    }
    heif_encoder_set_lossy_quality(enc, 100);
    heif_encoder_set_parameter_string(enc, "chroma", "444");
    heif_image* img = nullptr;
    // Planar 4:4:4 RGB, with each channel given its own 10-bit plane below.
    heif_image_create(patches * side, side, heif_colorspace_RGB, heif_chroma_444, &img);
    const heif_channel channels[3] = { heif_channel_R, heif_channel_G, heif_channel_B };
    for (int c = 0; c < 3; ++c) {
        heif_image_add_plane(img, channels[c], patches * side, side, 10);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(img, channels[c], &stride);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < patches * side; ++x)
                reinterpret_cast<uint16_t*>(plane + size_t(y) * size_t(stride))[x]
                    = uint16_t(codes[(x / side) * 3 + c]);
    }
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    // Primaries 9 and matrix 9 for BT.2020, the transfer taken from the row (16 PQ or 18 HLG), and
    // full range.
    heif_nclx_color_profile_set_color_primaries(nclx, 9);
    heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(transfer));
    heif_nclx_color_profile_set_matrix_coefficients(nclx, 9);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(img, nclx);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->output_nclx_profile = nclx;
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
    const QString path = m_dir.filePath(QStringLiteral("hdr.heic"));
    const bool written = heif_context_encode_image(ctx, img, enc, options, nullptr).code == heif_error_Ok
        && heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    heif_image_release(img);
    heif_encoder_release(enc);
    heif_context_free(ctx);
    // Checked only after cleanup, so a failed encode does not leave libheif objects behind.
    QVERIFY(written);

    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    const QImage ours = m_kit.toQImage(h);
    m_kit.IKFreeMemory(h);
    for (int i = 0; i < patches; ++i) {
        // Samples each patch's centre, away from its edges; for example, patch 2 is read at (40,
        // 8).
        const QRgb p = ours.pixel(i * side + side / 2, side / 2);
        const int got[3] = { qRed(p), qGreen(p), qBlue(p) };
        // Each channel must be within one level of the hand-worked value.
        for (int c = 0; c < 3; ++c)
            QVERIFY2(std::abs(got[c] - expected[i * 3 + c]) <= 1,
                qPrintable(QStringLiteral("patch %1: (%2, %3, %4), expected (%5, %6, %7)")
                               .arg(i)
                               .arg(got[0])
                               .arg(got[1])
                               .arg(got[2])
                               .arg(expected[i * 3])
                               .arg(expected[i * 3 + 1])
                               .arg(expected[i * 3 + 2])));
    }
}

#include "tst_KitColour.moc"
