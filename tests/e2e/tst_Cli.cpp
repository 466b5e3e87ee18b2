// Runs the built mivora-cli on temporary folders and reads its outputs back with ImageMagick.
#include "engine/kit/ImageKit.h"
#include "platform/Cp932.h"
#include "settings/SettingsFields.h"
#include "testutil/ExamplePreset.h"
#include "testutil/FileBytes.h"
#include "testutil/RunProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>

namespace
{

using testutil::Ran;

// Runs the binary from the build's bin folder. By default the child gets the test process's own
// environment, so tests that must hide variables pass an edited copy. The returned Ran carries the
// exit code and both output streams as text.
Ran runCli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return testutil::runProgram(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), args, env);
}

// The example preset turned into a 32 x 24 JPEG at quality 90 with no safe zone, no font and
// 2-pixel stamp margins, reading `in` and writing `out`; `changes` then replaces values by key.
QString writePreset(
    const QString& path, const QString& in, const QString& out, const QHash<QString, QString>& changes = {})
{
    // The base values every preset starts from. Folder paths go through toLatin1, so a test that
    // needs other characters in a folder patches the written bytes afterwards, as
    // presetsFromRealUseConvert does.
    QHash<QByteArray, QByteArray> values
        = { { "InportFolder", in.toLatin1() }, { "ExportFolder", out.toLatin1() }, { "NewWidth", "32" },
              { "NewHeight", "24" }, { "JpegQuality", "90" }, { "IsSafeZone", "0" }, { "FontName", "" },
              { "MarginH", "2" }, { "MarginV", "2" } };
    // QHash::insert replaces the value of a key already present, so a change such as NewWidth=320
    // overrides the base 32. Keys not in the base set, such as Type or ModernSources, are added.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        values.insert(it.key().toLatin1(), it.value().toLatin1());
    // The path is handed back so init can store it in the same expression that writes the file.
    testutil::writeBytes(path, testutil::examplePresetWithValues(values));
    return path;
}

// Writes a solid one-colour picture of w x h pixels. Only a ".bmp" ending gives a BMP; every other
// ending, ".jpeg" included, gives a JPEG at quality 90. The handle is freed whether or not the
// save worked.
bool makePicture(const QString& path, int w, int h)
{
    ImageKit kit;
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(40, 120, 200));
    const ImageHandle handle = kit.adopt(img);
    const bool ok = path.endsWith(QLatin1String(".bmp")) ? kit.IKBmpFileSave(path, handle)
                                                         : kit.IKJpegFileSave(path, handle, false, 90, 2);
    kit.IKFreeMemory(handle);
    return ok;
}

// Width x height as an independent reader sees them.
QString identifySize(const QString& path)
{
    // Uses ImageMagick's identify, so sizes are not read back through the program's own decoder.
    // With the format "%wx%h", a 32 x 24 file prints "32x24". If identify is missing or needs more
    // than 30 s, the result is empty and every size comparison fails.
    QProcess p;
    p.start(QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%wx%h"), path });
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Lists regular files only, without descending into subfolders, in sorted order so comparisons
// with fixed lists do not depend on directory order. With QDir::Files alone, hidden files are left
// out.
QStringList filesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

// Each private slot is one end-to-end test of the command-line program. init runs before each of
// them and gives it a fresh sandbox with empty in and out folders and a matching preset.
class tst_Cli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void help();
    void usageErrors_data();
    void usageErrors();
    void usageMessages_data();
    void usageMessages();
    void missingFolderStopsBeforeTheRun_data();
    void missingFolderStopsBeforeTheRun();
    void presetCannotBeLoaded_data();
    void presetCannotBeLoaded();
    void convertsWithPresetFolders();
    void presetsFromRealUseConvert_data();
    void presetsFromRealUseConvert();
    void runsWithoutDisplay();
    void failedFileGivesOne();
    void readmeExampleRunsAsPrinted();
    void developerLogIsSilentByDefault();
    void quietPrintsOnlyFailures();
    void inputAndOutputReplacePresetFolders();
    void dryRunListsAndWritesNothing();
    void dryRunShowsGuard();
    void sourcesAreNeverReplaced_data();
    void sourcesAreNeverReplaced();
    void dryRunListsWhatTheRunWrites();
    void undecodableNamesAreNamed();
    void modernSourcesListedAndConverted();
    void emptyFolder();
    void defaultPresetConvertsSamples();
    void interruptFinishesCurrentFile_data();
    void interruptFinishesCurrentFile();
    void shardsTogetherConvertTheTree();
    void jpegRecompressionSaysWhereItCannot();

private:
    // Absolute paths inside the current sandbox: the source folder, the target folder and the
    // preset test.pro that points at both.
    QString m_in, m_out, m_preset;
    // Owns the sandbox. Replacing it removes the previous test's folder together with everything
    // the program wrote there.
    QScopedPointer<QTemporaryDir> m_holder;
};

void tst_Cli::init()
{
    // Resetting deletes the old QTemporaryDir before the new one is made, so no output from an
    // earlier test can satisfy a later check.
    m_holder.reset(new QTemporaryDir);
    QVERIFY(m_holder->isValid());
    m_in = m_holder->filePath("in");
    m_out = m_holder->filePath("out");
    QVERIFY(QDir().mkpath(m_in) && QDir().mkpath(m_out));
    // Tests that need other preset values overwrite this same file with writePreset, so m_preset
    // stays valid throughout.
    m_preset = writePreset(m_holder->filePath("test.pro"), m_in, m_out);
}

void tst_Cli::help()
{
    // Help is the one request that must succeed without a preset.
    const Ran r = runCli({ "--help" });
    QCOMPARE(r.code, 0);
    // Every option the program accepts has to appear by name in the help text.
    for (const char* option : { "--input", "--output", "--jobs", "--dry-run", "--quiet", "--help" })
        QVERIFY2(r.out.contains(QLatin1String(option)), option);
    // The help text must also carry its usage heading and its exit-code heading.
    QVERIFY(r.out.contains(QStringLiteral("使い方")));
    QVERIFY(r.out.contains(QStringLiteral("終了コード")));
}

void tst_Cli::usageErrors_data()
{
    // Each row is a malformed command line. Every row must end in exit code 2 before any work
    // starts.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no preset") << QStringList {};
    QTest::newRow("unknown option") << QStringList { "--fast", "x.pro" };
    // Zero lies below the allowed range of 1 to 1024 that usageMessages checks.
    QTest::newRow("jobs zero") << QStringList { "--jobs", "0", "x.pro" };
    QTest::newRow("jobs text") << QStringList { "--jobs=many", "x.pro" };
    // An option that needs a value but comes last has nothing left to take.
    QTest::newRow("input without value") << QStringList { "x.pro", "--input" };
    QTest::newRow("two presets") << QStringList { "a.pro", "b.pro" };
    QTest::newRow("switch with a value") << QStringList { "--dry-run=1", "x.pro" };
    QTest::newRow("empty value") << QStringList { "--output=", "x.pro" };
    // Short switches combined into a single argument are refused, even though -q on its own is
    // accepted in quietPrintsOnlyFailures.
    QTest::newRow("two short switches in one") << QStringList { "-qh", "x.pro" };
}

void tst_Cli::usageErrors()
{
    QFETCH(QStringList, args);
    const Ran r = runCli(args);
    // Exit code 2 marks a usage error. stderr must point to --help and stdout must stay empty, so
    // a script that reads stdout gets nothing by mistake.
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QLatin1String("--help")));
    QVERIFY(r.out.isEmpty());
}

