// The progress window over real runs in a sandbox: the run, cancelling it (button, close box,
// Escape), the failure summary, the no-files state, the window position, and the run command
// of the main window.
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "MainWindowSandbox.h"
#include "ProgramSandbox.h"
#include "engine/ConvertFile.h"
#include "engine/SourceFileList.h"
#include "platform/ProgramFolder.h"
#include "testutil/FileBytes.h"
#include "ui/dialogs/RunCommand.h"
#include "ui/dialogs/frmProgress.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace
{

// The %1 and %2 placeholders take the 1-based number of the file in progress and the total. For
// example, kWait.arg(2).arg(5) is used for the second of five files.
const QString kWait = QStringLiteral("しばらくお待ちください。%1/%2...");
const QString kNoFiles = QStringLiteral("変換対象ﾌｧｲﾙが見つかりませんでした!?");
// The button keeps this caption during a run and right after a cancel. Only the no-files state
// replaces it with a close caption.
const QString kCancelCaption = QStringLiteral("ｷｬﾝｾﾙ(&C)");

// Fixture photos live under MIVORA_FIXTURES/photos, a path fixed at build time.
QString fixture(const QString& name)
{
    return QStringLiteral(MIVORA_FIXTURES "/photos/") + name;
}

// A program folder with a source and a target folder, the fake desktop services, and settings
// that convert to 320 x 240 JPEG.
struct ProgressSandbox : ProgramSandbox {
    // Handed to each frmProgress the tests build. The constructor fills the folders and output
    // size, and single tests change fields before the window is made.
    Settings settings;

    // Both folders are created under the sandbox so that a run has somewhere to read and write.
    // With Type 0 the outputs come out as .jpg files of 320 x 240, as fullRunOpensTargetFolder
    // checks.
    ProgressSandbox()
    {
        QDir(dir.path()).mkpath(QStringLiteral("src"));
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        settings.kihon.InportFolder = src();
        settings.kihon.ExportFolder = out();
        settings.kihon.NewWidth = 320;
        settings.kihon.NewHeight = 240;
        settings.type.Type = 0;
        settings.type.JpegQuality = 90;
    }

    QString src() const { return dir.path() + QStringLiteral("/src"); }
    QString out() const { return dir.path() + QStringLiteral("/out"); }

    // With as empty, the copy keeps the fixture's name. Otherwise it is stored under as, which
    // lets one fixture fill many source files.
    void addPhoto(const QString& fixtureName, const QString& as = QString()) const
    {
        const QString target = src() + u'/' + (as.isEmpty() ? fixtureName : as);
        QVERIFY(QFile::copy(fixture(fixtureName), target));
    }
    // count copies of one small photo, named p01.jpg, p02.jpg, ...
    void addCopies(int count) const
    {
        // The two-digit zero padding keeps name order equal to number order. arg(3, 2, 10, '0')
        // gives p03, so p10 sorts after p09 and not after p01.
        for (int i = 1; i <= count; ++i)
            addPhoto(QStringLiteral("hopper.jpg"), QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    }
    // Writes raw bytes under any name, for files the run should skip or fail to read.
    void addFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(src() + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Sorted by name, so comparisons do not depend on the order in which files were written.
    QStringList outputs() const { return QDir(out()).entryList(QDir::Files, QDir::Name); }
    QByteArray positionFile() const { return testutil::readBytes(path(QStringLiteral("mivora.ini"))); }
};

// A per-file step that holds each file until the test lets it go, then converts it for real.
struct GatedStep {
    // Each file's step takes one permit. A test therefore lets exactly n files through by
    // releasing n permits, and the rest block on their worker.
    QSemaphore gate;
    // Counts the files that reached the gate, including the one now blocked on it.
    std::atomic<int> entered { 0 };
    // Set if any file step ran on the GUI thread. A file held there would freeze the window the
    // tests watch.
    std::atomic<bool> onGuiThread { false };
    // Guards names, since steps may run on several worker threads at once.
    QMutex namesLock;
    QStringList names; // in the order the files started

    // The lambda captures this, so the GatedStep must outlive the run. In cancelDuringRun it is
    // declared before the window and is therefore destroyed after it.
    BatchFileStep step()
    {
        return [this](const RunSettings& rs, const QString& name, ImageKit& kit) {
            if (QThread::currentThread() == qApp->thread())
                onGuiThread = true;
            {
                QMutexLocker hold(&namesLock);
                // The name is stored before entered grows. Once entered reaches n, names already
                // holds n entries.
                names << name;
            }
            ++entered;
            gate.acquire();
            // After the gate the file is converted for real, so the outputs on disk show which
            // files got past it.
            return ConvertFile(rs, name, kit);
        };
    }
};

// These helpers look widgets up by object name, so renaming one in the form breaks every test that
// uses it.
QLabel* label(QWidget& w)
{
    return w.findChild<QLabel*>(QStringLiteral("lblMessage"));
}
QProgressBar* bar(QWidget& w)
{
    return w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
}
QPushButton* cancelButton(QWidget& w)
{
    return w.findChild<QPushButton*>(QStringLiteral("CmdCancel"));
}

} // namespace

class tst_Progress : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void fullRunOpensTargetFolder();
    void cancelDuringRun_data();
    void cancelDuringRun();
    void failureSummary_data();
    void failureSummary();
    void reportOfWhatWasLeft_data();
    void reportOfWhatWasLeft();
    void timeLeft_data();
    void timeLeft();
    void unreadableFoldersAreNamed_data();
    void unreadableFoldersAreNamed();
    void noFiles_data();
    void noFiles();
    void positionIsStoredAndRestored();
    void runFromMainWindow();
};

// The three copies and the .jpeg count, but notes.txt does not, giving 4. The count and the
// running state are set at construction, before show.
void tst_Progress::initialState()
{
    ProgressSandbox sb;
    sb.addCopies(3);
    sb.addPhoto(QStringLiteral("32-lens_data.jpeg"));
    sb.addFile(QStringLiteral("notes.txt"), "x");
    frmProgress w(sb.ctx, sb.settings);

    QCOMPARE(w.windowTitle(), QStringLiteral("変換中です..."));
    QVERIFY(w.isModal());
    QCOMPARE(label(w)->text(), QStringLiteral("処理中です。しばらくお待ちください。"));
    QCOMPARE(bar(w)->minimum(), 0);
    QCOMPARE(bar(w)->maximum(), 100);
    QCOMPARE(bar(w)->value(), 0);
    QCOMPARE(cancelButton(w)->text(), kCancelCaption);
    QCOMPARE(w.fileCount(), 4);
    QVERIFY(w.isRunning());
    QVERIFY(!w.cancelRequested());
}

void tst_Progress::fullRunOpensTargetFolder()
{
    ProgressSandbox sb;
    // Four JPEGs plus the BMP written below make five files, so each step adds 20. File i of 5
    // shows 100 * i / 5.
    for (const char* name : { "Canon_40D.jpg", "Nikon_D70.jpg", "landscape_1.jpg", "32-lens_data.jpeg" })
        sb.addPhoto(QString::fromLatin1(name));
    QVERIFY(
        QImage(fixture(QStringLiteral("hopper.jpg"))).save(sb.src() + QStringLiteral("/sample.bmp"), "BMP"));

    frmProgress w(sb.ctx, sb.settings);
    QStringList labels;
    QList<float> values;
    QList<int> barValues;
    // Records the label, value and bar at every progress step, so the test sees the whole sequence
    // and not just the end state.
    connect(&w, &frmProgress::progressShown, &w, [&] {
        labels << label(w)->text();
        values << w.progressValue();
        barValues << bar(w)->value();
    });
    QSignalSpy ended(&w, &frmProgress::runEnded);
    w.show();
    QTRY_COMPARE(ended.count(), 1);
    QTRY_VERIFY(!w.isVisible());

    QCOMPARE(labels,
        QStringList({ kWait.arg(1).arg(5), kWait.arg(2).arg(5), kWait.arg(3).arg(5), kWait.arg(4).arg(5),
            kWait.arg(5).arg(5) }));
    QCOMPARE(values, QList<float>({ 20.0f, 40.0f, 60.0f, 80.0f, 100.0f }));
    QCOMPARE(barValues, QList<int>({ 20, 40, 60, 80, 100 }));

    // All outputs end in .jpg, so 32-lens_data.jpeg and sample.bmp are renamed. In name order the
    // digit comes first, and capitals sort before lowercase letters.
    QCOMPARE(sb.outputs(),
        QStringList({ QStringLiteral("32-lens_data.jpg"), QStringLiteral("Canon_40D.jpg"),
            QStringLiteral("Nikon_D70.jpg"), QStringLiteral("landscape_1.jpg"),
            QStringLiteral("sample.jpg") }));
    for (const QString& name : sb.outputs()) {
        QImage img(sb.out() + u'/' + name);
        QVERIFY2(!img.isNull(), qPrintable(name));
        QCOMPARE(img.size(), QSize(320, 240));
    }
    QCOMPARE(w.summary().converted, 5);
    QVERIFY(!w.summary().cancelled);

    // A finished run asks the shell exactly once to open the target folder.
    QCOMPARE(sb.shell.requests.size(), 1);
    const ShellRequest& r = sb.shell.requests.first();
    QCOMPARE(r.verb, ShellVerb::Open);
    QCOMPARE(r.file, sb.out());
    QCOMPARE(r.showStyle, 3);
    QVERIFY(!r.extended);
    QVERIFY(sb.ui.messages.isEmpty());
    QCOMPARE(sb.ui.beeps, 0);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The window's position is written to mivora.ini when the window closes.
    QVERIFY(sb.positionFile().contains("[Progress]"));
}

void tst_Progress::cancelDuringRun_data()
{
    QTest::addColumn<QString>("how");
    // stopAt is the 1-based number of the file held at the gate when the cancel comes.
    QTest::addColumn<int>("stopAt");
    QTest::newRow("button during file 3") << "button" << 3;
    QTest::newRow("close box during file 3") << "closeBox" << 3;
    QTest::newRow("Escape during file 1") << "escape" << 1;
    // The last file is still finished, but a cancelled run never opens the folder.
    QTest::newRow("button during the last file") << "button" << 10;
}

void tst_Progress::cancelDuringRun()
{
    QFETCH(QString, how);
    QFETCH(int, stopAt);
    ProgressSandbox sb;
    sb.addCopies(10);
    GatedStep gated;

    frmProgress w(sb.ctx, sb.settings);
    // Declared after w, so it runs before w's destructor. It frees any held worker even when a
    // check fails and the test returns early.
    auto letGo = qScopeGuard([&] { gated.gate.release(100); }); // before the window waits
    // One job takes files one at a time in list order. File stopAt is then p<stopAt>, and no other
    // file is in progress.
    w.setJobs(1);
    w.setFileStep(gated.step());
    QSignalSpy ended(&w, &frmProgress::runEnded);
    // stopAt - 1 permits let the earlier files through. For stopAt 3, p01 and p02 convert and p03
    // blocks with entered at 3.
    gated.gate.release(stopAt - 1);
    w.show();

    // File stopAt is held on its worker; the window must still follow the run and repaint.
    QTRY_COMPARE(gated.entered.load(), stopAt);
    QVERIFY(!gated.onGuiThread);
    QTRY_COMPARE(label(w)->text(), kWait.arg(stopAt).arg(10));
    // With ten files each step is 10, and the value counts the file in progress, so held file 3
    // shows 30.
    QCOMPARE(w.progressValue(), float(stopAt * 10));
    QCOMPARE(bar(w)->value(), stopAt * 10);
    // The file on the worker is named; the time left comes once a few files have finished.
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblFileName"))->text(), gated.names.last());
    const QString timeLeft = w.findChild<QLabel*>(QStringLiteral("lblTimeLeft"))->text();
    // Only stopAt - 1 files have finished, so the estimate shows once that number reaches
    // kFilesBeforeTimeLeft. Together these two checks allow either the estimate or an empty label,
    // and nothing else.
    QCOMPARE(timeLeft.startsWith(QStringLiteral("残り約")), stopAt - 1 >= frmProgress::kFilesBeforeTimeLeft);
    QCOMPARE(timeLeft.isEmpty(), stopAt - 1 < frmProgress::kFilesBeforeTimeLeft);
    int paints = 0;
    // Counts paint events on the label. Asking for an update and then seeing a paint shows that
    // the GUI thread still handles events while a worker is held.
    struct PaintCounter : QObject {
        int* n;
        explicit PaintCounter(int* c)
            : n(c)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } counter(&paints);
    label(w)->installEventFilter(&counter);
    label(w)->update();
    QTRY_VERIFY(paints > 0);
    label(w)->removeEventFilter(&counter);

    if (how == "button")
        QTest::mouseClick(cancelButton(w), Qt::LeftButton);
    else if (how == "closeBox")
        w.close();
    else
        QTest::keyClick(&w, Qt::Key_Escape);

    // A cancel only sets the flag. The caption stays the same, and runEnded has not come while the
    // held file is still blocked.
    QVERIFY(w.cancelRequested());
    QVERIFY(w.isVisible()); // it closes once the file in progress is done
    QCOMPARE(cancelButton(w)->text(), kCancelCaption);
    QCOMPARE(ended.count(), 0);

    // Releases enough permits for every file, yet no new file starts after the cancel, so entered
    // stays at stopAt.
    gated.gate.release(100);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(gated.entered.load(), stopAt);
    // The held file still finishes and is written, so there are stopAt outputs: 3 for a cancel
    // during file 3.
    QCOMPARE(sb.outputs().size(), stopAt);
    QCOMPARE(QStringList(sb.outputs()), [&] { // the files that started, the held one included
        QStringList started = gated.names;
        started.sort();
        return started;
    }());
    QVERIFY(w.summary().cancelled);
    QVERIFY(sb.shell.requests.isEmpty());
    // Files left unconverted are counted before the window goes; a cancel that came too late
    // to leave any ends quietly.
    if (stopAt == 10) {
        QVERIFY(sb.ui.messages.isEmpty());
    } else {
        // For stopAt 3 the message counts 3 converted files and 7 left.
        QCOMPARE(sb.ui.messages.size(), 1);
        QCOMPARE(sb.ui.messages.first().text,
            QStringLiteral("途中でｷｬﾝｾﾙしたので、変換していないﾌｧｲﾙがあります。\n\n変換したﾌｧｲﾙ：%1\n"
                           "ｷｬﾝｾﾙで変換しなかったﾌｧｲﾙ：%2")
                .arg(stopAt)
                .arg(10 - stopAt));
    }
    // The position is stored on a cancelled run too.
    const QByteArray ini = sb.positionFile();
    QVERIFY(ini.contains("[Progress]"));
    QVERIFY(ini.contains("Top="));
    QVERIFY(ini.contains("Left="));
}

void tst_Progress::unreadableFoldersAreNamed_data()
{
    // failed = 1 adds one failed file to the summary. The headline then switches from the
    // unreadable-folder one to the failure one.
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("headline");
    QTest::newRow("no file failed") << 0
                                    << QStringLiteral(
                                           "読み込めないﾌｫﾙﾀﾞがあったので、その中は変換していません。");
    QTest::newRow("a file failed too") << 1 << QStringLiteral("変換できなかったﾌｧｲﾙがあります。");
}

void tst_Progress::unreadableFoldersAreNamed()
{
    QFETCH(int, failed);
    QFETCH(QString, headline);
    BatchSummary s;
    s.total = 3;
    s.converted = 3 - failed;
    for (int i = 0; i < failed; ++i)
        s.failed.append(
            { QStringLiteral("x.jpg"), FileOutcome::Unreadable, QStringLiteral("読み込めません") });
    s.unreadableFolders = { QStringLiteral("/in/shut"), QStringLiteral("/in/b/shut") };
    // The folders must be the last two lines, in the order given. QStringList::count counts only
    // whole-line matches, so /in/b/shut is not counted as /in/shut.
    const QStringList lines = frmProgress::failureReport(s).split(u'\n');
    QCOMPARE(lines.first(), headline);
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList { "/in/shut", "/in/b/shut" }));
    QCOMPARE(lines.count(QStringLiteral("/in/shut")), 1);
}

