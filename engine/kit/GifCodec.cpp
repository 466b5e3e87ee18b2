/*
 * Turns RGB images into 8-bit palette images, and palette images into single-frame GIF bytes.
 * quantizeTo256 hands libimagequant row pointers into a Format_RGBX8888 copy and returns a
 * Format_Indexed8 image with the palette as its colour table. encodeGif takes that form and writes
 * it through giflib into a QByteArray by a write callback. Each library object sits in a CHandle,
 * so every early return frees it.
 */
#include "GifCodec.h"

#include "CHandle.h"

#include <QCoreApplication>
#include <gif_lib.h>
#include <libimagequant.h>
#include <memory>
#include <vector>

namespace
{

} // namespace

QImage quantizeTo256(const QImage& rgb32)
{
    if (rgb32.isNull())
        return {};
    // libimagequant reads R,G,B,A bytes; RGBX8888 is exactly that with A = 255.
    const QImage rgba = rgb32.convertToFormat(QImage::Format_RGBX8888);
    const int w = rgba.width(), h = rgba.height();
    // The pointers point into rgba, which must outlive image; libimagequant's row type is
    // non-const, hence the cast.
    std::vector<void*> inRows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        inRows[size_t(y)] = const_cast<uchar*>(rgba.constScanLine(y));

    CHandle<liq_attr, liq_attr_destroy> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        return {};
    CHandle<liq_image, liq_image_destroy> image(
        liq_image_create_rgba_rows(attr.get(), inRows.data(), w, h, 0));
    if (!image)
        return {};
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw)
        return {};
    // Wrapped only after the success check, so a failed quantisation leaves nothing to free here.
    CHandle<liq_result, liq_result_destroy> result(raw);
    // Set on the result before remapping, which is the step that applies the dithering.
    liq_set_dithering_level(result.get(), 1.0f);

    QImage out(w, h, QImage::Format_Indexed8);
    if (out.isNull())
        return {};
    std::vector<unsigned char*> outRows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        outRows[size_t(y)] = out.scanLine(y);
    // The remapped indices are written straight into out's rows.
    if (liq_write_remapped_image_rows(result.get(), image.get(), outRows.data()) != LIQ_OK)
        return {};
    const liq_palette* pal = liq_get_palette(result.get());
    QVector<QRgb> table;
    // The palette may hold fewer than 256 entries; the table gets exactly pal->count of them, each
    // opaque.
    table.reserve(int(pal->count));
    for (unsigned i = 0; i < pal->count; ++i)
        table.append(qRgb(pal->entries[i].r, pal->entries[i].g, pal->entries[i].b));
    out.setColorTable(table);
    return out;
}

namespace
{

int appendToBuffer(GifFileType* gif, const GifByteType* data, int size)
{
    // giflib passes back the QByteArray given to EGifOpen as user data; returning size reports
    // every byte as written.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

} // namespace

QByteArray encodeGif(const QImage& indexed8, QString* error)
{
    // Checked before the format test so that an oversized image gets a reason in error; other
    // rejections leave it untouched.
    if (indexed8.width() > 65535 || indexed8.height() > 65535) {
        if (error)
            *error = QCoreApplication::translate(
                "GifCodec", "%1×%2 ﾋﾟｸｾﾙは GIF の上限 (幅も高さも 65535 ﾋﾟｸｾﾙまで) を超えます")
                         .arg(indexed8.width())
                         .arg(indexed8.height());
        return {};
    }
    if (indexed8.isNull() || indexed8.format() != QImage::Format_Indexed8 || indexed8.colorCount() < 1
        || indexed8.colorCount() > 256)
        return {};
    // GIF colour maps hold a power of two entries; unused ones stay black.
    int mapSize = 2;
    // Smallest power of two, at least 2, that holds every colour: 5 colours give 8, 1 colour gives
    // 2.
    while (mapSize < indexed8.colorCount())
        mapSize *= 2;
    CHandle<ColorMapObject, GifFreeMapObject> map(GifMakeMapObject(mapSize, nullptr));
    if (!map)
        return {};
    for (int i = 0; i < mapSize; ++i) {
        const QRgb c = i < indexed8.colorCount() ? indexed8.color(i) : 0;
        map->Colors[i] = GifColorType { GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c)) };
    }
    QByteArray bytes;
    int gifError = 0;
    GifFileType* gif = EGifOpen(&bytes, appendToBuffer, &gifError);
    if (!gif)
        return {};
    const int w = indexed8.width(), h = indexed8.height();
    // A global colour map with colour resolution 8 and background index 0; the image descriptor
    // covers the whole screen, not interlaced, with no local map.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(w));
    for (int y = 0; y < h && ok; ++y) {
        const uchar* in = indexed8.constScanLine(y);
        for (int x = 0; x < w; ++x) // indices past the table would make an invalid file
            row[size_t(x)] = in[x] < mapSize ? in[x] : 0;
        ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
    }
    // Read before EGifCloseFile, which frees gif; the file is closed even after a failed line.
    const int lineError = ok ? 0 : gif->Error;
    ok = EGifCloseFile(gif, &gifError) == GIF_OK && ok;
    if (!ok && error) {
        // The line's error is preferred, since a close after a failed line may report something
        // less telling.
        const char* text = GifErrorString(lineError ? lineError : gifError);
        *error = QString::fromLatin1(text ? text : "giflib");
    }
    return ok ? bytes : QByteArray();
}