// clang-format off
void tst_Cli::usageMessages_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // the line after "mivora-cli: "
    // Each message is compared whole, so the wording of these strings is part of what the program
    // promises.
    QTest::newRow("no preset") << QStringList {} << "プリセットファイル(.pro)を指定してください。";
    QTest::newRow("unknown long option") << QStringList { "--fast", "x.pro" } << "不明なオプションです: --fast";
    QTest::newRow("unknown short option") << QStringList { "-z", "x.pro" } << "不明なオプションです: -z";
    QTest::newRow("value missing at the end") << QStringList { "x.pro", "--jobs" } << "オプション --jobs には値が必要です。";
    QTest::newRow("empty value") << QStringList { "--input=", "x.pro" } << "オプション --input の値が空です。";
    // 1025 is one past the upper limit of 1024.
    QTest::newRow("jobs too many") << QStringList { "--jobs", "1025", "x.pro" }
        << "--jobs には 1 から 1024 までの整数を指定してください: 1025";
    QTest::newRow("two presets") << QStringList { "a.pro", "b.pro" } << "プリセットファイルは1つだけ指定してください: a.pro b.pro";
    QTest::newRow("switch with a value") << QStringList { "--quiet=yes", "x.pro" }
        << "オプション --quiet は値をとりません: --quiet=yes";
    // Each value breaks the K/N form in a different way: K of 0, K above N, no slash, N of 0, text
    // instead of numbers, three parts, and a negative K. The row name gets "shard " in front so
    // the rows stay unique.
    for (const char* shard : { "0/3", "4/3", "3", "1/0", "a/b", "1/2/3", "-1/2" })
        QTest::newRow(QByteArray("shard ") + shard) << QStringList { "--shard", shard, "x.pro" }
            << QStringLiteral("--shard には K/N (1 ≦ K ≦ N ≦ 100000 の整数) を指定してください: %1").arg(shard);
}
// clang-format on

void tst_Cli::usageMessages()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Ran r = runCli(args);
    QCOMPARE(r.code, 2);
    // All of stderr is compared: the program-name prefix, the message, then a second line pointing
    // to --help, with nothing before or after.
    QCOMPARE(
        r.err, QStringLiteral("mivora-cli: %1\n使い方は mivora-cli --help で表示します。\n").arg(message));
}

// clang-format off
void tst_Cli::missingFolderStopsBeforeTheRun_data()
{
    // Any "%1" in the arguments, folders or message stands for the sandbox root and is filled in
    // by the test.
    QTest::addColumn<QStringList>("args");     // %1 = the sandbox; the preset comes last
    QTest::addColumn<QString>("presetIn");     // the preset's folders; empty: the sandbox's in/out
    QTest::addColumn<QString>("presetOut");
    QTest::addColumn<QString>("message");
    // A source given with --input that does not exist.
    QTest::newRow("--input missing") << QStringList { "--input", "%1/gone" } << "" << ""
        << "変換元ﾌｫﾙﾀﾞがありません: %1/gone";
    // The path exists as a file, because the test creates a.jpg before the run, so it gets a
    // message of its own.
    QTest::newRow("--input is a file") << QStringList { "--input", "%1/in/a.jpg" } << "" << ""
        << "変換元ﾌｫﾙﾀﾞではありません (ﾌｧｲﾙです): %1/in/a.jpg";
    // Here the missing folder comes from the preset rather than from an option.
    QTest::newRow("preset's source missing") << QStringList {} << "%1/gone" << ""
        << "変換元ﾌｫﾙﾀﾞがありません: %1/gone";
    QTest::newRow("--output missing") << QStringList { "--output", "%1/nowhere" } << "" << ""
        << "出力先ﾌｫﾙﾀﾞがありません: %1/nowhere";
    QTest::newRow("preset's target missing") << QStringList {} << "" << "%1/nowhere"
        << "出力先ﾌｫﾙﾀﾞがありません: %1/nowhere";
    // A dry run checks the target folder too, so it stops with exit code 2 before listing
    // anything.
    QTest::newRow("--output missing, dry run") << QStringList { "--dry-run", "--output", "%1/nowhere" } << "" << ""
        << "出力先ﾌｫﾙﾀﾞがありません: %1/nowhere";
}
// clang-format on