void tst_Progress::failureSummary_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("broken"); // add broken.jpg, which no decoder reads
    QTest::addColumn<bool>("missingTarget"); // the target folder does not exist
    QTest::addColumn<bool>("existingOutputs"); // outputs already there and OverWrite on
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed"); // 0 = no message at all
    QTest::addColumn<QString>("reason"); // %1 = the missing target folder

    const QString noTarget = QStringLiteral("書き込めません: 出力先ﾌｫﾙﾀﾞがありません: %1");
    QTest::newRow("missing target folder") << 3 << false << true << false << 0 << 3 << noTarget;
    // Eight files go past the five named in the message, so the message ends with a count of the
    // other 3.
    QTest::newRow("missing target folder, more than five files")
        << 8 << false << true << false << 0 << 8 << noTarget;
    QTest::newRow("one unreadable file")
        << 2 << true << false << false << 2 << 1
        << "読み込めません: JPEG ではありません (Not a JPEG file: starts with 0x74 0x68)";
    // Nothing converts and nothing fails, yet failureSummary still expects one message, because
    // every file was refused.
    QTest::newRow("refused by the overwrite guard only") << 3 << false << false << true << 0 << 0 << "";
    QTest::newRow("all converted") << 3 << false << false << false << 3 << 0 << "";
}

