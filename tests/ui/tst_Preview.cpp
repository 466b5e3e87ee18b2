// The live preview: it follows the settings with the real engine, shows only the newest
// result, writes nothing into the target folder, and says why when there is nothing to show.
#include "MainWindowSandbox.h"
#include "settings/WindowPosition.h"
#include "ui/preview/PreviewPane.h"
#include "ui/preview/PreviewRenderer.h"
#include "ui/preview/PreviewWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSemaphore>
#include <QSpinBox>
#include <map>
#include <memory>

// Registering the enum as a metatype lets it serve as a QTest data column, which
// showsTheRunsName_data and QFETCH need.
Q_DECLARE_METATYPE(OutputNameFate)

namespace
{
// Each wait on a real render polls until its condition holds or this many milliseconds (30 s)
// pass, so a slow machine delays a pass instead of failing it, unless a render takes longer than
// that.
constexpr int kPatience = 30000; // ms; generous, the machine is shared

// A main window whose folders are two fresh folders, the source holding the given photos.
struct PreviewSandbox : MainWindowSandbox {
    // The source folder. The constructor copies the fixtures in under their own names, so
    // shownSource can be compared with a fixture name. QTemporaryDir removes the folder when the
    // sandbox ends.
    QTemporaryDir photos;
    // Stays empty unless a test writes into it, so targetFiles() proves the preview wrote nothing
    // there.
    QTemporaryDir target;
    // Members are destroyed in reverse order, so the window goes before the two folders are
    // removed.
    std::unique_ptr<frmMain> window;
    // Not owned: the preview's parent is the main window (staysAboveAndEscapeCloses checks this).
    // It stays null until the constructor has clicked cmdPreview.
    PreviewWindow* preview = nullptr;