void tst_Cli::missingFolderStopsBeforeTheRun()
{
    QFETCH(QStringList, args);
    QFETCH(QString, presetIn);
    QFETCH(QString, presetOut);
    QFETCH(QString, message);
    const QString root = m_holder->path();
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    // An empty column keeps the sandbox's own folder. Otherwise the root is substituted into the
    // preset's folder.
    writePreset(m_preset, presetIn.isEmpty() ? m_in : presetIn.arg(root),
        presetOut.isEmpty() ? m_out : presetOut.arg(root));
    // The loop edits each argument in place through the reference. args is the test's own copy
    // from QFETCH.
    for (QString& a : args)
        a = a.arg(root);
    // Without XDG_RUNTIME_DIR, as under cron: Qt's warning about it stays out of the output.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this variable Qt may warn on stderr, and the exact comparison below would then fail.
    env.remove("XDG_RUNTIME_DIR");
    // The preset is appended so that it always comes after the options.
    const Ran r = runCli(args << m_preset, env);
    QCOMPARE(r.code, 2);
    // Unlike usage errors, a missing folder gives exactly one line with no hint about --help,
    // although the exit code is 2 in both cases.
    QCOMPARE(r.err, QStringLiteral("mivora-cli: %1\n").arg(message.arg(root)));
    QCOMPARE(r.out, QString());
    QVERIFY(filesIn(m_out).isEmpty());
    // The program must not create a missing target folder.
    QVERIFY(!QFileInfo::exists(root + "/nowhere"));
}

void tst_Cli::presetCannotBeLoaded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // The expected code is looked up in the settings field table instead of being written as a
    // number, so the test follows the table if the table changes.
    const int typeCode = findSettingsField("Type", "Type")->errorCode;
    QTest::newRow("missing file") << "missing" << QStringLiteral("見つかりません");
    QTest::newRow("a folder") << "folder" << QStringLiteral("読み込めません");
    // "@" in the expected text stands for the preset's path and is replaced once the path is
    // known.
    QTest::newRow("type out of range")
        << "badType" << QStringLiteral("エラーコード %1): @ ([Type] Type の値「10」)").arg(typeCode);
    QTest::newRow("width missing") << "noWidth"
                                   << QStringLiteral("エラーコード 1004): @ ([Kihon] NewWidth がありません)");
    QTest::newRow("height not a number")
        << "textHeight" << QStringLiteral("エラーコード 1005): @ ([Kihon] NewHeight の値「tall」)");
    QTest::newRow("own number empty")
        << "emptySpeed" << QStringLiteral("エラーコード 1049): @ ([Mivora] AvifSpeed の値「」)");
    // Only the code is checked, because the folder in the message is 40000 characters long.
    QTest::newRow("folder too long to read") << "longFolder" << QStringLiteral("エラーコード 1001");
    // No expected text: for random bytes only the exit code is checked.
    QTest::newRow("random bytes") << "random" << QString();
}

void tst_Cli::presetCannotBeLoaded()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    // A separate file from m_preset. For the "missing" kind nothing is ever written to it, so the
    // path does not exist.
    QString preset = m_holder->filePath("other.pro");
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(preset));
    if (kind == QLatin1String("badType"))
        writePreset(preset, m_in, m_out, { { "Type", "10" } });
    if (kind == QLatin1String("noWidth")) {
        writePreset(preset, m_in, m_out);
        // Removes the whole NewWidth line including its CRLF ending. If the writer ended lines
        // differently, nothing would be removed and the preset would load, so the test would fail
        // on the exit code.
        QVERIFY(testutil::writeBytes(preset, testutil::readBytes(preset).replace("NewWidth=32\r\n", "")));
    }
    if (kind == QLatin1String("textHeight"))
        writePreset(preset, m_in, m_out, { { "NewHeight", "tall" } });
    if (kind == QLatin1String("emptySpeed"))
        writePreset(preset, m_in, m_out, { { "AvifSpeed", "" } });
    // Only the rows above use "@". The longFolder and random rows have no "@", so running this
    // before their branches changes nothing.
    expected.replace(QLatin1Char('@'), preset);
    if (kind == QLatin1String("longFolder"))
        writePreset(preset, QLatin1Char('/') + QString(40000, QLatin1Char('d')), m_out);
    if (kind == QLatin1String("random")) {
        // Random bytes hold no keys, so no size: what matters is that it neither crashes nor
        // converts garbage.
        QFile f(preset);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray junk;
        // A fixed seed makes the 4096 bytes the same on every run, so a failure can be repeated.
        quint32 x = 12345;
        for (int i = 0; i < 4096; ++i) {
            x = x * 1103515245u + 12345u;
            // The top byte of each new state is the one taken as output.
            junk += char(x >> 24);
        }
        f.write(junk);
    }
    // The folders are given, so nothing can reach the program folder's own Export.
    const Ran r = runCli({ "--input", m_in, "--output", m_out, preset });
    if (kind == QLatin1String("random")) {
        // Any of the program's three defined exit codes passes, which means the program ended
        // normally with one of its own codes.
        QVERIFY2(r.code == 0 || r.code == 1 || r.code == 2, qPrintable(r.err));
        return;
    }
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QVERIFY(filesIn(m_out).isEmpty());
}