void tst_Progress::reportOfWhatWasLeft_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("expected"); // empty: no message, the run ends as a full one

    QTest::newRow("all converted") << 4 << 4 << 0 << 0 << false << QString();
    // A cancel that leaves no file unconverted gives no message, the same as a full run.
    QTest::newRow("cancelled during the last file") << 4 << 4 << 0 << 0 << true << QString();
    QTest::newRow("every file refused")
        << 4 << 0 << 4 << 0 << false
        << QStringLiteral("同じ名前のﾌｧｲﾙがあったので、上書きしなかったﾌｧｲﾙがあります。\n\n"
                          "変換したﾌｧｲﾙ：0\n上書きしなかったﾌｧｲﾙ：4");
    QTest::newRow("some refused") << 4 << 3 << 1 << 0 << false
                                  << QStringLiteral(
                                         "同じ名前のﾌｧｲﾙがあったので、上書きしなかったﾌｧｲﾙがあります。\n\n"
                                         "変換したﾌｧｲﾙ：3\n上書きしなかったﾌｧｲﾙ：1");
    QTest::newRow("cancelled before anything was written")
        << 4 << 0 << 0 << 0 << true
        << QStringLiteral("途中でｷｬﾝｾﾙしたので、変換していないﾌｧｲﾙがあります。\n\n"
                          "変換したﾌｧｲﾙ：0\nｷｬﾝｾﾙで変換しなかったﾌｧｲﾙ：4");
    // The files left by the cancel are total minus converted, refused and failed. That is 4 - 1 -
    // 1 = 2 here, and 5 - 1 - 1 - 1 = 2 in the next row.
    QTest::newRow("refused, then cancelled")
        << 4 << 1 << 1 << 0 << true
        << QStringLiteral("同じ名前のﾌｧｲﾙがあったので、上書きしなかったﾌｧｲﾙがあります。\n\n"
                          "変換したﾌｧｲﾙ：1\n上書きしなかったﾌｧｲﾙ：1\nｷｬﾝｾﾙで変換しなかったﾌｧｲﾙ：2");
    // With failed, refused and cancelled counts all present, the failure headline is used. Each
    // count follows in turn, then the failed file's name and reason.
    QTest::newRow("failed, refused and cancelled")
        << 5 << 1 << 1 << 1 << true
        << QStringLiteral("変換できなかったﾌｧｲﾙがあります。\n\n変換したﾌｧｲﾙ：1\n上書きしなかったﾌｧｲﾙ：1\n"
                          "変換できなかったﾌｧｲﾙ：1\nｷｬﾝｾﾙで変換しなかったﾌｧｲﾙ：2\n\nx.jpg … 読み込めません");
}