    // The order matters: the photos are copied and both folders are set before the preview opens,
    // so its first render already sees them.
    explicit PreviewSandbox(const QStringList& fixtures)
    {
        // QFile::copy keeps the fixture's file name, and several fixtures give the preview several
        // photos to choose from.
        for (const QString& name : fixtures)
            QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/") + name, photos.filePath(name));
        window = start();
        child<QLineEdit>(window.get(), "txtSrcFolder")->setText(photos.path());
        child<QLineEdit>(window.get(), "txtTgtFolder")->setText(target.path());
        // Opening the preview comes last; previewWindow() is read only after the click, so
        // `preview` points at the window that click opened.
        child<QPushButton>(window.get(), "cmdPreview")->click();
        preview = window->previewWindow();
    }
    ~PreviewSandbox()
    {
        // The main window is made to answer No to any message its close raises, as
        // closesWithMainWindow also does, so the close does not stop to wait for an answer.
        ui.messageAnswers = { MsgAnswer::No };
        window->close();
    }
    QSpinBox* spin(const char* name) { return child<QSpinBox>(window.get(), name); }
    // Both checks are needed: in olderResultNeverReplacesNewer, running() falls to 1 while busy()
    // still holds. Tests pair this with a check on the content, so they wait for the right result
    // and not just any quiet moment.
    bool settled() const { return !preview->renderer().busy() && preview->renderer().running() == 0; }
    QStringList targetFiles() const
    {
        // Files and folders both count, and . and .. are left out, so an empty list means nothing
        // at all was created.
        return QDir(target.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }
};

} // namespace

// Each slot builds its own sandbox, so no slot depends on what an earlier one left behind.
class tst_Preview : public QObject
{
    Q_OBJECT
private slots:
    void followsSettingsWithoutTouchingTarget();
    void rapidChangesEndWithTheLast();
    void olderResultNeverReplacesNewer();
    void pickedPhoto();
    // QtTest runs saysWhyNothingIsShown once for each row added here, and the same holds for the
    // other _data slots.
    void saysWhyNothingIsShown_data();
    void saysWhyNothingIsShown();
    void closesWithMainWindow();
    void withoutScratchFolderNothingRuns();
    void placedBesideMainWindow_data();
    void placedBesideMainWindow();
    void decodesOncePerPhoto();
    void showsTheRunsName_data();
    void showsTheRunsName();
    void actualSizeInStep();
    void keepsPlaceAndSize();
    void staysAboveAndEscapeCloses();
};

void tst_Preview::followsSettingsWithoutTouchingTarget()
{
    PreviewSandbox box({ "landscape_1.jpg" });
    QVERIFY(box.preview && box.preview->isVisible());
    QVERIFY(!box.preview->isModal());
    // The shipped preset: 640 x 480, JPEG.
    QTRY_COMPARE_WITH_TIMEOUT(box.preview->outputPixelSize(), QSize(640, 480), kPatience);
    QVERIFY(box.preview->outputBytes() > 0);
    QCOMPARE(box.preview->shownSource(), QStringLiteral("landscape_1.jpg"));
    QVERIFY(
        child<QLabel>(box.preview, "lblPreviewOutputFacts")->text().contains(QStringLiteral("640 × 480 px")));
    QVERIFY(
        child<QLabel>(box.preview, "lblPreviewSourceFacts")->text().contains(QStringLiteral("600 × 450 px")));

    box.spin("numWidth")->setValue(320);
    // Only the width changes: 640 × 480 becomes 320 × 480, so the height setting is kept as it
    // was.
    QTRY_COMPARE_WITH_TIMEOUT(box.preview->outputPixelSize(), QSize(320, 480), kPatience);
    const qint64 jpegBytes = box.preview->outputBytes();

    // Another format: the encoded size follows too.
    child<QRadioButton>(box.window.get(), "optFormat_6")->setChecked(true); // PNG
    // The pixel size stays 320 × 480 with PNG, so a changed byte count is the only sign that the
    // PNG result has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputBytes() != jpegBytes, kPatience);
    QCOMPARE(box.preview->outputPixelSize(), QSize(320, 480));
    QVERIFY(child<QLabel>(box.preview, "lblPreviewMessage")->isHidden());

    QCOMPARE(box.targetFiles(), QStringList());
    // The scratch folder is emptied after each job.
    QCOMPARE(QDir(box.preview->renderer().scratchFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList());
}

void tst_Preview::rapidChangesEndWithTheLast()
{
    PreviewSandbox box({ "landscape_1.jpg" });
    QTRY_VERIFY_WITH_TIMEOUT(box.preview->outputPixelSize().isValid(), kPatience);
    // Records the output width each time a result is shown, so the order in which results arrive
    // can be checked afterwards.
    QList<int> shownWidths;
    connect(box.preview, &PreviewWindow::shown, this,
        [&] { shownWidths.append(box.preview->outputPixelSize().width()); });
    PreviewRenderer& renderer = box.preview->renderer();
    const QList<int> widths { 200, 280, 360, 440, 520, 600 };
    for (int w : widths) {
        // Waiting for the generation to rise confirms that the renderer has taken this width
        // before the next one is set.
        const quint64 before = renderer.latestGeneration();
        box.spin("numWidth")->setValue(w);
        // Each change gets its own job, started while the earlier ones may still run.
        QTRY_VERIFY_WITH_TIMEOUT(renderer.latestGeneration() > before, kPatience);
    }
    QTRY_VERIFY_WITH_TIMEOUT(box.settled(), kPatience);
    QCOMPARE(box.preview->outputPixelSize(), QSize(600, 480));
    QVERIFY(!shownWidths.isEmpty());
    // Whatever was shown on the way came in the order asked: never an older one after a newer.
    int at = -1;
    for (int w : shownWidths) {
        const int i = int(widths.indexOf(w));
        QVERIFY2(i > at, qPrintable(QStringLiteral("shown %1 after a later width").arg(w)));
        at = i;
    }
    QCOMPARE(shownWidths.last(), 600);
    QCOMPARE(box.targetFiles(), QStringList());
}

// Here the renderer runs a job the test supplies, not the real engine, so only its scheduling is
// tested.
void tst_Preview::olderResultNeverReplacesNewer()
{
    // Jobs that end only when the test says so, in an order of its choosing.
    std::map<quint64, std::unique_ptr<QSemaphore>> gates;
    // The gates are keyed by generations 1 to 4, the numbers the four requests below are expected
    // to get; gates.at throws for any other number.
    for (quint64 g = 1; g <= 4; ++g)
        gates[g] = std::make_unique<QSemaphore>();
    QList<quint64> ran;
    // The job fills `ran` from where the renderer runs it, so it is guarded by ranLock, which is
    // held again when it is read at the end.
    QMutex ranLock;
    QList<quint64> delivered;
    {
        PreviewRenderer renderer;
        // Each job records its generation, then blocks on its own gate until the test releases it.
        // It returns an outcome that carries only the generation, which is all the ready slot
        // looks at.
        renderer.setJob([&](const PreviewRequest& r, ImageKit&, const QString&) {
            {
                QMutexLocker l(&ranLock);
                ran.append(r.generation);
            }
            gates.at(r.generation)->acquire();
            PreviewOutcome o;
            o.generation = r.generation;
            return o;
        });
        connect(&renderer, &PreviewRenderer::ready, this,
            [&](const PreviewOutcome& o) { delivered.append(o.generation); });
        for (int i = 0; i < 4; ++i)
            renderer.request(PreviewRequest());
        // Two run; the third waited and was replaced by the fourth.
        QCOMPARE(renderer.running(), 2);
        // Job 2 ends while job 1 still blocks, and its result is delivered at once.
        gates[2]->release();
        QTRY_COMPARE(delivered, QList<quint64> { 2 });
        gates[1]->release(); // older than what is shown: dropped
        // Job 1 has now ended, so only job 4 is left running. Its result never reached
        // `delivered`.
        QTRY_COMPARE(renderer.running(), 1);
        QVERIFY(renderer.busy());
        // Releasing 4 empties the renderer; the final list {2, 4} shows that nothing older
        // replaced a newer result.
        gates[4]->release();
        QTRY_VERIFY(!renderer.busy());
        QCOMPARE(delivered, (QList<quint64> { 2, 4 }));
    }
    QMutexLocker l(&ranLock);
    // Generation 3 was never run at all: it was replaced while it waited, not run and then thrown
    // away.
    QVERIFY(!ran.contains(3));
}

void tst_Preview::pickedPhoto()
{
    PreviewSandbox box({ "landscape_1.jpg", "kodak-dc210.jpg" });
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputPixelSize().isValid(), kPatience);
    auto* combo = child<QComboBox>(box.preview, "cboPreviewSource");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(box.preview->shownSource(), combo->itemText(0));
    const QString other = combo->itemText(1);
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so the signal is emitted by hand to act as the user.
    emit combo->activated(1);
    QTRY_COMPARE_WITH_TIMEOUT(box.preview->shownSource(), other, kPatience);
    // The test does not fix the order of the list, so the expected size follows whichever photo
    // came second: kodak-dc210.jpg is 640 × 480 and landscape_1.jpg is 600 × 450.
    const QString size = other == QLatin1String("kodak-dc210.jpg") ? QStringLiteral("640 × 480 px")
                                                                   : QStringLiteral("600 × 450 px");
    QVERIFY(child<QLabel>(box.preview, "lblPreviewSourceFacts")->text().contains(size));
    // The pick stays through a change of setting.
    box.spin("numWidth")->setValue(400);
    // Width 400 with the preset's height gives 400 × 480, and the photo picked earlier is still
    // the one shown.
    QTRY_COMPARE_WITH_TIMEOUT(box.preview->outputPixelSize(), QSize(400, 480), kPatience);
    QCOMPARE(box.preview->shownSource(), other);
    QCOMPARE(combo->currentText(), other);
}

void tst_Preview::saysWhyNothingIsShown_data()
{
    QTest::addColumn<QString>("folder"); // "<photos>": the sandbox's photo folder
    QTest::addColumn<QByteArray>("brokenPhoto"); // written as broken.jpg when not empty
    QTest::addColumn<QString>("expected"); // the start of the message
    // Expected messages come from PreviewWindow's own text functions, so the test is not tied to
    // their wording.
    QTest::newRow("no such folder") << QStringLiteral("/nonexistent/photos") << QByteArray()
                                    << PreviewWindow::noFolderText(QStringLiteral("/nonexistent/photos"));
    QTest::newRow("no folder given") << QString() << QByteArray() << PreviewWindow::noFolderText(QString());
    QTest::newRow("no photos") << QStringLiteral("<photos>") << QByteArray() << PreviewWindow::noPhotosText();
    // The reason part is empty here, because the test compares only the start of the message; the
    // engine's own reason comes after it.
    QTest::newRow("unreadable photo") << QStringLiteral("<photos>") << QByteArray("this is not a picture")
                                      << PreviewWindow::failedText(QStringLiteral("broken.jpg"), QString());
}

void tst_Preview::saysWhyNothingIsShown()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, brokenPhoto);
    QFETCH(QString, expected);
    // No fixtures are given, so the photo folder starts empty.
    PreviewSandbox box({});
    if (!brokenPhoto.isEmpty()) {
        QFile f(box.photos.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(brokenPhoto);
    }
    auto* field = child<QLineEdit>(box.window.get(), "txtSrcFolder");
    // A change of the field asks for a new preview (the sandbox's own folder with a slash added).
    field->setText(folder == QLatin1String("<photos>") ? box.photos.path() + QStringLiteral("/") : folder);
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->message().startsWith(expected), kPatience);
    if (!brokenPhoto.isEmpty()) // the engine's own words follow
        QVERIFY2(box.preview->message().contains(QStringLiteral("読み込めません")),
            qPrintable(box.preview->message()));
    QVERIFY(!box.preview->outputPixelSize().isValid());
    QVERIFY(child<QLabel>(box.preview, "lblPreviewMessage")->isVisible());
    QCOMPARE(box.targetFiles(), QStringList());
    // Only the no-photos row goes on.
    if (expected != PreviewWindow::noPhotosText())
        return;
    // A photo that arrives in the folder is seen without any change of setting.
    QVERIFY(QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/hopper.jpg"), box.photos.filePath("a.jpg")));
    // No setting changes here, so the preview has to notice the new file in the folder by itself.
    QTRY_COMPARE_WITH_TIMEOUT(box.preview->shownSource(), QStringLiteral("a.jpg"), kPatience);
    // hopper.jpg goes through the shipped preset as well, so the output is 640 × 480.
    QCOMPARE(box.preview->outputPixelSize(), QSize(640, 480));
    QVERIFY(child<QLabel>(box.preview, "lblPreviewMessage")->isHidden());
}

