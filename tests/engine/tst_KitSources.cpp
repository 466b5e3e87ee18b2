// The sources beyond JPEG and BMP through the kit (loadPicture): PNG, TIFF, WebP, HEIC and
// AVIF made here with their own libraries, read by content, flattened, rounded, turned upright,
// shrunk on load, refused when too large, failed cleanly when damaged.
#include "engine/kit/HeifGridDecoder.h"
#include "engine/kit/ImageKit.h"
#include "engine/kit/LanczosReducer.h"
#include "testutil/RunProgram.h"

#include <QImageReader>
#include <QPainter>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>
#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{

// Builds a fixture path from the photos folder named by MIVORA_FIXTURES and the file name.
QString photo(const char* name)
{
    return QStringLiteral(MIVORA_FIXTURES "/photos/") + QLatin1String(name);
}

// A little-endian TIFF structure as EXIF holds it: IFD0 with Orientation and DateTime.
QByteArray exifTiff(int orientation, const char* date = "2012:06:16 09:05:41")
{
    // "II" marks little-endian order, the '*' byte is TIFF's magic number 42, and the 32-bit 8 is
    // the offset of IFD0, right after this 8-byte header.
    QByteArray b("II*\0\x08\0\0\0", 8);
    // u16 and u32 append little-endian integers to b, matching the "II" order.
    auto u16 = [&b](int v) { b.append(char(v & 255)).append(char((v >> 8) & 255)); };
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 255));
    };
    // IFD0 has 2 entries of 12 bytes each: tag, type, count, then a value or an offset.
    u16(2);
    // Orientation, type 3 (SHORT), count 1: the value fits in the entry's 4-byte field, so it is
    // stored inline and followed by a zero 16-bit half.
    u16(0x0112);
    u16(3);
    u32(1);
    u16(orientation);
    u16(0);
    // DateTime, type 2 (ASCII), count 20: 19 characters plus the ending zero are too long for the
    // entry, so its field holds an offset instead.
    u16(0x0132);
    u16(2);
    u32(20);
    // Offsets count from the header start: 8 bytes of header, 2 for the entry count, 2 × 12 for
    // the entries and 4 for the next-IFD link give 38, where the date begins.
    u32(8 + 2 + 2 * 12 + 4);
    // A next-IFD offset of 0 ends the chain after IFD0.
    u32(0);
    // Exactly 19 characters are copied, then the zero, so the date must have that length.
    b.append(date, 19).append('\0');
    return b;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, which callers meet as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when every byte was written; the QFile closes when the function returns.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Inserts a chunk right after IHDR of a PNG.
QByteArray withPngChunk(const QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const quint32 n = quint32(data.size());
    // PNG chunk lengths are big-endian 32-bit values, so the high byte goes first.
    chunk.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    chunk.append(type, 4).append(data);
    // The CRC covers the 4 type bytes and the data, not the length, so it starts 4 bytes into the
    // chunk and spans 4 + n bytes; the inner crc32 call yields zlib's starting value.
    const uLong crc
        = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(4 + n));
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    QByteArray out = png;
    // IHDR's 25 bytes are 4 of length, 4 of type, 13 of data and 4 of CRC, so offset 33 is the
    // first byte after IHDR.
    out.insert(33, chunk); // signature 8 + IHDR 25
    return out;
}

// An asymmetric picture: four quadrant colours, so a turn or a mirror shows.
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Red, green, blue and yellow fill the top-left, top-right, bottom-left and bottom-right
    // quarters; the index adds 2 for the bottom half and 1 for the right half, so in a 40 × 20
    // picture pixel (25, 5) takes index 1, green.
    const QRgb c[4] = { qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(40, 50, 210), qRgb(230, 220, 20) };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, c[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
    return img;
}

// A picture codecs cannot squeeze to a few bytes, so a cut lands inside the pixel data.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A fixed seed makes every run produce the same noise; the shifts 13, 17 and 5 step a 32-bit
    // xorshift generator.
    quint32 x = 2463534242u;
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < w; ++c) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Setting the top byte keeps every pixel opaque, as RGB32 expects 0xFF there.
            img.setPixel(c, y, x | 0xFF000000u);
        }
    return img;
}

using testutil::runTool;

double meanDifference(const QImage& a, const QImage& b)
{
    // A size mismatch gives 999, far above every tolerance used here, so the check fails instead
    // of reading out of range.
    if (a.size() != b.size())
        return 999;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    // The result is the mean absolute difference per channel over the whole picture, from 0 to
    // 255.
    return sum / (3.0 * x.width() * x.height());
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A QBuffer over the QByteArray lets Qt's PNG writer encode into memory; the array stays empty
    // if saving fails.
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray webpBytes(const QImage& image, bool lossless = true)
{
    // On a little-endian machine ARGB32 lays out each pixel as blue, green, red and alpha bytes,
    // the order WebPEncodeBGRA reads.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    uint8_t* out = nullptr;
    const size_t n = lossless
        ? WebPEncodeLosslessBGRA(
            argb.constBits(), argb.width(), argb.height(), int(argb.bytesPerLine()), &out)
        : WebPEncodeBGRA(argb.constBits(), argb.width(), argb.height(), int(argb.bytesPerLine()), 90, &out);
    // The encoded bytes are copied into a QByteArray before WebPFree releases libwebp's buffer; a
    // failed encode returns a size of 0 and gives an empty array.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(n));
    WebPFree(out);
    return bytes;
}

// RGB TIFF of 8 or 16 bits a sample (16-bit values are v * 257 + extra16), optional alpha,
// orientation tag and ICC profile.
bool writeTiff(const QString& path, const QImage& image, int bits = 8, int orientation = 1, int extra16 = 0,
    const QByteArray& icc = {})
{
    // encodeName gives the path in the platform's file-name encoding for libtiff.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    const int w = image.width(), h = image.height();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    // All rows go into one strip, the layout decodersStayWithinTheLimit names "tiff in one strip".
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    if (!icc.isEmpty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    std::vector<uint16_t> row16(size_t(w) * 3);
    std::vector<uint8_t> row8(size_t(w) * 3);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            const int c[3] = { qRed(p), qGreen(p), qBlue(p) };
            for (int k = 0; k < 3; ++k) {
                row8[size_t(x) * 3 + k] = uint8_t(c[k]);
                // Multiplying by 257 maps 8-bit 255 to 65535; extra16 is then added and the sum
                // clamped, so 100 with extra16 129 becomes 25829.
                row16[size_t(x) * 3 + k] = uint16_t(std::min(65535, c[k] * 257 + extra16));
            }
        }
        // TIFFWriteScanline returns 1 on success; the loop stops at the first failure, and
        // TIFFClose still runs.
        ok = TIFFWriteScanline(t, bits == 16 ? static_cast<void*>(row16.data()) : row8.data(), uint32_t(y))
            == 1;
    }
    TIFFClose(t);
    return ok;
}