// Builds the report from a summary filled by hand, through the static failureReport, with no run
// and no window.
void tst_Progress::reportOfWhatWasLeft()
{
    QFETCH(int, total);
    QFETCH(int, converted);
    QFETCH(int, refused);
    QFETCH(int, failed);
    QFETCH(bool, cancelled);
    QFETCH(QString, expected);
    BatchSummary s;
    s.total = total;
    s.converted = converted;
    s.refusedByGuard = refused;
    s.cancelled = cancelled;
    for (int i = 0; i < failed; ++i)
        s.failed.append(
            { QStringLiteral("x.jpg"), FileOutcome::Unreadable, QStringLiteral("読み込めません") });
    QCOMPARE(frmProgress::failureReport(s), expected);
}

void tst_Progress::timeLeft_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("expected");
    // With 2 files finished no estimate is given yet, while the rows below give one with 3.
    QTest::newRow("too few files yet") << qint64(2000) << 2 << 10 << QString();
    QTest::newRow("all finished") << qint64(9000) << 10 << 10 << QString();
    // 3000 ms for 3 files is 1000 ms a file. Times 7 files left, that gives 7 seconds.
    QTest::newRow("seconds, rounded up") << qint64(3000) << 3 << 10 << QStringLiteral("残り約7秒");
    // 30 ms for 3 files leaves 10 ms for the last one, which is still shown as one second.
    QTest::newRow("under a second still says one") << qint64(30) << 3 << 4 << QStringLiteral("残り約1秒");
    // 10000 ms a file times 97 files left is 970 seconds, shown as 16 minutes.
    QTest::newRow("minutes") << qint64(30000) << 3 << 100 << QStringLiteral("残り約16分");
    // 20000 ms a file times 997 files left is 19940 seconds, shown as 5 hours and 32 minutes.
    QTest::newRow("hours") << qint64(60000) << 3 << 1000 << QStringLiteral("残り約5時間32分");
}