void tst_Cli::convertsWithPresetFolders()
{
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    QVERIFY(makePicture(m_in + "/b.bmp", 48, 64));
    QVERIFY(makePicture(m_in + "/c.jpeg", 100, 50));
    // Two jobs convert in parallel. Every output takes the ".jpg" ending, so b.bmp becomes b.jpg
    // and c.jpeg becomes c.jpg.
    const Ran r = runCli({ "--jobs", "2", m_preset });
    QCOMPARE(r.code, 0);
    QCOMPARE(filesIn(m_out), QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
    // The source is the portrait 48 x 64, yet the output still comes out at exactly the preset's
    // 32 x 24.
    QCOMPARE(identifySize(m_out + "/b.jpg"), QStringLiteral("32x24"));
    // Not a terminal: one plain line per file, then the summary.
    QCOMPARE(r.out.count(QLatin1String(" -> ")), 3);
    // No ESC character may appear, so stdout as a pipe gets no terminal control sequences.
    QVERIFY(!r.out.contains(QChar(0x1b)));
    QVERIFY(r.out.contains(QStringLiteral("変換: 3 ﾌｧｲﾙ")));
    QVERIFY(r.out.contains(QStringLiteral("失敗: 0 ﾌｧｲﾙ")));
}

void tst_Cli::presetsFromRealUseConvert_data()
{
    // The path is relative to the sandbox. mkpath creates every level of it.
    QTest::addColumn<QString>("folder"); // the source folder on disk, below the test folder
    QTest::addColumn<bool>("byteOrderMark");
    // This row keeps the plain folder name "in" and tests only the byte-order mark.
    QTest::newRow("byte-order mark") << QStringLiteral("in") << true;
    // Stored as CP932, U+301C comes back as U+FF5E, U+2212 as U+FF0D.
    QTest::newRow("look-alike folder") << QStringLiteral("旅行〜北海道/写真−1") << false;
    // 64 Japanese characters: 135 bytes as stored.
    QTest::newRow("long folder") << QStringLiteral("写真/") + QString(62, QChar(0x65C5))
            + QStringLiteral("/x")
                                 << false;
}

void tst_Cli::presetsFromRealUseConvert()
{
    QFETCH(QString, folder);
    QFETCH(bool, byteOrderMark);
    const QString in = m_holder->filePath(folder);
    QVERIFY(QDir().mkpath(in));
    QVERIFY(makePicture(in + "/a.jpg", 64, 48));
    // "@" is a placeholder so that the folder line can be swapped at byte level. The real folder
    // is written in CP932 bytes instead of going through writePreset's Latin-1 conversion.
    writePreset(m_preset, QStringLiteral("@"), m_out);
    QByteArray stored;
    // encode returns false when some character has no CP932 form, and the test stops there.
    QVERIFY(Cp932::encode(in, stored));
    // Only the line starting "InportFolder=@" is changed; the ExportFolder line stays as written.
    QByteArray preset = testutil::readBytes(m_preset).replace("InportFolder=@", "InportFolder=" + stored);
    if (byteOrderMark)
        preset.prepend("\xEF\xBB\xBF");
    QVERIFY(testutil::writeBytes(m_preset, preset));
    const Ran r = runCli({ m_preset });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(filesIn(m_out), QStringList({ "a.jpg" }));
    QCOMPARE(identifySize(m_out + "/a.jpg"), QStringLiteral("32x24"));
}

void tst_Cli::runsWithoutDisplay()
{
    // The date stamp draws text; with no display and no platform chosen it must still work.
    writePreset(
        m_preset, m_in, m_out, { { "IsTimeStamp", "1" }, { "NewWidth", "320" }, { "NewHeight", "240" } });
    // A real camera photo from the fixtures, so the stamp is drawn over real content at 320 x 240.
    QVERIFY(QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/Canon_40D.jpg"), m_in + "/photo.jpg"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these three variables removed, Qt gets neither a chosen platform nor a display to
    // connect to. The run must still succeed.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const Ran r = runCli({ m_preset }, env);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(identifySize(m_out + "/photo.jpg"), QStringLiteral("320x240"));
}

void tst_Cli::failedFileGivesOne()
{
    QVERIFY(makePicture(m_in + "/good.jpg", 64, 48));
    QFile bad(m_in + "/bad.jpg");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The file has a .jpg name but holds plain text.
    bad.write("this is no picture");
    bad.close();
    const Ran r = runCli({ m_preset });
    // Exit code 1 means some file failed while the rest were still converted.
    QCOMPARE(r.code, 1);
    QCOMPARE(filesIn(m_out), QStringList({ "good.jpg" }));
    QVERIFY(r.out.contains(QStringLiteral("失敗: 1 ﾌｧｲﾙ")));
    // The two bytes named in the message are the first two characters of the text written into
    // bad.jpg.
    QVERIFY2(
        r.out.contains(QStringLiteral(
            "  bad.jpg: 読み込めません: JPEG ではありません (Not a JPEG file: starts with 0x74 0x68)\n")),
        qPrintable(r.out));

    // Photos cut short are failures by name too, not pictures with grey rows.
    QVERIFY(QFile::remove(m_in + "/bad.jpg"));
    // The earlier output is removed so the second run has to write good.jpg again.
    QVERIFY(QFile::remove(m_out + "/good.jpg"));
    QVERIFY(makePicture(m_in + "/whole.bmp", 64, 48));
    // Both pictures are read from the source folder, where good.jpg still is.
    const QByteArray jpeg = testutil::readBytes(m_in + "/good.jpg"),
                     bmp = testutil::readBytes(m_in + "/whole.bmp");
    // Integer arithmetic keeps the first two thirds: a 900-byte file becomes 600 bytes.
    QVERIFY(testutil::writeBytes(m_in + "/cut.jpg", jpeg.left(jpeg.size() * 2 / 3)));
    QVERIFY(testutil::writeBytes(m_in + "/cut.bmp", bmp.left(bmp.size() * 2 / 3)));
    const Ran cut = runCli({ m_preset });
    QCOMPARE(cut.code, 1);
    // Neither cut file leaves an output. good and whole are converted, and there are two failures.
    QCOMPARE(filesIn(m_out), QStringList({ "good.jpg", "whole.jpg" }));
    QVERIFY(cut.out.contains(QStringLiteral("失敗: 2 ﾌｧｲﾙ")));
    QVERIFY2(cut.out.contains(QStringLiteral("  cut.jpg: 読み込めません: JPEG ﾌｧｲﾙが途中で切れています\n")),
        qPrintable(cut.out));
    QVERIFY2(cut.out.contains(QStringLiteral("  cut.bmp: 読み込めません: BMP ﾌｧｲﾙが途中で切れています\n")),
        qPrintable(cut.out));
}

void tst_Cli::readmeExampleRunsAsPrinted()
{
    // The commands of the README's example, with the build folder and /tmp/small moved into
    // the sandbox, run on a machine where the target folder does not exist yet.
    const QString readme
        = QString::fromUtf8(testutil::readBytes(QStringLiteral(MIVORA_SOURCE_DIR "/README.md")));
    // The README is searched for the heading of its example. at > 0 only requires that the heading
    // is not the very first character.
    const qsizetype at = readme.indexOf(QStringLiteral("Example, with the default preset"));
    QVERIFY(at > 0);
    QStringList commands;
    // Lines after the heading that start with four spaces and "$ " are commands; mid(6) drops that
    // prefix. Indented lines without "$ " are shown output and are skipped. The first unindented
    // line after a command ends the example.
    for (const QString& line : readme.mid(at).split(u'\n').mid(1)) {
        if (line.startsWith(QLatin1String("    $ ")))
            commands << line.mid(6);
        else if (!commands.isEmpty() && !line.startsWith(QLatin1String("    ")))
            break;
    }
    // The README has to hold at least one command, or the example would silently test nothing.
    QVERIFY(!commands.isEmpty());
    const QString small = m_holder->filePath("tmp/small");
    // set -e stops the script at the first failing command, so bash's exit code reports it.
    QString script = QStringLiteral("set -e\n");
    // c is a copy, so the replacements do not change commands.
    for (QString c : commands)
        script += c.replace(QLatin1String("build/bin/"), QStringLiteral(MIVORA_BIN_DIR "/"))
                      .replace(QLatin1String("/tmp/small"), small)
            + u'\n';
    // Only the parent tmp folder is created. tmp/small must be created by the README's own
    // commands, as on a fresh machine.
    QVERIFY(QDir().mkpath(m_holder->filePath("tmp")));
    QProcess p;
    p.start(QStringLiteral("bash"), { QStringLiteral("-c"), script });
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, qPrintable(script + out + QString::fromUtf8(p.readAllStandardError())));
    // The expected count is the number of sample JPEGs installed in bin/Inport.
    const int samples
        = QDir(QStringLiteral(MIVORA_BIN_DIR "/Inport")).entryList({ "*.jpg" }, QDir::Files).size();
    QVERIFY(out.contains(QStringLiteral("変換: %1 ﾌｧｲﾙ").arg(samples)));
    QCOMPARE(filesIn(small).size(), samples);
}

void tst_Cli::developerLogIsSilentByDefault()
{
    QFile bad(m_in + "/bad.jpg");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture");
    bad.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without QT_LOGGING_RULES the program's default categories apply. The pattern puts the
    // category before every message, so lines can be matched by category.
    env.remove("QT_LOGGING_RULES");
    env.insert("QT_MESSAGE_PATTERN", "%{category}: %{message}");
    Ran r = runCli({ "--quiet", m_preset }, env);
    QCOMPARE(r.code, 1);
    // With default logging and --quiet, a failed file must leave stderr completely empty.
    QCOMPARE(r.err, QString());

    // Switched on, each layer says what a developer needs about the failed file.
    env.insert("QT_LOGGING_RULES", "mivora.*=true");
    r = runCli({ "--quiet", m_preset }, env);
    QCOMPARE(r.code, 1);
    const QStringList lines = r.err.split(u'\n');
    // True if any stderr line starts with the category prefix and contains the text.
    auto has = [&](const QString& prefix, const QString& text) {
        for (const QString& l : lines)
            if (l.startsWith(prefix) && l.contains(text))
                return true;
        return false;
    };
    // The cli layer names the preset, the kit layer names the decoder's reason, and the engine
    // layer names the file.
    QVERIFY2(has("mivora.cli: ", m_preset), qPrintable(r.err));
    QVERIFY2(has("mivora.kit: ", "Not a JPEG file"), qPrintable(r.err));
    QVERIFY2(has("mivora.engine: ", "bad.jpg"), qPrintable(r.err));
}

void tst_Cli::quietPrintsOnlyFailures()
{
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    // On success --quiet prints nothing at all, not even the totals.
    Ran r = runCli({ "--quiet", m_preset });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(filesIn(m_out), QStringList({ "a.jpg" }));

    QFile bad(m_in + "/z.bmp");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The text begins like a BMP file but holds nothing usable.
    bad.write("BM broken");
    bad.close();
    // "-q" is the short form of --quiet.
    r = runCli({ "-q", m_preset });
    QCOMPARE(r.code, 1);
    // Exactly one line, and that line names the failed file.
    QCOMPARE(r.out.trimmed().split('\n').size(), 1);
    QVERIFY(r.out.startsWith(QStringLiteral("失敗: z.bmp: ")));
}

void tst_Cli::inputAndOutputReplacePresetFolders()
{
    // Both of the preset's folders are missing, so the run can only succeed through the two
    // options.
    writePreset(m_preset, "/no/such/in", "/no/such/out");
    const QString in2 = m_holder->filePath("photos"), out2 = m_holder->filePath("small");
    QVERIFY(QDir().mkpath(in2) && QDir().mkpath(out2));
    QVERIFY(makePicture(in2 + "/p.jpg", 64, 48));
    // m_in and m_out are named by neither the preset nor the options, so they must stay untouched.
    QVERIFY(makePicture(m_in + "/unused.jpg", 64, 48));
    // Relative folders are taken from the working folder.
    QProcess p;
    // The working folder is the sandbox, so "photos" and "small" resolve inside it.
    p.setWorkingDirectory(m_holder->path());
    p.start(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"),
        { "--input", "photos", "--output=small", "--jobs=1", m_preset });
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(filesIn(out2), QStringList({ "p.jpg" }));
    QVERIFY(filesIn(m_out).isEmpty());
}

void tst_Cli::dryRunListsAndWritesNothing()
{
    // a.jpg and a.bmp both map to the output a.jpg. The kinds are listed JPEG first, so a.bmp
    // comes later and wins.
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    QVERIFY(makePicture(m_in + "/a.bmp", 64, 48));
    QVERIFY(makePicture(m_in + "/b.jpeg", 64, 48));
    const Ran r = runCli({ "--dry-run", m_preset });
    QCOMPARE(r.code, 0);
    // A dry run leaves the target folder empty.
    QVERIFY(filesIn(m_out).isEmpty());
    const QString outA = QDir(m_out).filePath("a.jpg");
    // The earlier source is marked in square brackets as replaced later. The later one is marked
    // in round brackets as replacing it. dryRunListsWhatTheRunWrites treats "  [" as not written.
    QVERIFY2(r.out.contains(
                 QStringLiteral("a.jpg -> ") + outA + QStringLiteral("  [後の a.bmp に置き換えられます]")),
        qPrintable(r.out));
    QVERIFY(r.out.contains(
        QStringLiteral("a.bmp -> ") + outA + QStringLiteral("  (先の a.jpg の出力を置き換えます)")));
    // An entry without a clash ends right after its path, with no note.
    QVERIFY(r.out.contains(QStringLiteral("b.jpeg -> ") + QDir(m_out).filePath("b.jpg") + '\n'));
}

void tst_Cli::modernSourcesListedAndConverted()
{
    // With [Mivora] ModernSources=1 the list takes the newer kinds after the original three;
    // a.jpg and a.heic share one output name, the later one wins.
    const QString fixtures = QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/sources/");
    writePreset(m_preset, m_in, m_out, { { "ModernSources", "1" } });
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    QVERIFY(QFile::copy(fixtures + "exif6.heic", m_in + "/a.heic"));
    QVERIFY(QFile::copy(fixtures + "dated.webp", m_in + "/w.webp"));
    QVERIFY(QFile::copy(fixtures + "deep16.tif", m_in + "/t.tif"));
    const Ran r = runCli({ "--dry-run", m_preset });
    QCOMPARE(r.code, 0);
    // The list of kinds keeps JPEG and BMP first, followed by the newer kinds in a fixed order.
    QVERIFY2(
        r.out.contains(QStringLiteral(
            "読み込む種類: *.jpg *.jpeg *.bmp *.heic *.heif *.avif *.webp *.png *.tif *.tiff *.jxl *.dng "
            "*.cr2 *.cr3 *.nef *.arw *.raf *.orf *.rw2 *.pef *.srw\n")),
        qPrintable(r.out));
    const QString outA = QDir(m_out).filePath("a.jpg");
    QVERIFY2(r.out.contains(
                 QStringLiteral("a.jpg -> ") + outA + QStringLiteral("  [後の a.heic に置き換えられます]")),
        qPrintable(r.out));
    // Files are listed in the order of their kinds, so HEIC comes before WebP and WebP before
    // TIFF.
    QVERIFY(r.out.indexOf(QStringLiteral("a.heic")) < r.out.indexOf(QStringLiteral("w.webp")));
    QVERIFY(r.out.indexOf(QStringLiteral("w.webp")) < r.out.indexOf(QStringLiteral("t.tif")));

    const Ran run = runCli({ m_preset });
    QCOMPARE(run.code, 0);
    // Four sources give three outputs, because a.heic replaces the output of a.jpg.
    QCOMPARE(filesIn(m_out), QStringList({ "a.jpg", "t.jpg", "w.jpg" }));
    QCOMPARE(identifySize(m_out + "/a.jpg"), QStringLiteral("32x24"));
    QCOMPARE(identifySize(m_out + "/t.jpg"), QStringLiteral("32x24"));

    // The same preset without the key reads JPEG and BMP only.
    writePreset(m_preset, m_in, m_out, { { "ModernSources", "0" } });
    const Ran old = runCli({ "--dry-run", m_preset });
    QVERIFY(old.out.contains(QStringLiteral("読み込む種類: *.jpg *.jpeg *.bmp\n")));
    QVERIFY(!old.out.contains(QStringLiteral("a.heic")));
}

void tst_Cli::sourcesAreNeverReplaced_data()
{
    // The path is relative to m_in; a folder part is created first.
    QTest::addColumn<QString>("source"); // the one photo in the source folder
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    // Rows with code 2 would write an output over their own source.
    QTest::newRow("jpeg into its own folder") << "a.jpg" << QStringList {} << 2;
    QTest::newRow("dry run too") << "a.jpg" << QStringList { "--dry-run" } << 2;
    // With Subfolders=1, the tree mirrored into its own top puts sub/a.jpg exactly onto its
    // source.
    QTest::newRow("tree into its own top") << "sub/a.jpg" << QStringList {} << 2;
    // x.heic becomes x.jpg, a different file, so converting beside the source is allowed and the
    // run succeeds.
    QTest::newRow("heic to jpeg beside it") << "x.heic" << QStringList {} << 0;
}

void tst_Cli::sourcesAreNeverReplaced()
{
    QFETCH(QString, source);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    // ModernSources is needed for the HEIC row and Subfolders for the tree row.
    writePreset(m_preset, m_in, m_out, { { "ModernSources", "1" }, { "Subfolders", "1" } });
    const QString path = m_in + '/' + source;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (source.endsWith(".heic"))
        QVERIFY(QFile::copy(QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/sources/exif6.heic"), path));
    else
        QVERIFY(makePicture(path, 64, 48));
    const QByteArray before = testutil::readBytes(path);
    // The same folder by another spelling: still the same files.
    const Ran r = runCli(options << "--output" << m_in + "/." << m_preset);
    QCOMPARE(r.code, code);
    // In every row, including the one that succeeds, the source's bytes stay the same.
    QCOMPARE(testutil::readBytes(path), before);
    if (code == 2) {
        // The refusal names the file it would have replaced and writes nothing to stdout.
        QVERIFY2(r.err.startsWith("mivora-cli: ") && r.err.contains(QFileInfo(source).fileName()),
            qPrintable(r.err));
        QCOMPARE(r.out, QString());
    } else {
        QCOMPARE(identifySize(m_in + "/x.jpg"), QStringLiteral("32x24"));
    }
}

void tst_Cli::dryRunListsWhatTheRunWrites()
{
    // Numbered names, names apart only by case, an output already there and a folder in the way:
    // every name the dry run lists as written is written, and nothing else.
    writePreset(m_preset, m_in, m_out, { { "AddNumber", "1" }, { "Subfolders", "1" } });
    // q.jpg and Q.jpg differ only in case; k/ adds a subfolder.
    for (const char* n : { "a.jpg", "a_2.jpg", "q.jpg", "Q.jpg", "k/a.jpg", "k/m.jpg" })
        QVERIFY(QDir().mkpath(QFileInfo(m_in + '/' + n).path()) && makePicture(m_in + '/' + n, 64, 48));
    QVERIFY(makePicture(m_in + "/a.bmp", 64, 48));
    // An 8 x 8 a.jpg is already in the target before the run.
    QVERIFY(makePicture(m_out + "/a.jpg", 8, 8));
    // A folder named m.jpg sits where k/m.jpg's output would go.
    QVERIFY(QDir().mkpath(m_out + "/k/m.jpg"));
    const Ran dry = runCli({ "--dry-run", m_preset });
    QCOMPARE(dry.code, 0);
    QStringList listed;
    for (const QString& line : dry.out.split('\n')) {
        // Entries are lines with " -> " after their first character. Entries with a "  [" note are
        // not written. The target is the text after the arrow, cut at any "  (" note, made
        // relative to m_out.
        const qsizetype arrow = line.indexOf(" -> ");
        if (arrow > 0 && !line.contains("  ["))
            listed << QDir(m_out).relativeFilePath(line.mid(arrow + 4).section("  (", 0, 0));
    }
    listed.sort();
    // Seven sources give seven listed targets.
    QCOMPARE(listed.size(), 7);
    // Three parallel jobs must still choose the same names as the dry run.
    const Ran run = runCli({ "--jobs", "3", m_preset });
    QCOMPARE(run.code, 0);
    QStringList written;
    QDirIterator it(m_out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(m_out).relativeFilePath(it.next());
        // The pre-existing a.jpg is left out, so the comparison also requires that the dry run
        // never lists a.jpg as a target. The folder k/m.jpg is not a file and is not iterated.
        if (file != "a.jpg")
            written << file;
    }
    written.sort();
    QCOMPARE(written, listed);
}

void tst_Cli::undecodableNamesAreNamed()
{
#ifdef Q_OS_UNIX
    // A Shift-JIS name (カメラ.jpg) beside a plain photo: named, escaped, and a failure.
    QVERIFY(makePicture(m_in + "/ok.jpg", 64, 48));
    // The name is put together from raw bytes after the encoded folder, so it never passes through
    // QString's file-name encoding.
    const QByteArray sjis = QFile::encodeName(m_in) + "/\x83J\x83\x81\x83\x89.jpg";
    QVERIFY(QFile::copy(m_in + "/ok.jpg", m_in + "/tmp.jpg"));
    // A copy is renamed with the C library so the raw byte name reaches the file system unchanged.
    QCOMPARE(std::rename(QFile::encodeName(m_in + "/tmp.jpg").constData(), sjis.constData()), 0);
    // The expected display form: bytes shown as "\x" with two hex digits, printable ones such as
    // "J" as they are.
    const QString shown = QStringLiteral("\\x83J\\x83\\x81\\x83\\x89.jpg");
    const Ran dry = runCli({ "--dry-run", m_preset });
    QCOMPARE(dry.code, 0);
    // The dry run still exits with 0 but marks the file as unreadable.
    QVERIFY2(dry.out.contains(shown + "  [読み込めません"), qPrintable(dry.out));
    const Ran r = runCli({ m_preset });
    QCOMPARE(r.code, 1);
    // The real run reports the same escaped name as a failure and exits with 1.
    QVERIFY2(r.out.contains(shown + ": 読み込めません"), qPrintable(r.out));
    QCOMPARE(filesIn(m_out), QStringList { "ok.jpg" });
#else
    // The test is skipped on systems whose file names are not raw bytes.
    QSKIP("names are UTF-16 on this system");
#endif
}

void tst_Cli::dryRunShowsGuard()
{
    // OverWrite=1 makes the run refuse to replace an output, whether it was there before or comes
    // from an earlier source.
    writePreset(m_preset, m_in, m_out, { { "OverWrite", "1" } });
    QVERIFY(makePicture(m_in + "/a.jpg", 64, 48));
    QVERIFY(makePicture(m_in + "/a.bmp", 64, 48));
    QVERIFY(makePicture(m_in + "/b.jpg", 64, 48));
    QVERIFY(makePicture(m_out + "/b.jpg", 8, 8)); // already there
    // --quiet does not shorten the dry run's list.
    const Ran r = runCli({ "--dry-run", "--quiet", m_preset });
    QCOMPARE(r.code, 0);
    // Under this guard a.bmp is skipped because a.jpg writes the name first, the reverse of
    // dryRunListsAndWritesNothing, where the later file wins.
    QVERIFY2(r.out.contains(QStringLiteral("a.bmp -> ") + QDir(m_out).filePath("a.jpg")
                 + QStringLiteral("  [上書き禁止: 先の a.jpg が書き出すため変換しません]")),
        qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("b.jpg -> ") + QDir(m_out).filePath("b.jpg")
        + QStringLiteral("  [上書き禁止: 既にあるため変換しません]")));
    // After the dry run the existing 8 x 8 file is unchanged and no output has been added.
    QCOMPARE(identifySize(m_out + "/b.jpg"), QStringLiteral("8x8"));
    QCOMPARE(filesIn(m_out), QStringList({ "b.jpg" }));

    // The real run does what the list said.
    const Ran run = runCli({ m_preset });
    QCOMPARE(run.code, 0);
    // The two files skipped are a.bmp and b.jpg.
    QVERIFY(run.out.contains(QStringLiteral("上書き禁止で変換せず: 2 ﾌｧｲﾙ")));
    QCOMPARE(identifySize(m_out + "/b.jpg"), QStringLiteral("8x8"));
    // Only a.jpg is newly written; b.jpg is still the old 8 x 8 file.
    QCOMPARE(filesIn(m_out), QStringList({ "a.jpg", "b.jpg" }));
}

void tst_Cli::emptyFolder()
{
    // An empty text file is the folder's only content. It matches none of the kinds, so nothing
    // qualifies.
    QFile other(m_in + "/notes.txt");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    const Ran r = runCli({ m_preset });
    QCOMPARE(r.code, 0);
    // With nothing to convert the run succeeds, and stdout is exactly one line with no totals.
    QCOMPARE(r.out, QStringLiteral("変換対象ﾌｧｲﾙが見つかりませんでした!?\n"));
}

void tst_Cli::defaultPresetConvertsSamples()
{
    // The installed preset leaves both folders empty, so they lie below the program folder:
    // the sample photos are found there. The output goes to the sandbox.
    const QString bin = QStringLiteral(MIVORA_BIN_DIR);
    // At least three sample JPEGs have to be installed beside the binary for this test to mean
    // anything.
    const QStringList samples = QDir(bin + "/Inport").entryList({ "*.jpg" }, QDir::Files);
    QVERIFY(samples.size() >= 3);
    // The installed default preset is run with only --output given, so the source comes from the
    // program folder.
    const Ran r = runCli({ "--output", m_out, bin + QStringLiteral("/標準設定.pro") });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(filesIn(m_out).size(), samples.size());
    QVERIFY(r.out.contains(QStringLiteral("変換: %1 ﾌｧｲﾙ").arg(samples.size())));
}

void tst_Cli::interruptFinishesCurrentFile_data()
{
    // Signal numbers are stored as ints because the data columns need a registered type.
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    // By the usual 128-plus-signal convention, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    // What timeout, Slurm and systemd send.
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

void tst_Cli::interruptFinishesCurrentFile()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    // Enough work that the run is still going when the first file has been reported.
    for (int i = 0; i < 16; ++i)
        QVERIFY(makePicture(m_in + QStringLiteral("/p%1.jpg").arg(i), 2400, 1600));
    QProcess p;
    // One job converts one file at a time, so the interrupt lands between or inside single files.
    p.start(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), { "--jobs", "1", m_preset });
    QVERIFY(p.waitForStarted());
    QByteArray out;
    // Polls for up to 60 s. Output read on each poll is added to out, because
    // readAllStandardOutput consumes it.
    QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("[1/16]"), 60000);
    ::kill(p.processId(), signal);
    QVERIFY(p.waitForFinished(60000));
    out += p.readAllStandardOutput();
    // NormalExit with the expected code shows that the program handled the signal and chose its
    // own exit code rather than being killed by it.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString text = QString::fromUtf8(out);
    QVERIFY2(text.contains(QStringLiteral("中断しました: 16 ﾌｧｲﾙ中")), qPrintable(text));
    // Every file that was started is complete; nothing half-written or temporary is left.
    const QStringList written = filesIn(m_out);
    // At least one file finished before the signal, and not all sixteen.
    QVERIFY(!written.isEmpty() && written.size() < 16);
    for (const QString& name : written) {
        QVERIFY2(name.startsWith('p') && name.endsWith(QLatin1String(".jpg")), qPrintable(name));
        // Each output that exists has the full 32 x 24 size.
        QCOMPARE(identifySize(m_out + "/" + name), QStringLiteral("32x24"));
    }
    // Counting hidden files too means no dot-named temporary file may be left beside the finished
    // outputs.
    QVERIFY(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size() == written.size());
}