// HEIC (HEVC) or AVIF (AV1) of the picture as stored, with irot/imir for `orientation` and an
// Exif item holding exifOrientation (0: none); x265 chroma layout `chroma` ("420", "444"...) when given.
bool writeHeif(const QString& path, const QImage& stored, bool avif, int orientation, int exifOrientation,
    const char* chroma = nullptr)
{
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    // When the libheif build has no encoder for the format, ok is false, the encoding block is
    // skipped and the function returns false after freeing the context.
    bool ok
        = heif_context_get_encoder_for_format(ctx, avif ? heif_compression_AV1 : heif_compression_HEVC, &enc)
              .code
        == heif_error_Ok;
    heif_image* img = nullptr;
    if (ok) {
        heif_encoder_set_lossy_quality(enc, 92);
        if (chroma)
            heif_encoder_set_parameter_string(enc, "chroma", chroma);
        const int w = stored.width(), h = stored.height();
        // The picture goes in as 8-bit interleaved RGB; a row may be longer than 3 × width bytes,
        // so rows are addressed with the returned stride.
        heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
        heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb p = stored.pixel(x, y);
                uint8_t* q = plane + size_t(y) * size_t(stride) + 3 * size_t(x);
                q[0] = uint8_t(qRed(p));
                q[1] = uint8_t(qGreen(p));
                q[2] = uint8_t(qBlue(p));
            }
        heif_encoding_options* options = heif_encoding_options_alloc();
        // The orientation is handed to libheif as an encoding option rather than applied to the
        // pixels, which stay as given.
        options->image_orientation = heif_orientation(orientation);
        heif_image_handle* handle = nullptr;
        ok = heif_context_encode_image(ctx, img, enc, options, &handle).code == heif_error_Ok;
        heif_encoding_options_free(options);
        // The Exif item is added only for a positive exifOrientation and always carries exifTiff's
        // default date, which the tests check.
        if (ok && exifOrientation > 0) {
            const QByteArray exif = exifTiff(exifOrientation);
            ok = heif_context_add_exif_metadata(ctx, handle, exif.constData(), int(exif.size())).code
                == heif_error_Ok;
        }
        // The handle is released before writing, and the file is written only if every step so far
        // succeeded; every object is freed on every path.
        if (handle)
            heif_image_handle_release(handle);
        ok = ok && heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (img)
        heif_image_release(img);
    if (enc)
        heif_encoder_release(enc);
    heif_context_free(ctx);
    return ok;
}

// The file as libheif itself turns it into RGB.
QImage libheifRgb(const QString& path)
{
    // libheif decodes the primary image to interleaved RGB with its own conversion, giving the
    // exact reference for the kit's planar path; any failed step leaves the QImage null.
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* img = nullptr;
    QImage out;
    if (heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
            == heif_error_Ok) {
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
        const int w = heif_image_get_width(img, heif_channel_interleaved);
        const int h = heif_image_get_height(img, heif_channel_interleaved);
        out = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* q = plane + size_t(y) * size_t(stride) + 3 * size_t(x);
                out.setPixel(x, y, qRgb(q[0], q[1], q[2]));
            }
    }
    if (img)
        heif_image_release(img);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(ctx);
    return out;
}

// Pixels whose channels differ by more than `by`.
int pixelsOffBy(const QImage& a, const QImage& b, int by)
{
    // Different sizes count as every pixel off plus one, so any comparison expecting 0 fails.
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int off = 0;
    for (int r = 0; r < a.height(); ++r)
        for (int c = 0; c < a.width(); ++c) {
            const QRgb p = a.pixel(c, r), q = b.pixel(c, r);
            // A pixel counts once when its largest channel difference exceeds `by`; the comparison
            // adds 0 or 1.
            off += std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)) })
                > by;
        }
    return off;
}

QImage storedPixels(const QString& jpeg)
{
    // setAutoTransform(false) keeps the JPEG's pixels as stored, ignoring its EXIF orientation, so
    // the HEIC tests can store them unturned and apply the turn separately.
    QImageReader r(jpeg);
    r.setAutoTransform(false);
    return r.read().convertToFormat(QImage::Format_RGB32);
}

// An animated WebP whose first (and only) frame, `frame`, lies at (x, y) on a canvasW x canvasH
// canvas: the container written by hand around a lossless still's VP8L chunk, as a forged
// header would be.
QByteArray animatedWebp(int canvasW, int canvasH, const QImage& frame, int x, int y)
{
    const QByteArray still = webpBytes(frame);
    // A lossless still's file begins with "RIFF", a 4-byte size and "WEBP", 12 bytes in all; what
    // follows is its VP8L chunk, which becomes the frame's data.
    const QByteArray vp8l = still.mid(12); // after "RIFF" size "WEBP"
    auto u24 = [](QByteArray& b, int v) {
        b.append(char(v & 255)).append(char((v >> 8) & 255)).append(char((v >> 16) & 255));
    };
    auto u32 = [](QByteArray& b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 255));
    };
    QByteArray body("WEBP");
    body.append("VP8X");
    // VP8X's 10-byte payload is a flags byte, three reserved bytes, then canvas width and height
    // less one as 24-bit little-endian values, so 2000 is written as 1999.
    u32(body, 10);
    body.append(char(0x12)).append(3, '\0'); // animation and alpha
    u24(body, canvasW - 1);
    u24(body, canvasH - 1);
    body.append("ANIM");
    // ANIM's 6 bytes are a 4-byte background colour and a 2-byte loop count.
    u32(body, 6);
    u32(body, 0); // background colour
    body.append(2, '\0'); // loop forever
    QByteArray anmf;
    // ANMF stores the frame offset halved, so offsets must be even: (100, 100) is written as 50
    // and 50; then the frame size less one, a 24-bit duration of 100 and a flags byte of 0.
    u24(anmf, x / 2);
    u24(anmf, y / 2);
    u24(anmf, frame.width() - 1);
    u24(anmf, frame.height() - 1);
    u24(anmf, 100);
    anmf.append('\0');
    anmf.append(vp8l);
    body.append("ANMF");
    u32(body, quint32(anmf.size()));
    body.append(anmf);
    // Chunks are padded to an even length, while the size field keeps the unpadded length.
    if (anmf.size() % 2)
        body.append('\0');
    QByteArray riff("RIFF");
    // The RIFF size counts everything after the size field, starting with "WEBP".
    u32(riff, quint32(body.size()));
    return riff + body;
}

// A PNG with `chunk` just before IEND.
QByteArray withPngChunkAtEnd(const QByteArray& png, const char* type, const QByteArray& data)
{
    // withPngChunk puts the chunk at offset 33 with 8 bytes of length and type before the data and
    // 4 of CRC after it, so mid(33, size + 12) lifts the whole chunk out.
    const QByteArray moved = withPngChunk(png, type, data).mid(33, data.size() + 12);
    QByteArray out = png;
    // A PNG ends with the 12-byte IEND chunk, so inserting at size - 12 puts the chunk after the
    // pixel data and just before IEND.
    out.insert(out.size() - 12, moved);
    return out;
}

// Growth of the peak resident memory (MB) of a child process that runs `work`, or -1 where
// it cannot be measured (Linux's /proc only).
int childPeakGrowthMb(const std::function<void()>& work)
{
#ifdef Q_OS_LINUX
    // field reads the number of kB after a label such as "VmRSS:" in the process's status file, or
    // gives -1 when the file or the line is missing.
    const auto field = [](const char* name) -> long {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLong();
        return -1;
    };
    // fork gives the work a process of its own, so its peak is not mixed with the test runner's
    // earlier allocations and nothing it allocates outlives it.
    const pid_t child = fork();
    if (child == 0) {
        // Freed memory the parent left resident would be reused unseen: give it back, and
        // let every large block be a fresh mapping.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        malloc_trim(0);
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) // the peak back to now
            _exit(255);
        reset.close();
        // before is the resident size right after the reset, and VmHWM below is the highest
        // resident size reached since then.
        const long before = field("VmRSS:");
        work();
        const long peak = field("VmHWM:");
        // The exit status carries the growth in MB (kB / 1024), clamped to 0 to 254 to fit the
        // 8-bit status, with 255 kept for a failed reading; before 50000 kB and peak 70480 kB give
        // 20.
        _exit(before < 0 || peak < 0 ? 255 : int(std::min(254L, std::max(0L, (peak - before) / 1024))));
    }
    int status = 0;
    // The parent gives -1 when fork or the wait failed, when the child did not exit normally, or
    // when it reported 255.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
#else
    Q_UNUSED(work);
    return -1;
#endif
}

} // namespace

