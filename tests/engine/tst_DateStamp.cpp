/*
 * Checks the date stamp in three layers. GetExifDateText turns an EXIF date string into
 * "yyyy/mm/dd hh:nn" text, or into an empty string when the date is not valid. stampPosition
 * places a w x h text box inside a Wr x Hr picture, and DrawDateStamp draws onto an ImageKit
 * image. The drawing tests paint on plain white images so inkBounds can find every changed pixel,
 * and they check kit.liveCount() so that a stamp leaving a working image behind fails.
 * fixturePhotos joins the layers: IKJpegExifInfo reads a real JPEG's date, and a stamp must be
 * drawn exactly when a text is expected.
 */
#include "engine/DateStamp.h"
#include "engine/kit/FailureReason.h"

#include <QtTest>

namespace
{

// Channel value of the blank background; any pixel that is not white on all three channels counts
// as ink.
constexpr int kWhite = 255;

// Rectangle of all pixels that are not white; null when there are none.
QRect inkBounds(const QImage& img)
{
    // Starts null; uniting a null rect with a 1x1 rect gives that rect, so a picture with no ink
    // returns null.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(kWhite, kWhite, kWhite))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

class tst_DateStamp : public QObject
{
    Q_OBJECT

private slots:
    void exifDateText_data();
    void exifDateText();
    void position_data();
    void position();
    void drawsInTheChosenCornerAndColour_data();
    void drawsInTheChosenCornerAndColour();
    void drawsNothingWithoutAValidDate_data();
    void drawsNothingWithoutAValidDate();
    void fixturePhotos_data();
    void fixturePhotos();
};

void tst_DateStamp::exifDateText_data()
{
    QTest::addColumn<QString>("exif");
    QTest::addColumn<QString>("expected");
    QTest::newRow("camera date") << u"2012:06:16 09:05:41"_qs << u"2012/06/16 09:05"_qs;
    // Zero month and day read as January 1, while the all-zero date below gives no text; these
    // rows pin that both rules hold together.
    QTest::newRow("month and day 00") << u"2012:00:00 09:05:41"_qs << u"2012/01/01 09:05"_qs;
    QTest::newRow("midnight") << u"2012:06:16 00:00:00"_qs << u"2012/06/16 00:00"_qs;
    QTest::newRow("last minute") << u"1999:12:31 23:59:59"_qs << u"1999/12/31 23:59"_qs;
    // The output has no seconds field, so an out-of-range second does not reject the date.
    QTest::newRow("seconds unused") << u"2012:06:16 09:05:99"_qs << u"2012/06/16 09:05"_qs;
    // Blanks in front of a number count as leading zeros: " 6" becomes "06" and " 9" becomes "09".
    QTest::newRow("blank-led fields") << u"2012: 6: 7  9: 5:00"_qs << u"2012/06/07 09:05"_qs;
    QTest::newRow("year with leading zero") << u"0999:01:01 00:00:00"_qs << u"0999/01/01 00:00"_qs;
    QTest::newRow("leap day") << u"2012:02:29 10:00:00"_qs << u"2012/02/29 10:00"_qs;
    QTest::newRow("other separators") << u"2012-06-16T09.05.41"_qs << u"2012/06/16 09:05"_qs;
    QTest::newRow("date only") << u"2012:06:16"_qs << u"2012/06/16 00:00"_qs;
    // Not a real moment: no stamp rather than a made-up date.
    QTest::newRow("all zero") << u"0000:00:00 00:00:00"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << u"                   "_qs << QString();
    QTest::newRow("blank with colons") << u"    :  :     :  :  "_qs << QString();
    // Each field is checked against the calendar, so month 13, day 32, 2011-02-29 and April 31 all
    // give an empty string rather than rolling over into the next month.
    QTest::newRow("month 13") << u"2012:13:01 00:00:00"_qs << QString();
    QTest::newRow("day 32") << u"2012:01:32 00:00:00"_qs << QString();
    QTest::newRow("no leap day") << u"2011:02:29 10:00:00"_qs << QString();
    QTest::newRow("April 31") << u"2012:04:31 10:00:00"_qs << QString();
    QTest::newRow("hour 24") << u"2012:06:16 24:00:00"_qs << QString();
    QTest::newRow("minute 60") << u"2012:06:16 23:60:00"_qs << QString();
    QTest::newRow("letters") << u"abcd:ef:gh ij:kl:mn"_qs << QString();
}

void tst_DateStamp::exifDateText()
{
    QFETCH(QString, exif);
    QFETCH(QString, expected);
    QCOMPARE(GetExifDateText(exif), expected);
}

void tst_DateStamp::position_data()
{
    QTest::addColumn<int>("Wr");
    QTest::addColumn<int>("Hr");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("posH");
    QTest::addColumn<int>("posV");
    QTest::addColumn<int>("marginH");
    QTest::addColumn<int>("marginV");
    QTest::addColumn<QPoint>("expected");
    // posH and posV are 0, 1 and 2 for left/top, centre and right/bottom; at left and top the
    // margin itself is the coordinate.
    QTest::newRow("left top") << 640 << 480 << 100 << 20 << 0 << 0 << 20 << 10 << QPoint(20, 10);
    // Centre is half the free space: (640 - 100) / 2 = 270 and (480 - 20) / 2 = 230.
    QTest::newRow("centre centre") << 640 << 480 << 100 << 20 << 1 << 1 << 20 << 10 << QPoint(270, 230);
    // Right and bottom take off the box and the margin: 640 - 100 - 20 = 520 and 480 - 20 - 10 =
    // 450.
    QTest::newRow("right bottom") << 640 << 480 << 100 << 20 << 2 << 2 << 20 << 10 << QPoint(520, 450);
    QTest::newRow("left bottom") << 640 << 480 << 100 << 20 << 0 << 2 << 20 << 10 << QPoint(20, 450);
    QTest::newRow("right top") << 640 << 480 << 100 << 20 << 2 << 0 << 20 << 10 << QPoint(520, 10);
    QTest::newRow("centre top") << 640 << 480 << 100 << 20 << 1 << 0 << 20 << 10 << QPoint(270, 10);
    QTest::newRow("left centre") << 640 << 480 << 100 << 20 << 0 << 1 << 20 << 10 << QPoint(20, 230);
    QTest::newRow("centring ignores margins")
        << 640 << 480 << 100 << 20 << 1 << 1 << 999 << 999 << QPoint(270, 230);
    // Integer halves: (101 - 10) / 2 = 45 and (51 - 10) / 2 = 20, with the remainder dropped.
    QTest::newRow("odd halves drop") << 101 << 51 << 10 << 10 << 1 << 1 << 0 << 0 << QPoint(45, 20);
    // 640 - 700 - 20 would be -80; a box wider than the picture is expected at 0 rather than off
    // the left edge, while y stays 480 - 20 - 20 = 440.
    QTest::newRow("too wide, right") << 640 << 480 << 700 << 20 << 2 << 2 << 20 << 20 << QPoint(0, 440);
    QTest::newRow("too wide, centre") << 640 << 480 << 701 << 20 << 1 << 1 << 20 << 20 << QPoint(0, 230);
    QTest::newRow("too tall, bottom") << 640 << 30 << 100 << 40 << 0 << 2 << 5 << 5 << QPoint(5, 0);
    // Left and top margins are not limited by the picture size, so the point may lie outside the
    // picture.
    QTest::newRow("margin beyond picture")
        << 100 << 100 << 10 << 10 << 0 << 0 << 150 << 150 << QPoint(150, 150);
    QTest::newRow("zero margins") << 640 << 480 << 100 << 20 << 2 << 2 << 0 << 0 << QPoint(540, 460);
    // Position values outside 0..2 are expected at 0 on that axis, without the margin.
    QTest::newRow("unknown position") << 640 << 480 << 100 << 20 << 3 << -1 << 20 << 20 << QPoint(0, 0);
}

void tst_DateStamp::position()
{
    QFETCH(int, Wr);
    QFETCH(int, Hr);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, posH);
    QFETCH(int, posV);
    QFETCH(int, marginH);
    QFETCH(int, marginV);
    QFETCH(QPoint, expected);
    QCOMPARE(stampPosition(Wr, Hr, w, h, posH, posV, marginH, marginV), expected);
}

void tst_DateStamp::drawsInTheChosenCornerAndColour_data()
{
    QTest::addColumn<int>("posH");
    QTest::addColumn<int>("posV");
    QTest::addColumn<int>("color"); // packed red + green*256 + blue*65536
    QTest::addColumn<QRect>("region"); // where all the ink must lie, on 400 x 300
    // Packed with red lowest, so 0xFF0000 is blue and 0x0000FF is red. Each region is the chosen
    // quarter or middle band of 400 x 300 with the 20-pixel margins taken off; right bottom, for
    // example, spans x 200..380 and y 150..280.
    QTest::newRow("right bottom, blue") << 2 << 2 << 0xFF0000 << QRect(200, 150, 200 - 20, 150 - 20);
    QTest::newRow("left top, red") << 0 << 0 << 0x0000FF << QRect(20, 20, 180, 130);
    QTest::newRow("centre, green") << 1 << 1 << 0x00FF00 << QRect(60, 100, 280, 100);
}

void tst_DateStamp::drawsInTheChosenCornerAndColour()
{
    QFETCH(int, posH);
    QFETCH(int, posV);
    QFETCH(int, color);
    QFETCH(QRect, region);

    ImageKit kit;
    ImageHandle img = kit.IKCreateImage(400, 300, kWhite, kWhite, kWhite);
    QVERIFY(img);
    // Taken after the canvas exists, so the check below catches only images that the stamp itself
    // leaves alive.
    const int alive = kit.liveCount();
    StampSettings s;
    s.format = u"yyyy/mm/dd hh:nn"_qs;
    s.text.pointSize = 14;
    s.text.color = color;
    s.posH = posH;
    s.posV = posV;
    s.marginH = s.marginV = 20;
    ExifInfo exif;
    exif.dateTime = u"2012:06:16 09:05:41"_qs;

    QCOMPARE(DrawDateStamp(kit, img, exif, s), StampResult::Drawn);
    QCOMPARE(kit.liveCount(), alive);

    const QImage out = kit.toQImage(img);
    QCOMPARE(out.size(), QSize(400, 300));
    const QRect ink = inkBounds(out);
    QVERIFY2(!ink.isNull(), "no ink");
    QVERIFY2(region.contains(ink),
        qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                       .arg(ink.x())
                       .arg(ink.y())
                       .arg(ink.width())
                       .arg(ink.height())));
    QVERIFY(ink.width() > 60); // the whole text, not a stray dot