void tst_Preview::closesWithMainWindow()
{
    PreviewSandbox box({ "landscape_1.jpg" });
    box.window->show();
    box.ui.messageAnswers = { MsgAnswer::No };
    // close() returns true only if the main window accepted the close.
    QVERIFY(box.window->close());
    // Otherwise the program would stay alive on the preview alone.
    QVERIFY(!box.preview->isVisible());
}

void tst_Preview::withoutScratchFolderNothingRuns()
{
    QTemporaryDir photos;
    QVERIFY(QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/hopper.jpg"), photos.filePath("hopper.jpg")));
    PreviewRequest r;
    r.settings.kihon.InportFolder = photos.path();
    r.generation = 1;
    ImageKit kit;
    PreviewSourceCache cache;
    int steps = 0;
    // The job is called directly with an empty scratch folder. The step callback counts each call,
    // so zero calls means the job failed before any processing step ran.
    const PreviewOutcome o = RunPreviewJob(
        r, kit, QString(), cache, [&](const RunSettings&, const QString&, ImageKit&, ImageHandle) {
            ++steps;
            return FileResult();
        });
    QCOMPARE(o.state, PreviewState::Failed);
    QVERIFY(!o.reason.isEmpty());
    QCOMPARE(steps, 0);
}

void tst_Preview::placedBesideMainWindow_data()
{
    QTest::addColumn<QRect>("main"); // on the offscreen platform's 800 x 800 screen
    QTest::addColumn<QString>("side"); // where a 600 x 360 preview goes
    // The main window ends at x 150, leaving about 650 of the 800 to its right for the 600-wide
    // preview.
    QTest::newRow("room on the right") << QRect(0, 0, 150, 200) << "right";
    // From x 640 to 790, only about 10 is left on the right, but 640 is free on the left.
    QTest::newRow("room on the left only") << QRect(640, 0, 150, 200) << "left";
    // At 780 wide, neither side has room, but the 400 below leaves space for a height of 360.
    QTest::newRow("room below only") << QRect(0, 0, 780, 400) << "below";
}

void tst_Preview::placedBesideMainWindow()
{
    QFETCH(QRect, main);
    QFETCH(QString, side);
    ProgramSandbox program; // nothing stored yet, and the place is stored there
    QWidget w;
    w.setGeometry(main);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Settings s;
    PreviewWindow preview(s);
    // The size is set before placeBeside, so the placement works with the 600 × 360 frame.
    preview.resize(600, 360);
    preview.placeBeside(&w);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QRect m = w.frameGeometry();
    const QRect p = preview.frameGeometry();
    // On failure, the message gives the preview's position.
    QVERIFY2(!p.intersects(m), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    QVERIFY(w.screen()->availableGeometry().contains(p));
    QVERIFY(side == "right"  ? p.left() > m.right()
            : side == "left" ? p.right() < m.left()
                             : p.top() > m.bottom());
}

void tst_Preview::decodesOncePerPhoto()
{
    PreviewSandbox box({ "landscape_1.jpg", "kodak-dc210.jpg" });
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputPixelSize().isValid(), kPatience);
    // This count is taken once the first result is shown; at least one decode is needed to show
    // it.
    const int decodes = box.preview->renderer().cache().decodes();
    QVERIFY(decodes >= 1);
    // Size, format and background leave a JPEG's decode as it was: only the later steps run.
    box.spin("numWidth")->setValue(320);
    QTRY_COMPARE_WITH_TIMEOUT(box.preview->outputPixelSize(), QSize(320, 480), kPatience);
    const qint64 jpegBytes = box.preview->outputBytes();
    child<QRadioButton>(box.window.get(), "optFormat_6")->setChecked(true);
    // Each change is waited for through a new byte count, so the decode counter is read only after
    // all three jobs have finished.
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputBytes() != jpegBytes, kPatience);
    const qint64 whiteBytes = box.preview->outputBytes();
    child<QRadioButton>(box.window.get(), "optBackColor_1")->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputBytes() != whiteBytes, kPatience);
    QCOMPARE(box.preview->renderer().cache().decodes(), decodes);

    // Another photo is decoded.
    auto* combo = child<QComboBox>(box.preview, "cboPreviewSource");
    const QString other = combo->itemText(1);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->shownSource() == other, kPatience);
    // The second photo had not been decoded before, so picking it raises the count.
    QVERIFY(box.preview->renderer().cache().decodes() > decodes);
}