// m_dir and m_kit are shared by every test function: made files stay in m_dir until the test case
// ends, and m_kit keeps its default decode limit, so tests that need a lower limit make their own
// ImageKit.
class tst_KitSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyKindByContent_data();
    void everyKindByContent();
    void unknownContentFails();
    void alphaOverBackground_data();
    void alphaOverBackground();
    void sixteenBitRounds_data();
    void sixteenBitRounds();
    void exifOrientationAndDate_data();
    void exifOrientationAndDate();
    void heifOrientationFromIrotOnly_data();
    void heifOrientationFromIrotOnly();
    void shrinkOnLoad_data();
    void shrinkOnLoad();
    void heifPlanesAsLibheifConverts_data();
    void heifPlanesAsLibheifConverts();
    void refusedAboveTheLimit_data();
    void refusedAboveTheLimit();
    void forgedHeaderRefusedBeforeAllocating();
    void truncatedFails_data();
    void truncatedFails();
    void animatedWebpFirstFrame();
    void heifPanoramaPastSixteenThousand_data();
    void heifPanoramaPastSixteenThousand();
    void heifGridTiles_data();
    void heifGridTiles();
    void heifGridOnlyNeededTiles_data();
    void heifGridOnlyNeededTiles();
    void heifGridRefused_data();
    void heifGridRefused();
    void heifDeclaredSizesCountedFirst_data();
    void heifDeclaredSizesCountedFirst();
    void pngLimitCountsWhatIsHeld_data();
    void pngLimitCountsWhatIsHeld();
    void pngExifAfterThePixels();
    void pngGammaWithoutProfile_data();
    void pngGammaWithoutProfile();
    void decodersStayWithinTheLimit_data();
    void decodersStayWithinTheLimit();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QString make(const QString& kind, const QImage& image);
    QString makeGrid(const QImage& image, QSize tile, QStringList options, int dropTiles = 0);
    QTemporaryDir m_dir;
    ImageKit m_kit;
};

void tst_KitSources::initTestCase()
{
    // Every later file is written into m_dir, so a folder that could not be made stops the test
    // case at once.
    QVERIFY(m_dir.isValid());
}

QString tst_KitSources::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    // Gives an empty string when the bytes could not all be written.
    return writeAll(path, bytes) ? path : QString();
}

// A file of the kind holding the picture, named with the kind as its extension.
QString tst_KitSources::make(const QString& kind, const QImage& image)
{
    // The static serial gives each made file a new name across all tests, so no made file replaces
    // another.
    static int serial = 0;
    const QString path = m_dir.filePath(QStringLiteral("made%1.%2").arg(++serial).arg(kind));
    if (kind == QLatin1String("png"))
        return writeAll(path, pngBytes(image)) ? path : QString();
    if (kind == QLatin1String("webp"))
        return writeAll(path, webpBytes(image)) ? path : QString();
    if (kind == QLatin1String("tif"))
        return writeTiff(path, image) ? path : QString();
    // HEIC and AVIF files are written upright, with no Exif item.
    if (kind == QLatin1String("heic") || kind == QLatin1String("avif"))
        return writeHeif(path, image, kind == QLatin1String("avif"), 1, 0) ? path : QString();
    // Baseline JPEG, progressive JPEG and BMP go through the kit's own writers, on a handle
    // adopted from the picture and freed right after.
    if (kind == QLatin1String("jpg") || kind == QLatin1String("pjpg") || kind == QLatin1String("bmp")) {
        const ImageHandle h = m_kit.adopt(image.convertToFormat(QImage::Format_RGB32));
        const bool ok = kind == QLatin1String("bmp")
            ? m_kit.IKBmpFileSave(path, h)
            : m_kit.IKJpegFileSave(path, h, kind == QLatin1String("pjpg"), 90, 0);
        m_kit.IKFreeMemory(h);
        return ok ? path : QString();
    }
    return QString();
}

// A HEIC whose primary image is a grid of `tile`-sized HEVC tiles holding the picture (as
// phones write them), joined by tests/testutil/make_heic_grid.py; empty when it cannot be made.
QString tst_KitSources::makeGrid(const QImage& image, QSize tile, QStringList options, int dropTiles)
{
    static int serial = 0;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QString();
    // cols and rows round up, so a picture that is not a whole number of tiles gets partial edge
    // tiles: 250 × 170 in 64 × 64 tiles gives 4 × 3.
    const int cols = (image.width() + tile.width() - 1) / tile.width();
    const int rows = (image.height() + tile.height() - 1) / tile.height();
    const QString out = m_dir.filePath(QStringLiteral("grid%1.heic").arg(++serial));
    // The script is given the output path, the grid shape, the picture size and the extra options,
    // then one HEVC tile file per cell in row order.
    QStringList args { QStringLiteral(MIVORA_FIXTURES "/../testutil/make_heic_grid.py"), out };
    args << QStringLiteral("--cols") << QString::number(cols) << QStringLiteral("--rows")
         << QString::number(rows) << QStringLiteral("--width") << QString::number(image.width())
         << QStringLiteral("--height") << QString::number(image.height()) << options;
    // dropTiles leaves the last cells without a tile file, which heifGridRefused uses to make a
    // grid that lacks one.
    for (int i = 0; i < rows * cols - dropTiles; ++i) {
        // Edge tiles reach past the picture, filled with its last column and row.
        QImage t(tile, QImage::Format_RGB32);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                t.setPixel(x, y,
                    image.pixel(std::min(image.width() - 1, (i % cols) * tile.width() + x),
                        std::min(image.height() - 1, (i / cols) * tile.height() + y)));
        const QString path = m_dir.filePath(QStringLiteral("tile%1_%2.heic").arg(serial).arg(i));
        if (!writeHeif(path, t, false, 1, 0))
            return QString();
        args << path;
    }
    // Any failure, from python3 missing to a tile that cannot be encoded, gives an empty path,
    // which the callers turn into a skip.
    return runTool(python, args) == 0 ? out : QString();
}

void tst_KitSources::everyKindByContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("nameAs");
    QTest::addColumn<double>("tolerance"); // mean difference per channel (lossy codecs)
    // Lossless kinds must match exactly; HEIC and AVIF are lossy and may differ by a mean of up to
    // 4.
    QTest::newRow("png") << "png"
                         << "png" << 0.0;
    QTest::newRow("tiff") << "tif"
                          << "tiff" << 0.0;
    QTest::newRow("webp lossless") << "webp"
                                   << "webp" << 0.0;
    QTest::newRow("heic") << "heic"
                          << "heic" << 4.0;
    QTest::newRow("avif") << "avif"
                          << "avif" << 4.0;
    // A name that lies: read as what the bytes are.
    QTest::newRow("png named .heic") << "png"
                                     << "heic" << 0.0;
    QTest::newRow("heic named .jpg") << "heic"
                                     << "jpg" << 4.0;
    QTest::newRow("webp named .png") << "webp"
                                     << "png" << 0.0;
}