    // Ink in the chosen colour: the strongest pixel is nearly pure, none leans to another hue.
    const int want[3] = { color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF };
    // Index of the first non-zero channel of the wanted colour: 0 for red, 1 for green, 2 for
    // blue.
    const int main = want[0] ? 0 : want[1] ? 1 : 2;
    bool pure = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QRgb p = out.pixel(x, y);
            const int c[3] = { qRed(p), qGreen(p), qBlue(p) };
            for (int k = 0; k < 3; ++k)
                QVERIFY(c[main] >= c[k]);
            // Anti-aliased edges blend with the white, so only one strong pixel (above 200, with
            // the others below 60) is required. The check above still holds every ink pixel to the
            // main channel leading.
            pure = pure || (c[main] > 200 && c[(main + 1) % 3] < 60 && c[(main + 2) % 3] < 60);
        }
    }
    QVERIFY(pure);
    // FreeImage must also reset the caller's handle to 0, which the next check asserts.
    FreeImage(kit, img);
    QCOMPARE(img, ImageHandle(0));
}

void tst_DateStamp::drawsNothingWithoutAValidDate_data()
{
    QTest::addColumn<QString>("exifDate");
    QTest::addColumn<QString>("format");
    QTest::newRow("no date") << QString() << u"yyyy/mm/dd"_qs;
    QTest::newRow("zero date") << u"0000:00:00 00:00:00"_qs << u"yyyy/mm/dd"_qs;
    QTest::newRow("month 13") << u"2012:13:01 00:00:00"_qs << u"yyyy/mm/dd"_qs;
    QTest::newRow("empty pattern") << u"2012:06:16 09:05:41"_qs << QString();
}