void tst_Preview::showsTheRunsName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("guard"); // 同一ファイル名の上書禁止
    QTest::addColumn<bool>("addNumber");
    QTest::addColumn<QStringList>("inTarget"); // files already in the target folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<OutputNameFate>("fate");
    const QString photo = QStringLiteral("landscape_1.jpg");
    QTest::newRow("the title") << "" << false << false << QStringList() << photo << OutputNameFate::Free;
    QTest::newRow("replaces") << "" << false << false << QStringList { photo } << photo
                              << OutputNameFate::Replaces;
    QTest::newRow("guard refuses") << "" << true << false << QStringList { photo } << photo
                                   << OutputNameFate::Refused;
    // landscape_1.jpg and landscape_1_2.jpg already exist, so the next free numbered name is
    // landscape_1_3.jpg.
    QTest::newRow("numbered") << "" << true << true << QStringList { photo, "landscape_1_2.jpg" }
                              << "landscape_1_3.jpg" << OutputNameFate::Numbered;
    // With {counter:3} the first counter shows as 001, followed by the photo's base name.
    QTest::newRow("pattern") << "{counter:3}_{title}" << false << false << QStringList()
                             << "001_landscape_1.jpg" << OutputNameFate::Free;
}

void tst_Preview::showsTheRunsName()
{
    QFETCH(QString, pattern);
    QFETCH(bool, guard);
    QFETCH(bool, addNumber);
    QFETCH(QStringList, inTarget);
    QFETCH(QString, name);
    QFETCH(OutputNameFate, fate);
    PreviewSandbox box({ "landscape_1.jpg" });
    for (const QString& f : inTarget) {
        // Opening for writing creates an empty file, and QFile closes it when it goes out of scope
        // at the end of each turn.
        QFile file(box.target.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    child<QLineEdit>(box.window.get(), "txtNamePattern")->setText(pattern);
    child<QCheckBox>(box.window.get(), "chkIsOverWrite")->setChecked(guard);
    child<QCheckBox>(box.window.get(), "chkAddNumber")->setChecked(addNumber);
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputName() == name, kPatience);
    QCOMPARE(child<QLabel>(box.preview, "lblPreviewOutputName")->text(), PreviewWindow::nameText(name, fate));
    // Only shown: the target folder is as it was.
    QCOMPARE(box.targetFiles().size(), inTarget.size());
}

void tst_Preview::actualSizeInStep()
{
    PreviewSandbox box({ "landscape_1.jpg" });
    box.spin("numWidth")->setValue(1200);
    box.spin("numHeight")->setValue(900);
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && box.preview->outputPixelSize() == QSize(1200, 900), kPatience);
    auto* source = child<PreviewPane>(box.preview, "imgPreviewSource");
    auto* output = child<PreviewPane>(box.preview, "imgPreviewOutput");
    // The window is made smaller than the 1200 × 900 output, so the fitted picture is narrower
    // than 1200. That is why the final check can tell a fit from actual size.
    box.preview->resize(600, 400);
    // A click on a picture: 100 %, the output at its own pixels and the photo at the same scale.
    QTest::mouseClick(output, Qt::LeftButton, {}, output->rect().center());
    QVERIFY(box.preview->actualSize());
    QVERIFY(child<QPushButton>(box.preview, "cmdPreviewActual")->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && output->image().size() == QSize(1200, 900), kPatience);
    QCOMPARE(source->image().size(), QSize(1200, 900));
    QVERIFY(output->actualSize() && source->actualSize());
    // A drag moves both pictures alike.
    const QPointF before = output->centre();
    const QPoint from = output->rect().center();
    QTest::mousePress(output, Qt::LeftButton, {}, from);
    // A move event with the left button held is sent straight to the pane, so the pane sees a drag
    // between the press and the release.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(60, 40), output->mapToGlobal(from + QPoint(60, 40)),
        Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(output, &move);
    QTest::mouseRelease(output, Qt::LeftButton, {}, from + QPoint(60, 40));
    QVERIFY(output->centre() != before);
    QCOMPARE(source->centre(), output->centre());
    QVERIFY(box.preview->actualSize()); // a drag is not a click
    // Z goes back to the whole picture.
    box.preview->activateWindow();
    QTest::keyClick(box.preview, Qt::Key_Z);
    QVERIFY(!box.preview->actualSize());
    // Going back to the whole picture fits it to the 600 × 400 window again, so its width falls
    // below 1200.
    QTRY_VERIFY_WITH_TIMEOUT(box.settled() && output->image().width() < 1200, kPatience);
}