void tst_Progress::timeLeft()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(int, finished);
    QFETCH(int, total);
    QFETCH(QString, expected);
    QCOMPARE(frmProgress::timeLeftText(elapsedMs, finished, total), expected);
}

void tst_Progress::failureSummary()
{
    QFETCH(int, photos);
    QFETCH(bool, broken);
    QFETCH(bool, missingTarget);
    QFETCH(bool, existingOutputs);
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(QString, reason);

    ProgressSandbox sb;
    sb.addCopies(photos);
    if (broken)
        sb.addFile(QStringLiteral("broken.jpg"), "this is not a photo");
    if (missingTarget)
        sb.settings.kihon.ExportFolder = sb.dir.path() + QStringLiteral("/missing");
    reason = reason.arg(sb.settings.kihon.ExportFolder);
    if (existingOutputs) {
        // Creates empty outputs named like the ones the run would write. Their size still being 0
        // at the end shows the run did not overwrite them.
        sb.settings.kihon.OverWrite = 1;
        for (int i = 1; i <= photos; ++i) {
            QFile f(sb.out() + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    frmProgress w(sb.ctx, sb.settings);
    w.setJobs(1); // list order, so the named files are the first ones of the list
    bool visibleDuringMessage = false;
    // Notes whether the window is still shown when the message comes, since the tests expect the
    // message before the window closes.
    sb.ui.onMessage = [&](const RecordedMessage&) { visibleDuringMessage = w.isVisible(); };
    w.show();
    QTRY_VERIFY(!w.isVisible());

    if (existingOutputs) {
        // Nothing was written: the run must not end as a full one.
        QCOMPARE(sb.ui.messages.size(), 1);
        QCOMPARE(sb.ui.messages.first().text,
            QStringLiteral("同じ名前のﾌｧｲﾙがあったので、上書きしなかったﾌｧｲﾙがあります。\n\n"
                           "変換したﾌｧｲﾙ：0\n上書きしなかったﾌｧｲﾙ：%1")
                .arg(photos));
        QVERIFY(visibleDuringMessage);
    } else if (failed == 0) {
        QVERIFY(sb.ui.messages.isEmpty());
    } else {
        // Builds the run's own file list to learn which files fail, in list order. All of them
        // fail when the target is missing; otherwise only broken.jpg fails. Positions start at 1.
        const SourceFileList list = SourceFileList::buildForFolder(sb.src());
        QStringList failing;
        for (int i = 1; i <= list.count(); ++i)
            if (missingTarget || list.at(i) == QStringLiteral("broken.jpg"))
                failing << list.at(i);
        QCOMPARE(failing.size(), failed);

        QString expected = QStringLiteral("変換できなかったﾌｧｲﾙがあります。\n\n変換したﾌｧｲﾙ：%1\n"
                                          "変換できなかったﾌｧｲﾙ：%2\n")
                               .arg(converted)
                               .arg(failed);
        // At most five failing files are named. For eight failures, five name lines follow, then a
        // line counting the other 3.
        for (int i = 0; i < qMin(5, failed); ++i)
            expected += QStringLiteral("\n%1 … %2").arg(failing.at(i), reason);
        if (failed > 5)
            expected += QStringLiteral("\nほか %1 ﾌｧｲﾙ").arg(failed - 5);

        QCOMPARE(sb.ui.messages.size(), 1);
        const RecordedMessage& m = sb.ui.messages.first();
        QCOMPARE(m.text, expected);
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY(visibleDuringMessage);
    }
    QCOMPARE(w.summary().converted, converted);
    QCOMPARE(int(w.summary().failed.size()), failed);
    // The run was not cancelled, so the target folder is asked for even when it is missing.
    QCOMPARE(sb.shell.requests.size(), 1);
    QCOMPARE(sb.shell.requests.first().file, sb.settings.kihon.ExportFolder);
    QCOMPARE(sb.shell.requests.first().showStyle, 3);
    if (existingOutputs) {
        for (const QString& name : sb.outputs())
            QCOMPARE(QFileInfo(sb.out() + u'/' + name).size(), 0); // left alone
    }
}

void tst_Progress::noFiles_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("closeBox"); // leave with the close box instead of the button
    QTest::newRow("empty folder") << "empty" << false;
    QTest::newRow("only other file types") << "others" << false;
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("empty folder, close box") << "empty" << true;
}

void tst_Progress::noFiles()
{
    QFETCH(QString, folder);
    QFETCH(bool, closeBox);
    ProgressSandbox sb;
    if (folder == "others") {
        sb.addFile(QStringLiteral("a.png"), "png");
        sb.addFile(QStringLiteral("b.txt"), "text");
    } else if (folder == "missing") {
        // The source folder does not exist, and the window must show the same no-files state as
        // for an empty folder.
        sb.settings.kihon.InportFolder = sb.dir.path() + QStringLiteral("/nowhere");
    }

    frmProgress w(sb.ctx, sb.settings);
    // The count is already 0 at construction, before the window is shown.
    QCOMPARE(w.fileCount(), 0);
    w.show();
    QTRY_COMPARE(label(w)->text(), kNoFiles);
    // The no-files state beeps once, and closing adds no second beep.
    QCOMPARE(sb.ui.beeps, 1);
    // The button now reads as a close button and the run is over, but the window stays until the
    // user leaves it.
    QCOMPARE(cancelButton(w)->text(), QStringLiteral("閉じる(&C)"));
    QVERIFY(!w.isRunning());
    QVERIFY(w.isVisible());
    QVERIFY(sb.positionFile().isEmpty()); // nothing stored while it stays open

    if (closeBox)
        w.close();
    else
        QTest::mouseClick(cancelButton(w), Qt::LeftButton);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(sb.shell.requests.isEmpty());
    QVERIFY(sb.ui.messages.isEmpty());
    QCOMPARE(sb.ui.beeps, 1);
    // Leaving the no-files window stores its position.
    QVERIFY(sb.positionFile().contains("[Progress]"));
}

void tst_Progress::positionIsStoredAndRestored()
{
    ProgressSandbox sb;
    {
        QFile f(sb.dir.path() + QStringLiteral("/mivora.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes another window's section with CRLF line ends. It must come back byte for byte
        // after the progress window saves.
        f.write("[Main]\r\nTop=30\r\nLeft=45\r\n");
    }
    QPoint placed(130, 70);
    {
        frmProgress first(sb.ctx, sb.settings);
        first.show();
        QTRY_VERIFY(!first.isRunning());
        first.move(placed);
        // Read back from pos() because the window system may place the window elsewhere than
        // asked. The second window must open exactly there.
        placed = first.pos();
        QTest::mouseClick(cancelButton(first), Qt::LeftButton);
        QTRY_VERIFY(!first.isVisible());
    }
    const QByteArray ini = sb.positionFile();
    QVERIFY(ini.contains("[Progress]"));
    QVERIFY(ini.contains("[Main]\r\nTop=30\r\nLeft=45\r\n")); // the other window's section stays

    frmProgress second(sb.ctx, sb.settings);
    second.show();
    // Checked right after show, before the run has ended, so the stored position must be applied
    // when the window opens.
    QCOMPARE(second.pos(), placed);
    QTRY_VERIFY(!second.isRunning());
    QTest::mouseClick(cancelButton(second), Qt::LeftButton);
    QTRY_VERIFY(!second.isVisible());
}

void tst_Progress::runFromMainWindow()
{
    MainWindowSandbox sb;
    const QString src = sb.path(QStringLiteral("photos"));
    const QString out = sb.path(QStringLiteral("converted"));
    QDir().mkpath(src);
    QDir().mkpath(out);
    for (const char* name : { "Canon_40D.jpg", "hopper.jpg", "landscape_2.jpg" })
        QVERIFY(QFile::copy(fixture(QString::fromLatin1(name)), src + u'/' + QString::fromLatin1(name)));

    auto w = sb.start();
    // The command builds and runs a real batch from the main window's current settings, so
    // clicking cmdExec starts an actual conversion.
    w->setRunCommand([&] { runBatchFromWindow(sb.ctx, w->settings()); });
    w->show();
    child<QLineEdit>(w.get(), QStringLiteral("txtSrcFolder"))->setText(src);
    child<QLineEdit>(w.get(), QStringLiteral("txtTgtFolder"))->setText(out);

    // The progress window is built inside the run command; watch for it being shown.
    bool sawWindow = false;
    bool ownerless = false;
    bool modal = false; // the main window is blocked while the run shows its progress
    // An application-wide filter catches the Show event of the frmProgress that the run command
    // creates, since the test has no pointer to it beforehand.
    struct ShowWatcher : QObject {
        std::function<void(frmProgress*)> seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                if (auto* p = qobject_cast<frmProgress*>(o))
                    seen(p);
            return false;
        }
    } watcher;
    watcher.seen = [&](frmProgress* p) {
        sawWindow = true;
        ownerless = p->parentWidget() == nullptr;
        // On the first progress step the window must be the active modal widget, which keeps the
        // main window blocked during the run.
        connect(p, &frmProgress::progressShown, p, [&, p](int index) {
            if (index == 1)
                modal = QApplication::activeModalWidget() == p;
        });
    };
    qApp->installEventFilter(&watcher);
    child<QPushButton>(w.get(), QStringLiteral("cmdExec"))->click(); // returns when the run window closed
    qApp->removeEventFilter(&watcher);

    QVERIFY(sawWindow);
    // The progress window is shown with no parent widget.
    QVERIFY(ownerless);
    QVERIFY(modal);
    // All three photos came out, named as their sources.
    const QStringList outputs = QDir(out).entryList(QDir::Files, QDir::Name);
    QCOMPARE(outputs,
        QStringList({ QStringLiteral("Canon_40D.jpg"), QStringLiteral("hopper.jpg"),
            QStringLiteral("landscape_2.jpg") }));
    // The shipped default preset asks for 640 x 480.
    QCOMPARE(QImage(out + QStringLiteral("/hopper.jpg")).size(), QSize(640, 480));
    QCOMPARE(sb.shell.requests.size(), 1);
    QCOMPARE(sb.shell.requests.first().file, out);
    QCOMPARE(sb.shell.requests.first().showStyle, 3);
    QVERIFY(sb.read(sb.positionFile()).contains("[Progress]"));
}

QTEST_MAIN(tst_Progress)
#include "tst_Progress.moc"
