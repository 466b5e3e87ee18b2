#include "RawDecoder.h"

#include "CHandle.h"
#include "DecodeSteps.h"
#include "ExifEntries.h"
#include "ExifReader.h"
#include "FailureReason.h"
#include "JpegCodec.h"
#include "Orientation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <libraw.h>
#include <memory>

namespace
{

// LibRaw's own orientation code (dcraw's flip: bit 2 transposes, then bits 0 and 1 mirror)
// as the EXIF Orientation that turns the stored picture upright.
int exifOrientation(int flip)
{
    static const int fromFlip[8] = { 1, 2, 4, 3, 5, 8, 6, 7 };
    return (flip >= 0 && flip < 8) ? fromFlip[flip] : 1;
}

QString librawReason(int code)
{
    return QCoreApplication::translate("RawDecoder", "RAW を読めません (%1)")
        .arg(QString::fromUtf8(libraw_strerror(code)));
}

// What a damaged file makes LibRaw report while it goes on with zeros: kept as the cause,
// because a picture with holes in it must not count as converted.
struct DataErrors {
    QString first;
};

void noteDataError(void* data, const char* file, const int offset)
{
    auto* errors = static_cast<DataErrors*>(data);
    if (errors->first.isEmpty())
        errors->first
            = QCoreApplication::translate("RawDecoder", "RAW のﾃﾞｰﾀが壊れています (位置 %1)").arg(offset);
    Q_UNUSED(file);
}

struct RawProcessor {
    std::unique_ptr<LibRaw> raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    DataErrors errors;
    RawProcessor() { raw->set_dataerror_handler(noteDataError, &errors); }
    int open(const QString& path)
    {
#ifdef _WIN32
        return raw->open_file(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
        return raw->open_file(QFile::encodeName(path).constData());
#endif
    }
};

enum class TiffLook { Picture, Dng, Other };

// What IFD0 of a TIFF says: DNG (it names a DNGVersion), a plain picture (the full-size image in
// a standard photometric and compression, no SubIFDs: what editors and scanners write), or
// something else for LibRaw to judge (a camera's thumbnail or Bayer data first, the raw data in
// SubIFDs). Read by hand: one directory, where libtiff would read and check it whole and warn
// about every maker's private tag.
TiffLook lookAtIfd0(QFile& file)
{
    const QByteArray head = file.read(8);
    if (head.size() < 8)
        return TiffLook::Other;
    const bool little = head.startsWith("II");
    const auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    if (u16(head.constData() + 2) != 42 || !file.seek(u32(head.constData() + 4)))
        return TiffLook::Other;
    const QByteArray countBytes = file.read(2);
    if (countBytes.size() < 2)
        return TiffLook::Other;
    const int count = u16(countBytes.constData());
    const QByteArray entries = file.read(qint64(count) * 12);
    quint32 subfileType = 0, photometric = 0, compression = 1;
    bool subIfds = false;
    for (int i = 0; (i + 1) * 12 <= entries.size(); ++i) {
        const char* e = entries.constData() + i * 12;
        const quint16 tag = u16(e), type = u16(e + 2);
        const quint32 value = type == 3 ? u16(e + 8) : u32(e + 8);
        switch (tag) {
        case 0xC612:
            return TiffLook::Dng;
        case 254:
            subfileType = value;
            break;
        case 259:
            compression = value;
            break;
        case 262:
            photometric = value;
            break;
        case 330:
            subIfds = true;
            break;
        }
    }
    static const quint32 kPictureCompressions[]
        = { 1, 2, 3, 4, 5, 6, 7, 8, 32773, 32946, 34925, 50000, 50001 };
    const bool standardCompression
        = std::find(std::begin(kPictureCompressions), std::end(kPictureCompressions), compression)
        != std::end(kPictureCompressions);
    const bool picture = subfileType == 0 && !subIfds && photometric <= 10 && standardCompression;
    return picture ? TiffLook::Picture : TiffLook::Other;
}

// The facts LibRaw read, as an EXIF block of its own: what a kept-metadata output carries and
// what the stamp and the names read. libexif lays it out, as for every block the kit writes.
void addAscii(ExifData* ed, ExifIfd ifd, ExifTag tag, const QByteArray& text)
{
    if (text.isEmpty())
        return;
    ExifEntry* e = exif_entry_new();
    if (!e)
        return;
    e->tag = tag;
    e->format = EXIF_FORMAT_ASCII;
    e->components = static_cast<unsigned long>(text.size() + 1);
    e->size = static_cast<unsigned int>(e->components);
    // exif_entry_new() allocates through the default allocator, which is malloc's.
    e->data = static_cast<unsigned char*>(std::calloc(e->size, 1));
    if (e->data) {
        std::memcpy(e->data, text.constData(), size_t(text.size()));
        exif_content_add_entry(ed->ifd[ifd], e);
    }
    exif_entry_unref(e);
}

void addRational(ExifData* ed, ExifIfd ifd, ExifTag tag, double value, unsigned denominator)
{
    if (!(value > 0) || value > 1e6)
        return;
    ExifEntry* e = exif_entry_new();
    if (!e)
        return;
    exif_content_add_entry(ed->ifd[ifd], e);
    exif_entry_initialize(e, tag);
    if (e->format == EXIF_FORMAT_RATIONAL && e->data) {
        ExifRational r;
        if (value < 1 && tag == EXIF_TAG_EXPOSURE_TIME) {
            r = { 1, ExifLong(std::lround(1.0 / value)) };
        } else {
            r = { ExifLong(std::lround(value * denominator)), denominator };
        }
        exif_set_rational(e->data, exif_data_get_byte_order(ed), r);
    } else {
        exif_content_remove_entry(ed->ifd[ifd], e);
    }
    exif_entry_unref(e);
}

void addShort(ExifData* ed, ExifIfd ifd, ExifTag tag, int value)
{
    if (value > 0 && value <= 65535)
        setExifInteger(ed, ed->ifd[ifd], tag, value);
}

QByteArray exifBlock(const libraw_data_t& d, const QByteArray& dateTime)
{
    CHandle<ExifData, exif_data_unref> ed(exif_data_new());
    if (!ed)
        return {};
    exif_data_set_byte_order(ed.get(), EXIF_BYTE_ORDER_INTEL);
    ExifData* e = ed.get();
    addAscii(e, EXIF_IFD_0, EXIF_TAG_MAKE, QByteArray(d.idata.make).trimmed());
    addAscii(e, EXIF_IFD_0, EXIF_TAG_MODEL, QByteArray(d.idata.model).trimmed());
    addAscii(e, EXIF_IFD_0, EXIF_TAG_DATE_TIME, dateTime);
    addAscii(e, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, dateTime);
    addRational(e, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, d.other.shutter, 1);
    addRational(e, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, d.other.aperture, 10);
    addShort(e, EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, int(std::lround(d.other.iso_speed)));
    addRational(e, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, d.other.focal_len, 10);
    addAscii(e, EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, QByteArray(d.lens.LensMake).trimmed());
    addAscii(e, EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, QByteArray(d.lens.Lens).trimmed());
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(e, &bytes, &size);
    QByteArray out;
    if (bytes && size > 14)
        out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return out;
}

void fillExif(const libraw_data_t& d, DecodedPicture& r)
{
    // LibRaw read the camera's local time with mktime; localtime gives the same text back.
    QByteArray dateTime;
    if (d.other.timestamp > 0)
        dateTime = QDateTime::fromSecsSinceEpoch(qint64(d.other.timestamp))
                       .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))
                       .toLatin1();
    r.hasExif = true;
    r.exif = ExifInfo();
    r.exif.block = exifBlock(d, dateTime);
    r.exif.dateTime = QString::fromLatin1(dateTime);
    r.exif.orientation = 1; // the pixels come upright
}

