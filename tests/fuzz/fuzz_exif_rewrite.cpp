// The EXIF rewrite alone, on any TIFF structure as a camera's APP1 would carry it (the input,
// after "Exif\0\0"). Whatever it returns must fit one APP1 segment, read back as EXIF, and say
// nothing false: upright, the new size, no thumbnail or maker note, and no GPS when location
// is dropped.
#include "FuzzSupport.h"
#include "engine/kit/ExifReader.h"
#include "engine/kit/ExifRewrite.h"

#include <libexif/exif-data.h>
#include <memory>

namespace
{

struct ExifDataDeleter {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

int longValue(ExifData* ed, ExifTag tag)
{
    ExifEntry* e = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], tag);
    if (!e || e->components != 1 || !e->data)
        return -1;
    const ExifByteOrder order = exif_data_get_byte_order(ed);
    if (e->format == EXIF_FORMAT_LONG && e->size >= 4)
        return int(exif_get_long(e->data, order));
    if (e->format == EXIF_FORMAT_SHORT && e->size >= 2)
        return exif_get_short(e->data, order);
    return -1;
}

void check(const QByteArray& out, int width, int height, MetadataPolicy policy)
{
    if (out.isEmpty())
        return;
    if (out.size() > kMaxExifBlockBytes)
        FuzzSupport::fail("rewritten EXIF is longer than one APP1 segment");
    ExifInfo info;
    if (!parseExifBlock(reinterpret_cast<const unsigned char*>(out.constData()), size_t(out.size()), info))
        FuzzSupport::fail("rewritten EXIF does not read back");
    if (info.orientation != 1)
        FuzzSupport::fail("rewritten EXIF keeps a turning orientation");
    std::unique_ptr<ExifData, ExifDataDeleter> ed(exif_data_new());
    exif_data_unset_option(ed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(
        ed.get(), reinterpret_cast<const unsigned char*>(out.constData()), unsigned(out.size()));
    if (ed->ifd[EXIF_IFD_1]->count > 0 || ed->size > 0)
        FuzzSupport::fail("rewritten EXIF keeps the old thumbnail");
    if (exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_MAKER_NOTE))
        FuzzSupport::fail("rewritten EXIF keeps the maker note");
    if (policy == MetadataPolicy::WithoutLocation && ed->ifd[EXIF_IFD_GPS]->count > 0)
        FuzzSupport::fail("rewritten EXIF keeps GPS after location was dropped");
    if (longValue(ed.get(), EXIF_TAG_PIXEL_X_DIMENSION) != width
        || longValue(ed.get(), EXIF_TAG_PIXEL_Y_DIMENSION) != height)
        FuzzSupport::fail("rewritten EXIF states another size");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::initApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray block("Exif\0\0", 6);
    block.append(reinterpret_cast<const char*>(data), qsizetype(size));
    // Sizes taken from the input, so the two pixel counts reach every width libexif stores.
    const int width = size > 0 ? 1 + data[size - 1] * 37 : 640;
    const int height = size > 1 ? 1 + data[size - 2] * 53 : 480;
    for (MetadataPolicy policy : { MetadataPolicy::WithoutLocation, MetadataPolicy::All })
        check(rewriteExif(block, width, height, policy), width, height, policy);
    return 0;
}
