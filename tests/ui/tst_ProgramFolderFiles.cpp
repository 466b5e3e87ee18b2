// The files shipped in the program folder: the sample frames and the help page.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringDecoder>
#include <QtTest>
#include <vector>

// Reads the program folder straight from the source tree named by MIVORA_SOURCE_DIR, so each check
// sees the files as they stand there.
class tst_ProgramFolderFiles : public QObject
{
    Q_OBJECT
private slots:
    void framesCoverTheShapes();
    void frameWindow_data();
    void frameWindow();
    void helpPage_data();
    void helpPage();

private:
    // Joins the compile-time source root, resources/program/ and the bare folder name given, such
    // as "Frame" or "Help"; no separator is added after sub.
    static QString folder(const char* sub)
    {
        return QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/") + QLatin1String(sub);
    }
};

void tst_ProgramFolderFiles::framesCoverTheShapes()
{
    // Only *.bmp files lying directly in Frame count. At least three are needed so that each of
    // the three shapes below can come from its own file.
    const QStringList names = QDir(folder("Frame")).entryList({ "*.bmp" }, QDir::Files);
    QVERIFY(names.size() >= 3);
    bool four3 = false, wide = false, portrait = false;
    for (const QString& n : names) {
        QCOMPARE(n.count(QLatin1Char('.')), 1); // the frame list shows the title before the dot
        const QImage img(QDir(folder("Frame")).filePath(n));
        QVERIFY2(!img.isNull(), qPrintable(n));
        // Cross-multiplying keeps the test in integers and exact. For 640 x 480 both sides give
        // 1920, so it counts as 4:3. For 1920 x 1080 both sides give 17280, so it counts as 16:9.
        // A picture one pixel off matches neither.
        four3 |= img.width() * 3 == img.height() * 4;
        wide |= img.width() * 9 == img.height() * 16;
        portrait |= img.height() > img.width();
    }
    QVERIFY(four3 && wide && portrait);
}

// Makes one row per frame file, named after it. With no .bmp files there are no rows, and
// frameWindow runs no case.
void tst_ProgramFolderFiles::frameWindow_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(folder("Frame"));
    for (const QString& n : dir.entryList({ "*.bmp" }, QDir::Files))
        QTest::newRow(qPrintable(n)) << dir.filePath(n);
}

// The window is one connected area of the key colour white, away from the edges, and the
// border holds no pure white that would turn transparent by accident.
void tst_ProgramFolderFiles::frameWindow()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first 30 bytes hold the BMP file header and the start of the info header. Bytes 0-1 are
    // the "BM" signature, and byte 28 is the low byte of the bits-per-pixel field.
    const QByteArray head = f.read(30);
    QCOMPARE(head.left(2), QByteArray("BM"));
    QCOMPARE(quint8(head.at(28)), quint8(24)); // 24 bits per pixel

    // Converting to RGB32 makes every pixel read as an opaque 32-bit value. A pixel then compares
    // equal to qRgb(255,255,255) only when it is pure white, and the scan lines below can be read
    // as QRgb arrays.
    const QImage img = QImage(path).convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const QRgb key = qRgb(255, 255, 255);
    const QPoint centre(w / 2, h / 2);
    QCOMPARE(img.pixel(centre), key);

    // Pixels are marked when pushed, not when popped. Each white pixel therefore enters the stack
    // once, and region counts each one once.
    std::vector<char> seen(size_t(w) * h, 0);
    std::vector<QPoint> stack { centre };
    seen[size_t(centre.y()) * w + centre.x()] = 1;
    qint64 region = 0;
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        ++region;
        // Checking the edge before looking at neighbours keeps every q inside the picture. p is at
        // least one pixel in from each side, and a failing QVERIFY returns before any neighbour is
        // looked up.
        QVERIFY2(p.x() > 0 && p.y() > 0 && p.x() < w - 1 && p.y() < h - 1, "window touches the edge");
        // Only the four straight neighbours join the area. White pixels that touch the window only
        // at a corner stay outside it, so the count below differs.
        for (const QPoint d : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
            const QPoint q = p + d;
            const size_t i = size_t(q.y()) * w + q.x();
            if (!seen[i] && img.pixel(q) == key) {
                seen[i] = 1;
                stack.push_back(q);
            }
        }
    }
    // Counts every pure-white pixel in the picture. Equality with region means no white lies
    // outside the one connected window.
    qint64 white = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            white += line[x] == key;
    }
    QCOMPARE(white, region);
    // For a 640 x 480 frame of 307200 pixels, the window must cover more than 153600 and fewer
    // than 276480 pixels.
    QVERIFY(region > qint64(w) * h / 2); // most of the picture shows the photo
    QVERIFY(region < qint64(w) * h * 9 / 10); // and there is a visible border
}

// Each row names a help file, the lang value its html tag must carry, and phrases that must each
// appear in the page as a case-sensitive substring.
void tst_ProgramFolderFiles::helpPage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("topics"); // what the program does today, each named
    QTest::newRow("Japanese") << "Main.htm"
                              << "ja"
                              << QStringList { "セーフゾーン", "プリセット", "透明化する色", "上書",
                                     "mivora-cli", "タイムスタンプ", "拡張", "プレビュー", "WebP", "AVIF",
                                     "Exif", "HEIC", "サブフォルダ", "ドロップ", "貼り付け", "--shard",
                                     "名前の形式", "等倍" };
    QTest::newRow("English") << "Main_en.htm"
                             << "en"
                             << QStringList { "safe zone", "preset", "Transparent color", "overwrite",
                                    "mivora-cli", "Date Stamp", "More", "preview", "WebP", "AVIF", "Exif",
                                    "HEIC", "subfolders", "Drop", "pasted", "--shard", "Name pattern",
                                    "100 %" };
}

void tst_ProgramFolderFiles::helpPage()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    QFETCH(QStringList, topics);
    QFile f(folder("Help") + QLatin1Char('/') + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Decoding through QStringDecoder lets hasError report any invalid UTF-8 byte sequence
    // anywhere in the file.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    QVERIFY(!utf8.hasError());
    // Matched as literal text, so the tag must be spelled and quoted exactly this way.
    QVERIFY(text.contains(QStringLiteral("<meta charset=\"UTF-8\">")));
    QVERIFY(text.contains(QStringLiteral("<html lang=\"%1\">").arg(language)));
    for (const QString& topic : topics)
        QVERIFY2(text.contains(topic), qPrintable(topic));
    // What the page once said and no longer holds.
    QVERIFY(!text.contains(QStringLiteral("サブフォルダの中までは見ません")));
}

// A core application is enough, since only files, text and images are read and no widget is shown.
QTEST_GUILESS_MAIN(tst_ProgramFolderFiles)
#include "tst_ProgramFolderFiles.moc"