// The size the caller needs, upright; the full size when it did not say.
QSize neededSize(const LoadHint& hint, int fullW, int fullH)
{
    QSize need = hint.minSizeFor ? hint.minSizeFor(fullW, fullH) : QSize(hint.minWidth, hint.minHeight);
    if (need.width() <= 0 || need.height() <= 0 || need.width() > fullW || need.height() > fullH)
        need = QSize(fullW, fullH);
    return need;
}

// The camera's embedded JPEG, when it is at least `need` (upright) and of the RAW's shape;
// null pixels otherwise, and the caller develops the RAW instead.
QImage embeddedPreview(
    LibRaw& raw, const DecodeRequest& request, QSize need, int fullW, int fullH, int orientation)
{
    const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
    const bool swap = orientationSwapsAxes(orientation);
    const auto bigEnough = [&](int storedW, int storedH) {
        const int w = swap ? storedH : storedW, h = swap ? storedW : storedH;
        // A preview of another shape (16:9 from a 3:2 sensor) would stretch the photo.
        return w >= need.width() && h >= need.height()
            && std::abs(double(w) / h - double(fullW) / fullH) < 0.01 * double(fullW) / fullH;
    };
    if (t.twidth > 0 && t.theight > 0 && !bigEnough(t.twidth, t.theight))
        return {};
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || t.tformat != LIBRAW_THUMBNAIL_JPEG || !t.thumb
        || t.tlength < 4)
        return {};
    const QByteArray jpeg = QByteArray::fromRawData(t.thumb, qsizetype(t.tlength));
    DecodeRequest preview;
    preview.maxBytes = request.maxBytes;
    LoadHint& hint = preview.hint;
    // The preview seldom carries an orientation of its own; when it does it is the RAW's.
    hint.minSizeFor = [need](int w, int h) {
        return (w > h) == (need.width() > need.height()) ? need : need.transposed();
    };
    hint.reduceToMinSize = request.hint.reduceToMinSize;
    DecodedPicture j = decodeJpegBytes(jpeg, preview);
    if (j.pixels.isNull())
        return {};
    const bool turned = j.hasExif && j.exif.orientation != 1;
    const int storedW = turned && orientationSwapsAxes(j.exif.orientation) ? j.fullHeight : j.fullWidth;
    const int storedH = turned && orientationSwapsAxes(j.exif.orientation) ? j.fullWidth : j.fullHeight;
    if (!bigEnough(storedW, storedH))
        return {};
    QImage pixels = turned ? std::move(j.pixels) : applyExifOrientation(j.pixels, orientation);
    return pixels.convertToFormat(QImage::Format_RGB32);
}

} // namespace