void tst_DateStamp::drawsNothingWithoutAValidDate()
{
    QFETCH(QString, exifDate);
    QFETCH(QString, format);
    ImageKit kit;
    const ImageHandle img = kit.IKCreateImage(200, 100, kWhite, kWhite, kWhite);
    const QImage before = kit.toQImage(img);
    StampSettings s;
    s.format = format;
    ExifInfo exif;
    exif.dateTime = exifDate;
    // NothingToDraw must leave the pixels as they were and create no image, hence both checks
    // after it.
    QCOMPARE(DrawDateStamp(kit, img, exif, s), StampResult::NothingToDraw);
    QCOMPARE(kit.toQImage(img), before);
    QCOMPARE(kit.liveCount(), 1);
    exif.dateTime = u"2012:06:16 09:05:41"_qs;
    s.format = u"yyyy"_qs;
    // Cleared first so that a non-empty reason afterwards can only come from the failed draw.
    clearFailureReason();
    // The date and pattern are valid here, so the Failed result can only come from the handle,
    // which no image in this kit owns.
    QCOMPARE(DrawDateStamp(kit, img + 1000, exif, s), StampResult::Failed); // no such image
    QVERIFY(!failureReason().isEmpty());
}

void tst_DateStamp::fixturePhotos_data()
{
    // DateTimeOriginal, else DateTime, from the EXIF block only (never XMP).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("Canon_40D") << u"Canon_40D.jpg"_qs << u"2008/05/30 15:56"_qs;
    QTest::newRow("Nikon_D70") << u"Nikon_D70.jpg"_qs << u"2008/03/15 09:52"_qs;
    QTest::newRow("Fujifilm") << u"Fujifilm_FinePix_E500.jpg"_qs << u"2006/08/17 09:24"_qs;
    QTest::newRow("Panasonic") << u"Panasonic_DMC-FZ30.jpg"_qs << u"2008/07/16 11:33"_qs;
    QTest::newRow("Pentax") << u"Pentax_K10D.jpg"_qs << u"2008/05/04 16:47"_qs;
    QTest::newRow("Ricoh") << u"Ricoh_Caplio_RR330.jpg"_qs << u"2004/08/31 19:52"_qs;
    QTest::newRow("WWL") << u"WWL_(Polaroid)_ION230.jpg"_qs << u"2026/11/24 14:41"_qs;
    QTest::newRow("kodak, original only") << u"kodak-dc210.jpg"_qs << u"2000/10/26 16:46"_qs;
    QTest::newRow("empty GPS IFD") << u"empty_gps_ifd.jpg"_qs << u"2020/07/27 14:46"_qs;
    QTest::newRow("corrupt scan data") << u"corrupted.jpg"_qs << u"2015/09/08 11:02"_qs;
    QTest::newRow("DateTime only") << u"Canon_40D_photoshop_import.jpg"_qs << u"2008/07/31 10:05"_qs;
    QTest::newRow("CMYK, DateTime only") << u"pil_sample_cmyk.jpg"_qs << u"2009/03/06 22:15"_qs;
    QTest::newRow("progressive") << u"32-lens_data.jpeg"_qs << u"2012/07/14 16:30"_qs;
    QTest::newRow("EXIF without date") << u"PaintTool_sample.jpg"_qs << QString();
    QTest::newRow("orientation only") << u"landscape_6.jpg"_qs << QString();
    QTest::newRow("no EXIF") << u"hopper.jpg"_qs << QString();
    QTest::newRow("grey, no EXIF") << u"hopper_gray.jpg"_qs << QString();
    QTest::newRow("XMP only") << u"image01137.jpg"_qs << QString();
    QTest::newRow("malformed EXIF") << u"invalid-exif.jpg"_qs << QString();
    QTest::newRow("truncated") << u"truncated_jpeg.jpg"_qs << QString();
}

void tst_DateStamp::fixturePhotos()
{
    QFETCH(QString, file);
    QFETCH(QString, stamp);
    const QString path = QStringLiteral(MIVORA_FIXTURES "/photos/") + file;
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    ImageKit kit;
    ExifInfo exif;
    // The date text is only read when the EXIF block parsed; without it the expected stamp is
    // empty.
    const bool hasExif = kit.IKJpegExifInfo(path, exif);
    QCOMPARE(hasExif ? GetExifDateText(exif.dateTime) : QString(), stamp);

    ImageHandle img = kit.IKCreateImage(300, 100, kWhite, kWhite, kWhite);
    StampSettings s;
    s.format = u"yyyy/mm/dd hh:nn"_qs;
    // The && keeps DrawDateStamp from running without EXIF; with EXIF it must report Drawn exactly
    // when the expected text is non-empty.
    QCOMPARE(hasExif && DrawDateStamp(kit, img, exif, s) == StampResult::Drawn, !stamp.isEmpty());
    FreeImage(kit, img);
    // The kit made only the canvas, so after freeing it no image may remain from reading the file
    // or from drawing.
    QCOMPARE(kit.liveCount(), 0);
}

QTEST_MAIN(tst_DateStamp)
#include "tst_DateStamp.moc"