void tst_Cli::jpegRecompressionSaysWhereItCannot()
{
    // JPEG XL with the JPEG kept as it is: a JPEG of the output size is given back byte for
    // byte by djxl; one that must be scaled is encoded from its pixels, and the run says so
    // after the file and once in the totals.
    if (QStandardPaths::findExecutable("djxl").isEmpty())
        QSKIP("djxl is not installed (scripts/setup.sh installs libjxl-tools)");
    // With these settings the outputs take the ".jxl" ending, as the expected names show.
    writePreset(
        m_preset, m_in, m_out, { { "ModernSources", "1" }, { "Type", "9" }, { "JxlRecompressJpeg", "1" } });
    // a.jpg is already the output size of 32 x 24; b and c at 64 x 48 must be scaled.
    QVERIFY(makePicture(m_in + "/a.jpg", 32, 24));
    QVERIFY(makePicture(m_in + "/b.jpg", 64, 48));
    QVERIFY(makePicture(m_in + "/c.jpg", 64, 48));
    const Ran r = runCli({ "--jobs", "1", m_preset });
    QCOMPARE(r.code, 0);
    const QString note = QStringLiteral("JPEGの無劣化変換は使えません: 大きさが変わるため");
    // The line for a.jpg ends right after its target, with no note.
    QVERIFY2(r.out.contains(QStringLiteral("a.jpg -> ") + QDir(m_out).filePath("a.jxl") + u'\n'),
        qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("b.jpg -> ") + QDir(m_out).filePath("b.jxl")
                 + QStringLiteral("  [") + note + QStringLiteral("]\n")),
        qPrintable(r.out));
    // The totals count b and c once each: 2 files.
    QVERIFY2(r.out.contains(note + QStringLiteral(" (2 ﾌｧｲﾙ)\n")), qPrintable(r.out));
    // djxl turns a.jxl back into a JPEG inside the sandbox.
    QCOMPARE(testutil::runProgram("djxl", { QDir(m_out).filePath("a.jxl"), m_out + "/a-back.jpg" }).code, 0);
    // The rebuilt JPEG must equal the source byte for byte.
    QVERIFY(testutil::readBytes(m_out + "/a-back.jpg") == testutil::readBytes(m_in + "/a.jpg"));
}