bool looksLikeRaw(const QByteArray& head)
{
    const auto at = [&head](int offset, const char* magic, int n) {
        return head.size() >= offset + n && std::memcmp(head.constData() + offset, magic, size_t(n)) == 0;
    };
    return (at(0, "II*\0", 4) && at(8, "CR", 2)) // CR2
        || at(0, "IIRO", 4) || at(0, "IIRS", 4) || at(0, "MMOR", 4) // ORF
        || at(0, "IIU\0", 4) // RW2
        || at(0, "FUJIFILMCCD-RAW", 15) // RAF
        || (at(4, "ftypcrx ", 8)); // CR3
}

bool holdsCameraRaw(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const TiffLook look = lookAtIfd0(file);
    if (look != TiffLook::Other)
        return look == TiffLook::Dng;
    file.close();
    // LibRaw decides for the rest (NEF, ARW, PEF, SRW... whatever their names).
    RawProcessor p;
    if (p.open(path) != LIBRAW_SUCCESS)
        return false;
    const libraw_data_t& d = p.raw->imgdata;
    return d.idata.make[0] != '\0' && d.sizes.raw_width > 0 && d.sizes.raw_height > 0;
}

bool readRawFileExif(const QString& path, ExifInfo& info)
{
    RawProcessor p;
    if (p.open(path) != LIBRAW_SUCCESS)
        return false;
    DecodedPicture r;
    fillExif(p.raw->imgdata, r);
    info = r.exif;
    return true;
}

