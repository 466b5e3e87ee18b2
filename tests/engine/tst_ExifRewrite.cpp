// The EXIF rewrite on camera blocks and on blocks no camera should write (huge values, cut
// short, looping, not EXIF at all): what comes back fits one APP1 segment and says nothing false.
#include "engine/kit/ExifReader.h"
#include "engine/kit/ExifRewrite.h"
#include "engine/kit/JpegCodec.h"
#include "testutil/FileBytes.h"

#include <QtTest>
#include <libexif/exif-data.h>
#include <memory>

namespace
{

constexpr ExifTag kUniqueId = ExifTag(0xA420);

const QString kPhotos = QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/photos");

struct ExifDataDeleter {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataDeleter>;

ExifDataPtr load(const QByteArray& block)
{
    ExifDataPtr ed(exif_data_new());
    exif_data_unset_option(ed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(
        ed.get(), reinterpret_cast<const unsigned char*>(block.constData()), unsigned(block.size()));
    return ed;
}

QByteArray cameraBlock()
{
    const DecodedPicture j = decodeJpegFile(kPhotos + "/gps_rotated.jpg", DecodeRequest { {}, {}, 1 << 24 });
    return j.exif.block;
}

// The camera block with one more value of `size` bytes in the Exif IFD, saved whole; without
// its thumbnail when asked, so that nothing the rewrite removes makes room.
QByteArray withLargeValue(
    ExifTag tag, int size, bool withoutThumbnail = false, ExifTag also = ExifTag(0), int alsoSize = 0)
{
    ExifDataPtr ed = load(cameraBlock());
    if (withoutThumbnail) {
        while (ed->ifd[EXIF_IFD_1]->count > 0)
            exif_content_remove_entry(ed->ifd[EXIF_IFD_1], ed->ifd[EXIF_IFD_1]->entries[0]);
        free(ed->data);
        ed->data = nullptr;
        ed->size = 0;
    }
    const auto add = [&](ExifTag t, int n) {
        ExifEntry* e = exif_entry_new();
        exif_content_add_entry(ed->ifd[EXIF_IFD_EXIF], e);
        e->tag = t;
        e->format = EXIF_FORMAT_UNDEFINED;
        e->components = unsigned(n);
        e->size = unsigned(n);
        e->data = static_cast<unsigned char*>(malloc(size_t(n)));
        memset(e->data, 'x', size_t(n));
        exif_entry_unref(e);
    };
    add(tag, size);
    if (alsoSize > 0)
        add(also, alsoSize);
    unsigned char* bytes = nullptr;
    unsigned int n = 0;
    exif_data_save_data(ed.get(), &bytes, &n);
    const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
    free(bytes);
    return out;
}

// A block as long as libexif reads (6 + 0xfffe bytes), a few bytes more than one APP1 segment.
QByteArray atReadLimit()
{
    const int base = withLargeValue(EXIF_TAG_MAKER_NOTE, 60000, true).size();
    return withLargeValue(EXIF_TAG_MAKER_NOTE, 60000 + (6 + 0xfffe) - base, true);
}

// IFD0's offset to the next IFD pointed back at IFD0 itself.
QByteArray withLoopingIfd()
{
    QByteArray b = cameraBlock();
    const bool intel = b.at(6) == 'I';
    const auto u16 = [&](int at) {
        const uchar* p = reinterpret_cast<const uchar*>(b.constData()) + at;
        return intel ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
    };
    const int ifd0 = 8; // as cameras write it
    const int next = 6 + ifd0 + 2 + 12 * u16(6 + ifd0);
    const char self[4] = { char(intel ? ifd0 : 0), 0, 0, char(intel ? 0 : ifd0) };
    b.replace(next, 4, self, 4);
    return b;
}

} // namespace

class tst_ExifRewrite : public QObject
{
    Q_OBJECT

private slots:
    void madeTrue_data();
    void madeTrue();
    void adobeRgbStatementBecomesSrgb();
};

// clang-format off
void tst_ExifRewrite::madeTrue_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("kept"); // false: nothing comes back
    QTest::addColumn<bool>("model"); // the camera model survives
    const QByteArray camera = cameraBlock();
    QTest::newRow("camera, without location") << camera << 1 << true << true;
    QTest::newRow("camera, all") << camera << 2 << true << true;
    QTest::newRow("camera, none") << camera << 0 << false << false;
    QTest::newRow("huge maker note") << withLargeValue(EXIF_TAG_MAKER_NOTE, 200000) << 2 << true << true;
    QTest::newRow("user comment just fitting") << withLargeValue(EXIF_TAG_USER_COMMENT, 62000) << 2 << true << true;
    QTest::newRow("at libexif's read limit") << atReadLimit() << 2 << true << true;
    QTest::newRow("huge user comment") << withLargeValue(EXIF_TAG_USER_COMMENT, 100000) << 1 << true << true;
    // libexif alone sees only the first 64 KB: the GPS IFD saved after a long value was lost.
    QTest::newRow("huge user comment, all") << withLargeValue(EXIF_TAG_USER_COMMENT, 100000) << 2 << true << true;
    QTest::newRow("huge maker note and comment") << withLargeValue(EXIF_TAG_MAKER_NOTE, 90000, false, EXIF_TAG_USER_COMMENT, 120000) << 2 << true << true;
    QTest::newRow("largest goes, the next stays") << withLargeValue(EXIF_TAG_USER_COMMENT, 100000, false, kUniqueId, 3000) << 2 << true << true;
    QTest::newRow("large block cut short") << withLargeValue(EXIF_TAG_USER_COMMENT, 100000).left(70000) << 1 << true << true;
    QTest::newRow("looping IFD") << withLoopingIfd() << 1 << true << true;
    QTest::newRow("cut in the IFD") << camera.left(40) << 1 << false << false;
    QTest::newRow("header alone") << camera.left(14) << 1 << false << false;
    QTest::newRow("no TIFF header") << QByteArray("Exif\0\0XX*\0\x08\0\0\0", 14) + camera.mid(14) << 2 << false << false;
    QTest::newRow("not exif") << QByteArray("JFIF\0\0II*\0\x08\0\0\0", 14) + camera.mid(14) << 2 << false << false;
    QTest::newRow("empty") << QByteArray() << 2 << false << false;
}
// clang-format on

void tst_ExifRewrite::madeTrue()
{
    QFETCH(QByteArray, block);
    QFETCH(int, policy);
    QFETCH(bool, kept);
    QFETCH(bool, model);
    const QByteArray out = rewriteExif(block, 640, 480, MetadataPolicy(policy));
    QCOMPARE(!out.isEmpty(), kept);
    if (!kept)
        return;
    QVERIFY2(out.size() <= kMaxExifBlockBytes, qPrintable(QString::number(out.size())));
    ExifInfo info;
    QVERIFY(
        parseExifBlock(reinterpret_cast<const unsigned char*>(out.constData()), size_t(out.size()), info));
    QCOMPARE(info.orientation, 1);
    ExifDataPtr ed = load(out);
    QCOMPARE(exif_data_get_byte_order(ed.get()), exif_data_get_byte_order(load(block).get()));
    QCOMPARE(ed->ifd[EXIF_IFD_1]->count, 0u);
    QCOMPARE(ed->size, 0u);
    QVERIFY(!exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_MAKER_NOTE));
    // GPS stays whenever everything is kept (every kept block is the camera's, which has it).
    QCOMPARE(ed->ifd[EXIF_IFD_GPS]->count > 0, policy == 2);
    // Only what had to go went: a value of 3 KB beside one of 100 KB stays.
    if (QByteArray(QTest::currentDataTag()) == "largest goes, the next stays") {
        ExifEntry* id = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], kUniqueId);
        QVERIFY(id && id->size == 3000);
        // The camera's own short comment may stay; the 100 KB one cannot.
        ExifEntry* comment = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_USER_COMMENT);
        QVERIFY(!comment || comment->size < 100000);
    }
    char text[64] = {};
    const auto value = [&](ExifIfd ifd, ExifTag tag) {
        ExifEntry* e = exif_content_get_entry(ed->ifd[ifd], tag);
        return e ? QString::fromLatin1(exif_entry_get_value(e, text, sizeof text)) : QString();
    };
    QCOMPARE(value(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), QStringLiteral("640"));
    QCOMPARE(value(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), QStringLiteral("480"));
    if (model)
        QCOMPARE(value(EXIF_IFD_0, EXIF_TAG_MODEL), QStringLiteral("Canon EOS 40D"));
}