// The test runs under a QCoreApplication without a GUI, so the test itself needs no display.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_Cli.moc"

void tst_Cli::shardsTogetherConvertTheTree()
{
    // Built directly rather than through writePreset, with UTF-8 folders. NamePattern
    // "{folder}{title}" together with Subfolders=1 gives names that mirror the tree.
    const QByteArray preset = testutil::examplePresetWithValues(
        { { "InportFolder", m_in.toUtf8() }, { "ExportFolder", m_out.toUtf8() }, { "NewWidth", "32" },
            { "NewHeight", "24" }, { "IsSafeZone", "0" }, { "FontName", "" }, { "Subfolders", "1" },
            { "NamePattern", "{folder}{title}" } });
    testutil::writeBytes(m_preset, preset);
    // Seven sources in three levels; x/a.jpg and x/a.bmp map to one output.
    for (const char* f : { "a.jpg", "b.bmp", "x/a.jpg", "x/a.bmp", "x/y/c.jpg", "z/d.jpeg", "z/e.jpg" }) {
        QVERIFY(QDir().mkpath(QFileInfo(m_in + "/" + f).path()));
        QVERIFY(makePicture(m_in + "/" + f, 40, 30));
    }
    const QString whole = m_holder->filePath("whole");
    QVERIFY(QDir().mkpath(whole));
    // A single unsharded run into a separate folder is the reference.
    QCOMPARE(runCli({ "--output", whole, m_preset }).code, 0);
    // The three shards write into the preset's own target one after another, and each must
    // succeed.
    for (const char* shard : { "1/3", "2/3", "3/3" })
        QCOMPARE(runCli({ "--shard", shard, "--jobs", "2", m_preset }).code, 0);
    // Lists every file below root, relative to it, in sorted order.
    auto tree = [](const QString& root) {
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    };
    // The shards together must produce exactly the reference tree, with no file missing or added.
    QCOMPARE(tree(m_out), tree(whole));
    // Seven sources give six outputs.
    QCOMPARE(tree(whole).size(), 6); // x/a.jpg and x/a.bmp meet in one name
    // Outputs must be byte-identical, whichever shard or job produced them.
    for (const QString& f : tree(whole))
        QCOMPARE(testutil::readBytes(m_out + "/" + f), testutil::readBytes(whole + "/" + f));
}