DecodedPicture decodeRawFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    RawProcessor p;
    LibRaw& raw = *p.raw;
    libraw_output_params_t& params = raw.imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    // LibRaw's own allocation limit, so a forged header cannot make it ask for more than ours.
    params.max_raw_memory_mb = unsigned(std::clamp<qint64>(request.maxBytes >> 20, 1, 1 << 20));
    if (const int e = p.open(path); e != LIBRAW_SUCCESS) {
        r.error = librawReason(e);
        return r;
    }
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    const int orientation = exifOrientation(s.flip);
    const bool swap = orientationSwapsAxes(orientation);
    const int fullW = swap ? s.height : s.width, fullH = swap ? s.width : s.height;
    if (fullW < 1 || fullH < 1) {
        r.error = librawReason(LIBRAW_FILE_UNSUPPORTED);
        return r;
    }
    const QSize need = neededSize(request.hint, fullW, fullH);
    fillExif(raw.imgdata, r);

    if (request.hint.rawEmbeddedPreview && pictureFits(need.width(), need.height(), request.maxBytes)) {
        QImage preview = embeddedPreview(raw, request, need, fullW, fullH, orientation);
        if (!preview.isNull()) {
            r.fullWidth = fullW;
            r.fullHeight = fullH;
            const bool reduce
                = request.hint.reduceToMinSize && need != QSize(fullW, fullH) && preview.size() != need;
            r.pixels = finishPicture(std::move(preview), reduce ? need : QSize(), 1);
            return r;
        }
        // A preview LibRaw failed to read leaves it closed (it recycles on its errors); the
        // development starts again from the file.
        raw.recycle();
        if (const int e = p.open(path); e != LIBRAW_SUCCESS) {
            r.error = librawReason(e);
            return r;
        }
    }

    // Half-size development: a Bayer quad makes one pixel, so the sensor's half is the most
    // this path gives; LibRaw skips demosaicing, most of its time.
    const bool bayer = raw.imgdata.idata.filters != 0;
    const bool half = bayer && need.width() * 2 <= fullW && need.height() * 2 <= fullH;
    params.half_size = half ? 1 : 0;
    const int shift = half ? 1 : 0;
    const qint64 outPixels = qint64((s.width + shift) >> shift) * ((s.height + shift) >> shift);
    // All that is held at once: the raw samples, LibRaw's four-channel 16-bit picture and its
    // 8-bit RGB copy; LibRaw lets go of the first two before ours is made.
    const qint64 held = std::max(
        qint64(s.raw_width) * s.raw_height * (bayer ? 2 : 8) + outPixels * (8 + 3), outPixels * (3 + 4));
    if (!pictureFits(fullW, fullH, qint64(1) << 62) || held > request.maxBytes) {
        r.error = overLimitReason(fullW, fullH, request.maxBytes);
        return r;
    }
    if (const int e = raw.unpack(); e != LIBRAW_SUCCESS) {
        r.error = librawReason(e);
        return r;
    }
    if (!p.errors.first.isEmpty()) {
        r.error = p.errors.first;
        return r;
    }
    if (const int e = raw.dcraw_process(); e != LIBRAW_SUCCESS) {
        r.error = librawReason(e);
        return r;
    }
    int e = LIBRAW_SUCCESS;
    CHandle<libraw_processed_image_t, LibRaw::dcraw_clear_mem> image(raw.dcraw_make_mem_image(&e));
    if (!image || e != LIBRAW_SUCCESS) {
        r.error = librawReason(e != LIBRAW_SUCCESS ? e : LIBRAW_UNSUFFICIENT_MEMORY);
        return r;
    }
    const int colours = image->colors; // 1 for a monochrome sensor
    if (image->type != LIBRAW_IMAGE_BITMAP || (colours != 3 && colours != 1) || image->bits != 8) {
        r.error = QCoreApplication::translate("RawDecoder", "復号結果の形式が想定外です");
        return r;
    }
    raw.recycle(); // its buffers go before ours grow
    const int w = image->width, h = image->height;
    QImage stored(w, h, QImage::Format_RGB32);
    if (stored.isNull()) {
        r.error = outOfMemoryReason(w, h);
        return r;
    }
    const uchar* src = image->data;
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(stored.scanLine(y));
        for (int x = 0; x < w; ++x, src += colours)
            dst[x] = colours == 3 ? qRgb(src[0], src[1], src[2]) : qRgb(src[0], src[0], src[0]);
    }
    image.reset();
    // LibRaw turned it already (user_flip left to the RAW's own flag).
    const QSize target = request.hint.reduceToMinSize && need.width() <= w && need.height() <= h
            && need != QSize(w, h) && need != QSize(fullW, fullH)
        ? need
        : QSize();
    r.pixels = finishPicture(std::move(stored), target, 1);
    // What LibRaw made, when it is not the sensor's size turned (a non-square pixel stretched, a
    // SuperCCD sensor turned back by 45 degrees), is the photo's size.
    const QSize expected = half ? QSize((fullW + 1) / 2, (fullH + 1) / 2) : QSize(fullW, fullH);
    const QSize made = QSize(w, h) == expected ? QSize(fullW, fullH) : QSize(w, h) * (half ? 2 : 1);
    r.fullWidth = made.width();
    r.fullHeight = made.height();
    return r;
}