void tst_Preview::keepsPlaceAndSize()
{
    ProgramSandbox program;
    QWidget w;
    w.setGeometry(0, 0, 150, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Settings s;
    {
        // The first window lives in its own block and is closed, so each window after it finds
        // only the place and size that were stored.
        PreviewWindow preview(s);
        preview.placeBeside(&w);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.resize(500, 330);
        preview.move(260, 400);
        QTRY_COMPARE(preview.pos(), QPoint(260, 400));
        preview.close();
    }
    PreviewWindow again(s);
    again.placeBeside(&w);
    QCOMPARE(again.size(), QSize(500, 330));
    QCOMPARE(again.pos(), QPoint(260, 400));

    // A stored place over the main window is not taken again; the size is.
    w.setGeometry(200, 350, 150, 200);
    PreviewWindow third(s);
    third.placeBeside(&w);
    QCOMPARE(third.size(), QSize(500, 330));
    QVERIFY(!QRect(third.pos(), third.size()).intersects(w.frameGeometry()));

    // A place stored on a screen that is gone is brought back onto this one.
    QVERIFY(WindowPosition::store(
        QStringLiteral("Preview"), QPoint(5000, 4000), QSize(500, 330), w.screen()->logicalDotsPerInch()));
    PreviewWindow fourth(s);
    fourth.placeBeside(&w);
    QVERIFY(w.screen()->availableGeometry().contains(QRect(fourth.pos(), fourth.size())));
}

void tst_Preview::staysAboveAndEscapeCloses()
{
    PreviewSandbox box({ "landscape_1.jpg" });
    box.window->show();
    // A tool window of the main window: the window manager keeps it above its owner.
    QCOMPARE(box.preview->windowType(), Qt::Tool);
    QCOMPARE(box.preview->parentWidget(), box.window.get());
    QVERIFY(QTest::qWaitForWindowExposed(box.preview));
    box.preview->activateWindow();
    // Window activation arrives later, so the test waits for it before sending the key.
    QTRY_VERIFY(box.preview->isActiveWindow());
    QTest::keyClick(box.preview, Qt::Key_Escape);
    QVERIFY(!box.preview->isVisible());
}

// QTEST_MAIN supplies main(), which creates the application and runs each private slot. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_Preview)
#include "tst_Preview.moc"