void tst_ExifRewrite::adobeRgbStatementBecomesSrgb()
{
    // A camera's Adobe RGB mode without a profile (DCF: ColorSpace uncalibrated, index R03); the
    // output holds sRGB pixels and sRGB's profile, and its EXIF must not say otherwise.
    ExifDataPtr ed = load(cameraBlock());
    const ExifByteOrder order = exif_data_get_byte_order(ed.get());
    ExifEntry* space = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_COLOR_SPACE);
    ExifEntry* index
        = exif_content_get_entry(ed->ifd[EXIF_IFD_INTEROPERABILITY], EXIF_TAG_INTEROPERABILITY_INDEX);
    QVERIFY(space && index && index->size >= 3);
    exif_set_short(space->data, order, 0xFFFF);
    std::memcpy(index->data, "R03", 3);
    unsigned char* bytes = nullptr;
    unsigned int n = 0;
    exif_data_save_data(ed.get(), &bytes, &n);
    const QByteArray adobe(reinterpret_cast<const char*>(bytes), qsizetype(n));
    free(bytes);
    ExifInfo before;
    QVERIFY(parseExifBlock(
        reinterpret_cast<const unsigned char*>(adobe.constData()), size_t(adobe.size()), before));
    QVERIFY(before.adobeRgb);
    const QByteArray out = rewriteExif(adobe, 640, 480, MetadataPolicy::All);
    ExifInfo after;
    QVERIFY(
        parseExifBlock(reinterpret_cast<const unsigned char*>(out.constData()), size_t(out.size()), after));
    QVERIFY(!after.adobeRgb);
    ExifDataPtr written = load(out);
    ExifEntry* writtenSpace = exif_content_get_entry(written->ifd[EXIF_IFD_EXIF], EXIF_TAG_COLOR_SPACE);
    QVERIFY(writtenSpace);
    QCOMPARE(int(exif_get_short(writtenSpace->data, exif_data_get_byte_order(written.get()))), 1);
}

QTEST_MAIN(tst_ExifRewrite)
#include "tst_ExifRewrite.moc"