void tst_KitSources::everyKindByContent()
{
    QFETCH(QString, kind);
    QFETCH(QString, nameAs);
    QFETCH(double, tolerance);
    const QImage picture = quadrants(96, 64);
    const QString made = make(kind, picture);
    QVERIFY2(!made.isEmpty(), "cannot make the source file");
    // The made file is copied under a name with the nameAs extension, so rows whose extension
    // disagrees with the bytes check that loadPicture goes by content.
    const QString path = write(QStringLiteral("as.") + nameAs, readAll(made));
    QString error;
    // White is passed as the background; the quadrants are opaque, so it never shows.
    const ImageHandle h = m_kit.loadPicture(path, {}, qRgb(255, 255, 255));
    error = m_kit.IKLastError();
    QVERIFY2(h != 0, qPrintable(error));
    ImageInfo info;
    QVERIFY(m_kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(96, 64));
    // Every kind comes back as 24-bit RGB, whatever its source depth or alpha.
    QCOMPARE(info.bitsPerPixel, 24);
    QVERIFY2(meanDifference(m_kit.toQImage(h), picture) <= tolerance,
        qPrintable(QString::number(meanDifference(m_kit.toQImage(h), picture))));
    QVERIFY(m_kit.IKFreeMemory(h));
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_KitSources::unknownContentFails()
{
    // The four contents are plain text, an empty file, a 16-byte RIFF WEBP start with a chunk
    // header and no data, and a cut-off ftyp box naming heic; each must fail with a message.
    for (const QByteArray& bytes : { QByteArray("not a picture at all, just text"), QByteArray(),
             QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16),
             QByteArray("\0\0\0\x18"
                        "ftypheic\0\0\0\0",
                 16) }) {
        QString error;
        // Every content is written under the same bad.webp name, each write replacing the previous
        // file.
        QCOMPARE(m_kit.loadPicture(write(QStringLiteral("bad.webp"), bytes)), 0u);
        error = m_kit.IKLastError();
        QVERIFY(!error.isEmpty());
    }
    QString error;
    // A path with no file must give 0 too, and no handle may stay live after any of the failures.
    QCOMPARE(m_kit.loadPicture(m_dir.filePath(QStringLiteral("missing.png"))), 0u);
    error = m_kit.IKLastError();
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_KitSources::alphaOverBackground_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("png") << "png";
    QTest::newRow("webp") << "webp";
}

void tst_KitSources::alphaOverBackground()
{
    QFETCH(QString, kind);
    // Opaque red, half-transparent red, fully transparent, over a blue background.
    QImage picture(3, 1, QImage::Format_ARGB32);
    // Format_ARGB32 is not premultiplied, so red 255 at alpha 128 is stored as given.
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(255, 0, 0, 128));
    picture.setPixel(2, 0, qRgba(255, 0, 0, 0));
    const QString path = make(kind, picture);
    const ImageHandle h = m_kit.loadPicture(path, {}, qRgb(0, 0, 200));
    QVERIFY(h);
    const QImage out = m_kit.toQImage(h);
    QCOMPARE(out.pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    // (255 * 128 + 0 * 127 + 127) / 255 = 128; (200 * 127 + 127) / 255 = 100
    QCOMPARE(out.pixel(1, 0) & 0xFFFFFF, qRgb(128, 0, 100) & 0xFFFFFF);
    // A fully transparent pixel shows only the background, whatever its colour channels hold.
    QCOMPARE(out.pixel(2, 0) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::sixteenBitRounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("png") << "png";
    QTest::newRow("tiff") << "tif";
}

void tst_KitSources::sixteenBitRounds()
{
    QFETCH(QString, kind);
    // 100 * 257 + 129 = 25829 is 100.502 in 8-bit terms: rounding gives 101, cutting gives 100.
    const quint16 v = 100 * 257 + 129;
    QString path = m_dir.filePath(QStringLiteral("deep.") + kind);
    if (kind == QLatin1String("png")) {
        QImage deep(2, 2, QImage::Format_RGBX64);
        deep.fill(QColor::fromRgba64(v, v, v));
        QVERIFY(deep.save(path, "PNG"));
        // Byte 24 of a PNG is IHDR's bit depth, after 8 bytes of signature, 4 of length, 4 of
        // type, 4 of width and 4 of height; 16 confirms the file really holds 16-bit samples.
        QVERIFY2(readAll(path).mid(24, 1) == QByteArray(1, 16), "Qt did not write a 16-bit PNG");
    } else {
        QImage grey(2, 2, QImage::Format_RGB32);
        grey.fill(qRgb(100, 100, 100));
        // writeTiff turns grey 100 into 100 × 257 + 129 = 25829 per sample.
        QVERIFY(writeTiff(path, grey, 16, 1, 129));
    }
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    // Only the red of one pixel is checked; every pixel and channel holds the same value.
    QCOMPARE(qRed(m_kit.toQImage(h).pixel(1, 1)), 101);
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::exifOrientationAndDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("orientation");
    // Orientations 1, 3, 6 and 8 cover upright, the half turn and both quarter turns, each for a
    // PNG eXIf chunk, a TIFF tag and a WebP EXIF chunk.
    for (int o : { 1, 3, 6, 8 }) {
        QTest::addRow("png eXIf %d", o) << "png" << o;
        QTest::addRow("tiff tag %d", o) << "tif" << o;
        QTest::addRow("webp EXIF %d", o) << "webp" << o;
    }
}

void tst_KitSources::exifOrientationAndDate()
{
    QFETCH(QString, kind);
    QFETCH(int, orientation);
    const QImage stored = quadrants(40, 20);
    QString path = m_dir.filePath(QStringLiteral("o%1.%2").arg(orientation).arg(kind));
    if (kind == QLatin1String("png")) {
        // The eXIf chunk goes right after IHDR, before the pixel data; pngExifAfterThePixels
        // covers one that comes after it.
        QVERIFY(writeAll(path, withPngChunk(pngBytes(stored), "eXIf", exifTiff(orientation))));
    } else if (kind == QLatin1String("tif")) {
        QVERIFY(writeTiff(path, stored, 8, orientation));
    } else {
        const QString plain = write(QStringLiteral("plain.webp"), webpBytes(stored));
        const QString exif = write(QStringLiteral("exif.bin"), exifTiff(orientation));
        if (QStandardPaths::findExecutable(QStringLiteral("webpmux")).isEmpty())
            QSKIP("webpmux (Debian package webp) is not installed");
        QCOMPARE(
            runTool(QStringLiteral("webpmux"),
                { QStringLiteral("-set"), QStringLiteral("exif"), exif, plain, QStringLiteral("-o"), path }),
            0);
    }
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    // Orientations 5 to 8 turn a quarter and swap width and height: the stored 40 × 20 becomes 20
    // × 40.
    const bool swap = orientation >= 5;
    ImageInfo info;
    QVERIFY(m_kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), swap ? QSize(20, 40) : QSize(40, 20));
    // The same turn the JPEG path gives.
    QTransform turn;
    // QTransform::rotate(90) turns clockwise on screen, since y grows downward; orientation 6 is a
    // quarter turn clockwise, 8 three quarters and 3 a half.
    const QImage expected = orientation == 3 ? stored.transformed(turn.rotate(180))
        : orientation == 6                   ? stored.transformed(turn.rotate(90))
        : orientation == 8                   ? stored.transformed(turn.rotate(270))
                                             : stored;
    // Lossless sources and exact quarter turns leave no room for difference, so the mean must be
    // 0.
    QCOMPARE(meanDifference(m_kit.toQImage(h), expected), 0.0);
    ExifInfo exif;
    if (kind != QLatin1String("tif")) { // a TIFF keeps its date in IFD0 DateTime, written by no one here
        QVERIFY(m_kit.IKImageExifInfo(h, exif));
        QCOMPARE(exif.dateTime, QStringLiteral("2012:06:16 09:05:41"));
    }
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::heifOrientationFromIrotOnly_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("irot");
    // Each orientation gives two rows: irot and imir set together with the Exif item, and the Exif
    // item alone with the encoder told 1.
    for (int o = 1; o <= 8; ++o) {
        QTest::addRow("landscape_%d irot+exif", o) << o << true;
        QTest::addRow("landscape_%d exif only", o) << o << false;
    }
}

void tst_KitSources::heifOrientationFromIrotOnly()
{
    QFETCH(int, orientation);
    QFETCH(bool, irot);
    const QString jpeg = photo(qPrintable(QStringLiteral("landscape_%1.jpg").arg(orientation)));
    // The row is skipped when the landscape fixtures are absent.
    if (!QFile::exists(jpeg))
        QSKIP("landscape fixtures not found");
    // The HEIC holds the JPEG's stored pixels. With irot/imir they are turned as the JPEG's EXIF
    // turns them; the Exif item says the same orientation and must not turn them again.
    // Without irot, the Exif item alone must not turn them at all.
    // A third of the size keeps sixteen HEVC encodes quick; turns and a 3 x 3 average commute.
    const QImage full = storedPixels(jpeg);
    const QImage stored = full.scaled(full.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = m_dir.filePath(QStringLiteral("l%1%2.heic").arg(orientation).arg(irot ? "r" : "e"));
    // In the irot rows the encoder gets the orientation and the Exif item repeats it; in the
    // Exif-only rows the encoder gets 1 and only the item states the orientation.
    QVERIFY(writeHeif(path, stored, false, irot ? orientation : 1, orientation));
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    // With irot the expected picture is the kit's JPEG load, which applies the EXIF turn; without
    // it, the stored pixels unturned, adopted as a handle so both sides pass through toQImage.
    const ImageHandle upright = irot ? m_kit.IKJpegFileLoad(jpeg) : m_kit.adopt(full);
    QVERIFY(upright);
    const QImage expected = m_kit.toQImage(upright);
    // For 600 × 450 pixels the comparison runs at 200 × 150, or 150 × 200 where the turn swaps the
    // sides.
    const double d = meanDifference(m_kit.toQImage(h),
        expected.scaled(expected.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(d < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(d)));
    ExifInfo exif;
    QVERIFY(m_kit.IKImageExifInfo(h, exif));
    // The date comes from exifTiff's default, carried by the Exif item in both kinds of row.
    QCOMPARE(exif.dateTime, QStringLiteral("2012:06:16 09:05:41"));
    m_kit.IKFreeMemory(h);
    m_kit.IKFreeMemory(upright);
}

void tst_KitSources::shrinkOnLoad_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("png") << "png";
    QTest::newRow("tiff") << "tif";
    QTest::newRow("webp") << "webp";
    QTest::newRow("heic") << "heic";
}

void tst_KitSources::shrinkOnLoad()
{
    QFETCH(QString, kind);
    // Asked to reduce to 40 x 30, the kit holds 40 x 30 pixels and reports the full size.
    const QImage picture = quadrants(400, 300);
    const QString path = make(kind, picture);
    QVERIFY(!path.isEmpty());
    LoadHint hint;
    hint.minWidth = 40;
    hint.minHeight = 30;
    // With reduceToMinSize the kit must hold exactly the hint's size, not just a size of at least
    // the hint.
    hint.reduceToMinSize = true;
    const ImageHandle h = m_kit.loadPicture(path, hint);
    QVERIFY(h);
    ImageInfo info;
    QVERIFY(m_kit.IKGetImageType(h, info));
    // info.photo keeps the source's 400 × 300 though only a tenth of each side is held.
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(400, 300));
    const QImage held = m_kit.toQImage(h);
    QCOMPARE(held.size(), QSize(40, 30));
    // The reference is Qt's smooth scale to the same size, so a mean of up to 6 is allowed for
    // every kind, lossless or not.
    const double d
        = meanDifference(held, picture.scaled(40, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(d < 6.0, qPrintable(QString::number(d)));
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::heifPlanesAsLibheifConverts_data()
{
    QTest::addColumn<QString>("chroma");
    QTest::newRow("4:2:0 (phones, heif-enc)") << "420";
    QTest::newRow("4:2:2") << "422";
    QTest::newRow("4:4:4") << "444";
}

void tst_KitSources::heifPlanesAsLibheifConverts()
{
    QFETCH(QString, chroma);
    // The kit takes libheif's planar RGB and lays the planes out itself: the pixels must be
    // libheif's interleaved ones exactly. An odd size checks the last chroma column and row.
    QImage picture = quadrants(97, 63);
    // Row 31, the first row of the bottom half, gets a gradient across all 97 columns, so
    // subsampled chroma sees changing colours; x * 255 / 96 runs from 0 at x = 0 to 255 at x = 96.
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 31, qRgb(x * 255 / 96, 255 - x * 255 / 96, (x * 7) % 256));
    const QString path = m_dir.filePath(QStringLiteral("chroma%1.heic").arg(chroma));
    // The chroma string becomes the encoder's "chroma" parameter, so the file holds 4:2:0, 4:2:2
    // or 4:4:4 planes.
    QVERIFY(writeHeif(path, picture, false, 1, 0, qPrintable(chroma)));
    const QImage reference = libheifRgb(path);
    QCOMPARE(reference.size(), picture.size());
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    const QImage ours = m_kit.toQImage(h);
    m_kit.IKFreeMemory(h);
    // Not a single pixel may differ at all: the kit must reproduce libheif's own conversion
    // exactly.
    QCOMPARE(pixelsOffBy(ours, reference, 0), 0);
}

void tst_KitSources::refusedAboveTheLimit_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* k : { "png", "tif", "webp", "heic" })
        QTest::newRow(k) << k;
}

void tst_KitSources::refusedAboveTheLimit()
{
    QFETCH(QString, kind);
    // 600 x 600 at 4 bytes is 1.4 MB: refused under a 1 MiB limit, read under the default.
    const QString path = make(kind, quadrants(600, 600));
    QVERIFY(!path.isEmpty());
    ImageKit small;
    // 1 << 20 is 1,048,576 bytes, under the 1,440,000 that 600 × 600 × 4 needs.
    small.setDecodeLimit(1 << 20);
    QString error;
    QCOMPARE(small.loadPicture(path), 0u);
    error = small.IKLastError();
    // The error must name the size problem, either with the kit's own size message or with the
    // word limit.
    QVERIFY2(error.contains(QStringLiteral("大きすぎます")) || error.contains(QLatin1String("limit")),
        qPrintable(error));
    // The same file loads through m_kit with its default limit, so the refusal comes from the
    // limit alone.
    const ImageHandle h = m_kit.loadPicture(path);
    QVERIFY(h);
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::forgedHeaderRefusedBeforeAllocating()
{
    // Headers that claim 100000 x 100000 (40 GB of pixels) in files of a few bytes.
    QByteArray png = pngBytes(quadrants(4, 4));
    const QByteArray big("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8);
    // Bytes 16 to 23 hold IHDR's width and height, each a big-endian 32-bit value, after the
    // 8-byte signature and IHDR's length and type.
    png.replace(16, 8, big);
    // The CRC is recomputed over IHDR's type and 13 data bytes, bytes 12 to 28, and written
    // big-endian into bytes 29 to 32, so the chunk passes its checksum and only the size is at
    // fault.
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    png[29] = char(crc >> 24);
    png[30] = char(crc >> 16);
    png[31] = char(crc >> 8);
    png[32] = char(crc);
    QString error;
    QCOMPARE(m_kit.loadPicture(write(QStringLiteral("huge.png"), png)), 0u);
    error = m_kit.IKLastError();
    QVERIFY2(error.contains(QStringLiteral("大きすぎます")), qPrintable(error));

    const QString tif = m_dir.filePath(QStringLiteral("huge.tif"));
    QVERIFY(writeTiff(tif, quadrants(4, 4)));
    // r+ reopens the TIFF in place; the new width and height go into the directory while the strip
    // still holds 4 × 4 pixels.
    TIFF* t = TIFFOpen(QFile::encodeName(tif).constData(), "r+");
    QVERIFY(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 100000);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 100000);
    TIFFRewriteDirectory(t);
    TIFFClose(t);
    error.clear();
    QCOMPARE(m_kit.loadPicture(tif), 0u);
    error = m_kit.IKLastError();
    // For the TIFF only a non-empty error is required, not the size message.
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_KitSources::truncatedFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fixture"); // a photo of tests/fixtures, re-encoded; empty: noise
    for (const char* k : { "jpg", "pjpg", "bmp", "png", "tif", "webp", "heic", "avif" })
        QTest::newRow(k) << k << QString();
    // These rows re-encode a real photo fixture as JPEG, progressive JPEG, BMP, PNG and WebP, so a
    // cut also lands in the data of natural pictures, not only in noise.
    for (const char* k : { "jpg", "pjpg", "bmp", "png", "webp" })
        QTest::newRow(qPrintable(QStringLiteral("hopper as %1").arg(QLatin1String(k))))
            << k << "photos/hopper.jpg";
}

void tst_KitSources::truncatedFails()
{
    // One rule for every kind: a file that ends early is a failure with its cause, never a
    // picture with grey or missing rows.
    QFETCH(QString, kind);
    QFETCH(QString, fixture);
    const QImage picture
        = fixture.isEmpty() ? noise(200, 150) : QImage(QStringLiteral(MIVORA_FIXTURES "/") + fixture);
    QVERIFY(!picture.isNull());
    const QByteArray whole = readAll(make(kind, picture));
    QVERIFY(whole.size() > 100);
    // Five cut points from 30 to 97 per cent: a file of 10,000 bytes is cut to 3000, 5000, 7500,
    // 9000 and 9700 bytes.
    for (const double part : { 0.3, 0.5, 0.75, 0.9, 0.97 }) {
        // The progressive JPEG is named .jpg, as pjpg is only a kind name for make.
        const QString ext = kind == QLatin1String("pjpg") ? QStringLiteral("jpg") : kind;
        const QString path = write(QStringLiteral("cut.") + ext, whole.left(qsizetype(whole.size() * part)));
        QString error;
        const ImageHandle h = m_kit.loadPicture(path);
        error = m_kit.IKLastError();
        QVERIFY2(h == 0, qPrintable(QStringLiteral("a file cut at %1 was read").arg(part)));
        QVERIFY2(!error.isEmpty(), qPrintable(QStringLiteral("no cause at %1").arg(part)));
        // Only JPEG and BMP must give the kit's own truncation reason; the other kinds only need a
        // non-empty error.
        if (kind == QLatin1String("jpg") || kind == QLatin1String("pjpg") || kind == QLatin1String("bmp"))
            QVERIFY2(error.contains(QStringLiteral("途中で切れています")), qPrintable(error));
    }
    // The whole file still reads.
    const ImageHandle h = m_kit.loadPicture(write(QStringLiteral("whole.") + kind, whole));
    QVERIFY(h);
    m_kit.IKFreeMemory(h);
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_KitSources::animatedWebpFirstFrame()
{
    if (QStandardPaths::findExecutable(QStringLiteral("img2webp")).isEmpty())
        QSKIP("img2webp (Debian package webp) is not installed");
    QImage red(32, 24, QImage::Format_RGB32), blue(32, 24, QImage::Format_RGB32);
    red.fill(qRgb(250, 0, 0));
    blue.fill(qRgb(0, 0, 250));
    const QString a = m_dir.filePath(QStringLiteral("f1.png")), b = m_dir.filePath(QStringLiteral("f2.png"));
    QVERIFY(red.save(a) && blue.save(b));
    const QString anim = m_dir.filePath(QStringLiteral("anim.webp"));
    // img2webp makes a lossless animation of two frames, red then blue.
    QCOMPARE(runTool(QStringLiteral("img2webp"),
                 { QStringLiteral("-lossless"), a, b, QStringLiteral("-o"), anim }),
        0);
    const ImageHandle h = m_kit.loadPicture(anim);
    QVERIFY(h);
    // Pixel (5, 5) must be the first frame's red, not the blue of the second.
    QCOMPARE(m_kit.toQImage(h).pixel(5, 5) & 0xFFFFFF, qRgb(250, 0, 0) & 0xFFFFFF);
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::heifPanoramaPastSixteenThousand_data()
{
    QTest::addColumn<bool>("avif");
    QTest::addColumn<QSize>("size");
    // 16400 passes 16384 by 16, while 16400 × 16 is only 262,400 pixels.
    QTest::newRow("AVIF 16400 x 16") << true << QSize(16400, 16);
    QTest::newRow("AVIF 16 x 16400") << true << QSize(16, 16400);
    QTest::newRow("HEIC 16400 x 64") << false << QSize(16400, 64);
}

void tst_KitSources::heifPanoramaPastSixteenThousand()
{
    QFETCH(bool, avif);
    QFETCH(QSize, size);
    // Far under the pixel limit, past what a per-side limit of 16384 lets through.
    const QString path = m_dir.filePath(QStringLiteral("panorama.%1").arg(avif ? "avif" : "heic"));
    // A libheif that cannot encode so long a side skips the row instead of failing it.
    if (!writeHeif(path, quadrants(size.width(), size.height()), avif, 1, 0))
        QSKIP("this libheif cannot encode the panorama");
    QString error;
    const ImageHandle h = m_kit.loadPicture(path);
    error = m_kit.IKLastError();
    QVERIFY2(h, qPrintable(error));
    QCOMPARE(m_kit.toQImage(h).size(), size);
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::heifGridTiles_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("fit"); // the hint; empty: the whole picture
    QTest::addColumn<qint64>("limit"); // the kit's decode limit; 0: the default
    // 250 × 170 in 64 × 64 tiles is 4 × 3 = 12 tiles, the right column and bottom row reaching
    // past the picture.
    QTest::newRow("4 x 3 tiles, edge tiles past the picture")
        << QSize(250, 170) << QSize(64, 64) << QStringList() << QSize() << qint64(0);
    QTest::newRow("32-bit output size")
        << QSize(200, 100) << QSize(64, 64) << QStringList { "--flags32" } << QSize() << qint64(0);
    QTest::newRow("irot 90") << QSize(250, 170) << QSize(64, 64) << QStringList { "--irot", "1" } << QSize()
                             << qint64(0);
    QTest::newRow("irot 180") << QSize(250, 170) << QSize(64, 64) << QStringList { "--irot", "2" } << QSize()
                              << qint64(0);
    QTest::newRow("irot 270, reduced")
        << QSize(250, 170) << QSize(64, 64) << QStringList { "--irot", "3" } << QSize(60, 80) << qint64(0);
    // The grid's own colour description, none on the tiles: libheif converts each tile with
    // the tile's (none: its default), and so must the tiles decoded one by one.
    QTest::newRow("grid nclx BT.709 limited range")
        << QSize(200, 100) << QSize(64, 64) << QStringList { "--nclx", "1,13,1,0" } << QSize() << qint64(0);
    QTest::newRow("reduced") << QSize(256, 192) << QSize(64, 64) << QStringList() << QSize(64, 48)
                             << qint64(0);
    // 1200 x 300 is 1.4 MB at 4 bytes, past a 1 MiB limit: fitted to 120 x 30 it is never held.
    QTest::newRow("canvas past the limit, fitted small")
        << QSize(1200, 300) << QSize(128, 64) << QStringList() << QSize(120, 30) << qint64(1 << 20);
    // 16640 / 512 = 32.5, so 33 tile columns in one row; the fit of 1664 × 6 is a tenth of each
    // side, rounded for the height.
    QTest::newRow("panorama 16640 wide")
        << QSize(16640, 64) << QSize(512, 64) << QStringList() << QSize(1664, 6) << qint64(0);
}

void tst_KitSources::heifGridTiles()
{
    QFETCH(QSize, size);
    QFETCH(QSize, tile);
    QFETCH(QStringList, options);
    QFETCH(QSize, fit);
    QFETCH(qint64, limit);
    QImage picture = noise(size.width(), size.height());
    // Smooth enough that HEVC keeps it close, with the quadrants showing any turn.
    QPainter(&picture).drawImage(QRect(QPoint(), size), quadrants(8, 8));
    const QString path = makeGrid(picture, tile, options);
    if (path.isEmpty())
        QSKIP("python3 or this libheif's HEVC encoder is missing");
    // The reference: libheif's own decode of the whole grid.
    QImage reference;
    {
        heif_context* ctx = heif_context_alloc();
        heif_context_set_maximum_image_size_limit(ctx, 1 << 20);
        heif_image_handle* handle = nullptr;
        heif_image* img = nullptr;
        QVERIFY(heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code
            == heif_error_Ok);
        QVERIFY(heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok);
        // Asking for RGB in heif_chroma_444 gives separate planes, which heifPlanesToImage lays
        // out into a QImage of the handle's size.
        QVERIFY(heif_decode_image(handle, &img, heif_colorspace_RGB, heif_chroma_444, nullptr).code
            == heif_error_Ok);
        reference = heifPlanesToImage(
            img, heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        heif_image_release(img);
        heif_image_handle_release(handle);
        heif_context_free(ctx);
    }
    QVERIFY(!reference.isNull());
    ImageKit kit;
    if (limit)
        kit.setDecodeLimit(limit);
    LoadHint hint;
    if (fit.isValid()) {
        hint.minWidth = fit.width();
        hint.minHeight = fit.height();
        hint.reduceToMinSize = true;
        // When a fit is asked, the reference is libheif's whole decode reduced with
        // lanczosScaleDown, so the comparison isolates the tile path.
        reference = lanczosScaleDown(reference, fit.width(), fit.height());
    }
    // heifGridTilesDecoded counts tiles decoded through the tile path; its change across the load
    // counts this load's tiles.
    const long before = heifGridTilesDecoded;
    QString error;
    const ImageHandle h = kit.loadPicture(path, hint);
    error = kit.IKLastError();
    QVERIFY2(h, qPrintable(error));
    const QImage got = kit.toQImage(h);
    kit.IKFreeMemory(h);
    // Every tile, each once, through the tile path.
    const int tiles = ((size.width() + tile.width() - 1) / tile.width())
        * ((size.height() + tile.height() - 1) / tile.height());
    QCOMPARE(heifGridTilesDecoded - before, long(tiles));
    QCOMPARE(got.size(), reference.size());
    int worst = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb p = got.pixel(x, y), q = reference.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    // At any pixel a channel may differ from the reference by at most 2.
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
}

void tst_KitSources::heifGridOnlyNeededTiles_data()
{
    QTest::addColumn<QString>("irot");
    QTest::addColumn<QRect>("kept"); // upright, at the fitted size
    QTest::addColumn<int>("tiles"); // decoded of 8 x 4
    // 512 x 256 in tiles of 64, fitted to a quarter: a kept quarter reaches 16 source pixels
    // (the margin) into the next column of tiles.
    QTest::newRow("left quarter") << "0" << QRect(0, 0, 32, 64) << 12;
    QTest::newRow("right quarter") << "0" << QRect(96, 0, 32, 64) << 12;
    // Bottom half: tile rows 2 and 3, plus the margin into row 1, make 3 rows × 8 columns = 24
    // tiles.
    QTest::newRow("bottom half") << "0" << QRect(0, 32, 128, 32) << 24;
    QTest::newRow("irot 90, top quarter") << "1" << QRect(0, 0, 64, 32) << 12;
    QTest::newRow("irot 180, left quarter") << "2" << QRect(0, 0, 32, 64) << 12;
    QTest::newRow("irot 270, top quarter") << "3" << QRect(0, 0, 64, 32) << 12;
    // An empty kept rectangle keeps everything, so all 32 tiles are decoded.
    QTest::newRow("all kept") << "0" << QRect() << 32;
}

void tst_KitSources::heifGridOnlyNeededTiles()
{
    QFETCH(QString, irot);
    QFETCH(QRect, kept);
    QFETCH(int, tiles);
    QImage picture = noise(512, 256);
    QPainter(&picture).drawImage(QRect(0, 0, 512, 256), quadrants(8, 8));
    const QString path = makeGrid(picture, QSize(64, 64), { QStringLiteral("--irot"), irot });
    if (path.isEmpty())
        QSKIP("python3 or this libheif's HEVC encoder is missing");
    // irot 90 and 270 make the upright picture 256 × 512, so the fit becomes 64 × 128, still a
    // quarter of each side.
    const QSize fit = irot.toInt() % 2 ? QSize(64, 128) : QSize(128, 64);
    auto load = [&](bool crop, QImage& out) {
        LoadHint hint;
        hint.minWidth = fit.width();
        hint.minHeight = fit.height();
        hint.reduceToMinSize = true;
        if (crop)
            hint.keptFor = [kept](int, int) { return kept; };
        QString error;
        const long before = heifGridTilesDecoded;
        const ImageHandle h = m_kit.loadPicture(path, hint);
        error = m_kit.IKLastError();
        out = m_kit.toQImage(h);
        m_kit.IKFreeMemory(h);
        // The lambda returns -1 when the load fails, which no row expects.
        return h ? int(heifGridTilesDecoded - before) : -1;
    };
    QImage whole, part;
    QCOMPARE(load(false, whole), 32);
    QCOMPARE(load(true, part), tiles);
    QCOMPARE(part.size(), fit);
    // What is kept is what the whole decode gives.
    const QRect inside = kept.isEmpty() ? QRect(QPoint(), fit) : kept;
    QCOMPARE(part.copy(inside), whole.copy(inside));
}

void tst_KitSources::heifGridRefused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("dropTiles");
    QTest::addColumn<QString>("cause");
    // A missing tile accepts any non-empty error: an empty cause is contained in every string.
    QTest::newRow("a tile missing") << QStringList() << 1 << QString();
    // The grid data says 100000 x 100000 (40 GB) over four tiles of 64 x 64.
    QTest::newRow("declared 100000 x 100000") << QStringList { "--flags32", "--width", "100000", "--height",
        "100000" } << 0 << QStringLiteral("100000×100000");
}

void tst_KitSources::heifGridRefused()
{
    QFETCH(QStringList, options);
    QFETCH(int, dropTiles);
    QFETCH(QString, cause);
    const QString path = makeGrid(quadrants(128, 128), QSize(64, 64), options, dropTiles);
    if (path.isEmpty())
        QSKIP("python3 or this libheif's HEVC encoder is missing");
    QString error;
    const ImageHandle h = m_kit.loadPicture(path, {});
    error = m_kit.IKLastError();
    QCOMPARE(h, 0);
    // An error of only whitespace counts as no error.
    QVERIFY2(!error.trimmed().isEmpty() && error.contains(cause), qPrintable(error));
}

void tst_KitSources::heifDeclaredSizesCountedFirst_data()
{
    QTest::addColumn<int>("cut"); // bytes kept of the file; 0: all
    QTest::addColumn<QString>("cause"); // in the error; empty: any
    // The alpha of a 24 x 18 photo is a grid whose data declares 58112 x 55525 (3.2 GB): with
    // sides no longer limited one by one, only the declared size stops it before libheif
    // allocates the canvas.
    QTest::newRow("grid canvas past the budget") << 0 << QStringLiteral("58112×55525");
    // The same file cut at six lengths must fail every time with some message.
    for (int cut : { 40, 120, 200, 480, 2500, 2900 })
        QTest::addRow("cut to %d bytes", cut) << cut << QString();
}

void tst_KitSources::heifDeclaredSizesCountedFirst()
{
    QFETCH(int, cut);
    QFETCH(QString, cause);
    QFile in(QStringLiteral(
        MIVORA_FIXTURES "/../fuzz/regressions/fuzz_convert_heif/side-limit-3gb-allocation.heif"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    if (cut)
        bytes.truncate(cut);
    const QString path = write(QStringLiteral("declared.heic"), bytes);
    QString error;
    const ImageHandle h = m_kit.loadPicture(path, {});
    error = m_kit.IKLastError();
    QCOMPARE(h, 0);
    QVERIFY2(!error.trimmed().isEmpty() && error.contains(cause), qPrintable(error));
}

void tst_KitSources::pngLimitCountsWhatIsHeld_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("read");
    QTest::newRow("row by row: only the reduced picture is held") << false << true;
    QTest::newRow("interlaced: the whole picture is held") << true << false;
}

void tst_KitSources::pngLimitCountsWhatIsHeld()
{
    QFETCH(bool, interlaced);
    QFETCH(bool, read);
    // 600 x 600 (1.4 MB at 4 bytes) under a 1 MiB limit, asked for 60 x 60: a PNG read row by
    // row through the reducer holds 14 KB, as a JPEG reduced while decoding would.
    const QString png = m_dir.filePath(QStringLiteral("held.png"));
    // This non-interlaced file is the one the first row loads row by row.
    QVERIFY(quadrants(600, 600).save(png));
    QString path = png;
    if (interlaced) {
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            QSKIP("ImageMagick is not installed");
        path = m_dir.filePath(QStringLiteral("held_interlaced.png"));
        // convert rewrites the file with PNG interlacing, whose passes each cover the whole
        // picture, so the second row's load needs the whole picture held.
        QCOMPARE(runTool(QStringLiteral("convert"),
                     { png, QStringLiteral("-interlace"), QStringLiteral("PNG"), path }),
            0);
    }
    ImageKit small;
    small.setDecodeLimit(1 << 20);
    LoadHint hint;
    hint.minWidth = 60;
    hint.minHeight = 60;
    hint.reduceToMinSize = true;
    QString error;
    const ImageHandle h = small.loadPicture(path, hint);
    error = small.IKLastError();
    // A row with read true expects a handle; read false expects 0 together with the size message.
    QVERIFY2((h != 0) == read, qPrintable(error));
    if (h) {
        QCOMPARE(small.toQImage(h).size(), QSize(60, 60));
        small.IKFreeMemory(h);
    } else {
        QVERIFY2(error.contains(QStringLiteral("大きすぎます")), qPrintable(error));
    }
}

void tst_KitSources::pngExifAfterThePixels()
{
    // Stored 400 x 200 with orientation 6 after IDAT (as ImageMagick writes it): upright it is
    // 200 x 400, and asked for 50 x 100 upright the kit must hold exactly that, reduced once.
    const QImage stored = quadrants(400, 200);
    // The eXIf chunk is put just before IEND, so the orientation is known only after every row of
    // pixels has been read.
    const QString path
        = write(QStringLiteral("late_exif.png"), withPngChunkAtEnd(pngBytes(stored), "eXIf", exifTiff(6)));
    LoadHint hint;
    hint.minWidth = 50;
    hint.minHeight = 100;
    hint.reduceToMinSize = true;
    const ImageHandle h = m_kit.loadPicture(path, hint);
    QVERIFY(h);
    ImageInfo info;
    QVERIFY(m_kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(200, 400));
    // The held size equals the upright hint exactly, although the orientation came after the
    // pixels.
    QCOMPARE(QSize(info.held.width, info.held.height), QSize(50, 100));
    const QImage upright = stored.transformed(QTransform().rotate(90));
    const double d = meanDifference(
        m_kit.toQImage(h), upright.scaled(50, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(d < 6.0, qPrintable(QString::number(d)));
    m_kit.IKFreeMemory(h);
}

void tst_KitSources::pngGammaWithoutProfile_data()
{
    QTest::addColumn<int>("gama"); // the chunk's value: 100000 times the encoding exponent
    QTest::addColumn<bool>("srgbChunk");
    QTest::addColumn<double>("decoding"); // the exponent the levels are decoded with; 0: as sRGB
    // 55556 is 100000 / 1.8 rounded, and 45455 is 100000 / 2.2 rounded.
    QTest::newRow("gAMA 1/1.8") << 55556 << false << 1.8;
    QTest::newRow("gAMA 1.0 (linear)") << 100000 << false << 1.0;
    QTest::newRow("gAMA 1/2.2: how sRGB writers tag sRGB") << 45455 << false << 0.0;
    QTest::newRow("gAMA 1/1.8 beside an sRGB chunk") << 55556 << true << 0.0;
}

void tst_KitSources::pngGammaWithoutProfile()
{
    QFETCH(int, gama);
    QFETCH(bool, srgbChunk);
    QFETCH(double, decoding);
    // Every grey level; the chunk's sRGB primaries are sRGB's, so only the curve changes: a
    // level v is light (v / 255)^decoding, encoded again with sRGB's curve.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        ramp.setPixel(v, 0, qRgb(v, v, v));
    QByteArray value;
    // gAMA's value is a big-endian 32-bit integer, so the high byte is appended first.
    for (int i = 3; i >= 0; --i)
        value.append(char((quint32(gama) >> (8 * i)) & 255));
    QByteArray png = withPngChunk(pngBytes(ramp), "gAMA", value);
    // The sRGB chunk's single byte is its rendering intent; where it is present the levels are
    // expected to stay as sRGB, as the row's decoding of 0 says.
    if (srgbChunk)
        png = withPngChunk(png, "sRGB", QByteArray(1, '\0'));
    const ImageHandle h = m_kit.loadPicture(write(QStringLiteral("gamma.png"), png));
    QVERIFY(h);
    const QImage ours = m_kit.toQImage(h);
    m_kit.IKFreeMemory(h);
    int worst = 0;
    // For v = 128 with decoding 1.8, light is 0.502^1.8 ≈ 0.289, and sRGB encoding gives 1.055 ×
    // 0.289^(1/2.4) − 0.055 ≈ 0.574, so want is 146.
    for (int v = 0; v < 256; ++v) {
        int want = v;
        if (decoding > 0) {
            const double light = std::pow(v / 255.0, decoding);
            const double e = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
            want = int(std::lround(e * 255));
        }
        // Only green is checked, since a grey ramp keeps red, green and blue equal.
        worst = std::max(worst, std::abs(qGreen(ours.pixel(v, 0)) - want));
    }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
}

void tst_KitSources::decodersStayWithinTheLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("png") << "png";
    QTest::newRow("tiff in one strip") << "tif";
    QTest::newRow("animated webp, a small first frame") << "anim";
    QTest::newRow("heic") << "heic";
}

void tst_KitSources::decodersStayWithinTheLimit()
{
    QFETCH(QString, kind);
    // A 2000 x 2000 picture (16 MB at 4 bytes) under a 20 MB limit: read or refused, the
    // decode never holds more than the limit (measured in a child process, at its peak).
    const qint64 limit = 20 * 1000 * 1000;
    QString path;
    if (kind == QLatin1String("anim"))
        path = write(QStringLiteral("bigcanvas.webp"), animatedWebp(2000, 2000, quadrants(16, 16), 100, 100));
    else
        path = make(kind, quadrants(2000, 2000));
    QVERIFY(!path.isEmpty());
    // The lambda runs only in the child process, where its kit is made and given the limit.
    const int grew = childPeakGrowthMb([&] {
        ImageKit kit;
        kit.setDecodeLimit(limit);
        const ImageHandle h = kit.loadPicture(path);
        kit.IKFreeMemory(h);
    });
    // The test is skipped where the child could not measure its peak, as on systems without /proc.
    if (grew < 0)
        QSKIP("peak memory cannot be measured here");
    qInfo("%s: peak grew by %d MB", qPrintable(kind), grew);
    QVERIFY2(grew <= limit / 1000 / 1000 + 2, qPrintable(QString::number(grew)));
}

QTEST_GUILESS_MAIN(tst_KitSources)
#include "tst_KitSources.moc"
