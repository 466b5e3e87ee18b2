// Where the three windows that remember their position stand under a real window manager
// (openbox on a private Xvfb display): the offscreen platform draws no frames, so it cannot
// show a window that creeps by its title bar or opens off the screen.
#include "MainWindowSandbox.h"
#include "WindowManagerDisplay.h"
#include "settings/WindowPosition.h"
#include "ui/dialogs/frmProgress.h"
#include "ui/dialogs/frmSelectFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>

namespace
{

enum class Kind { Main, Progress, Folder };

const char* section(Kind k)
{
    switch (k) {
    case Kind::Main:
        return "Main";
    case Kind::Progress:
        return "Progress";
    case Kind::Folder:
        return frmSelectFolder::kSection;
    }
    return "";
}

// The frame as the window manager has drawn it: QWindow asks the X server again once the frame
// has changed, where QWidget's copy of the margins may still be the one read before openbox
// framed the window (a busy machine), so its frameGeometry() would read the client area.
QRect frameOf(const QWidget* w)
{
    return w->windowHandle()->frameGeometry();
}

// A window manager on a busy machine answers late: wait long, on what it does, never a fixed time.
constexpr int kWait = 20000;

struct Opened {
    std::unique_ptr<QWidget> window;
    std::function<void()> close;
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_WindowManagerPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reopenedWindowStandsStill_data();
    void reopenedWindowStandsStill();
    void storedPositionOffScreenComesBack_data();
    void storedPositionOffScreenComesBack();
    void sameDialogShownAgain();

private:
    // Opens a fresh window of the kind and waits until the window manager has framed it.
    Opened open(Kind kind);
    static void waitFramed(QWidget* w);
    void storePosition(Kind kind, QPoint framePx);
    QRect screenArea() const { return QApplication::primaryScreen()->availableGeometry(); }

    std::unique_ptr<MainWindowSandbox> m_box;
    // The main window that owns the dialogs in real use; its frame is on the desktop too.
    std::unique_ptr<QWidget> m_owner;
    Settings m_runSettings;
};

void tst_WindowManagerPlacement::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The window manager is up once it frames a window.
    QWidget probe;
    probe.resize(100, 80);
    probe.show();
    QTRY_VERIFY_WITH_TIMEOUT(!probe.windowHandle()->frameMargins().isNull(), kWait);
}

void tst_WindowManagerPlacement::init()
{
    m_box = std::make_unique<MainWindowSandbox>();
    // A run that finds no files: the progress window opens, shows its message and waits.
    QDir(m_box->dir.path()).mkpath(QStringLiteral("src"));
    m_runSettings.kihon.InportFolder = m_box->path(QStringLiteral("src"));
    m_runSettings.kihon.ExportFolder = m_box->path(QStringLiteral("src"));
}

void tst_WindowManagerPlacement::cleanup()
{
    m_owner.reset();
    m_box.reset();
}

void tst_WindowManagerPlacement::waitFramed(QWidget* w)
{
    QVERIFY(QTest::qWaitForWindowExposed(w, kWait));
    QTRY_VERIFY_WITH_TIMEOUT(!w->windowHandle()->frameMargins().isNull(), kWait);
}

Opened tst_WindowManagerPlacement::open(Kind kind)
{
    Opened o;
    switch (kind) {
    case Kind::Main: {
        auto* w = new frmMain(m_box->ctx);
        o.window.reset(w);
        o.close = [this, w] {
            m_box->ui.messageAnswers = { MsgAnswer::No };
            w->close();
        };
        break;
    }
    case Kind::Progress: {
        auto* w = new frmProgress(m_box->ctx, m_runSettings, m_owner.get());
        o.window.reset(w);
        o.close = [w] {
            QTRY_VERIFY(!w->isRunning());
            w->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
        };
        break;
    }
    case Kind::Folder: {
        auto* w = new frmSelectFolder(m_box->ctx, m_owner.get());
        o.window.reset(w);
        o.close = [w] { w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); };
        break;
    }
    }
    o.window->show();
    waitFramed(o.window.get());
    return o;
}

void tst_WindowManagerPlacement::storePosition(Kind kind, QPoint framePx)
{
    const double dpi = QApplication::primaryScreen()->logicalDotsPerInch();
    QVERIFY(WindowPosition::store(QLatin1String(section(kind)), framePx, dpi));
}

void tst_WindowManagerPlacement::reopenedWindowStandsStill_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("stored"); // a position is in the file before the first opening
    const QPair<const char*, Kind> kinds[] = { { "main window", Kind::Main },
        { "progress window", Kind::Progress }, { "folder dialog", Kind::Folder } };
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s, stored", name) << kind << true;
        QTest::addRow("%s, centred", name) << kind << false;
    }
}

void tst_WindowManagerPlacement::reopenedWindowStandsStill()
{
    QFETCH(Kind, kind);
    QFETCH(bool, stored);
    if (kind != Kind::Main) {
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(200, 150);
        m_owner->show();
        waitFramed(m_owner.get());
    }
    const QPoint place(240, 180);
    if (stored)
        storePosition(kind, place);

    QPoint first;
    for (int opening = 1; opening <= 3; ++opening) {
        Opened o = open(kind);
        if (opening == 1) {
            // The stored position is where the frame (title bar included) stands.
            const QRect screen = QApplication::primaryScreen()->geometry();
            const QRect frame = frameOf(o.window.get());
            if (stored) {
                QTRY_COMPARE_WITH_TIMEOUT(frameOf(o.window.get()).topLeft(), place, kWait);
            } else {
                // Centred as a framed window (a pixel of rounding through twips aside).
                QTRY_VERIFY_WITH_TIMEOUT(
                    qAbs(frameOf(o.window.get()).left() - (screen.width() - frame.width()) / 2) <= 1, kWait);
                QTRY_VERIFY_WITH_TIMEOUT(
                    qAbs(frameOf(o.window.get()).top() - (screen.height() - frame.height()) / 2) <= 1, kWait);
            }
            first = frameOf(o.window.get()).topLeft();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(frameOf(o.window.get()).topLeft(), first, kWait);
        }
        o.close();
        QTRY_VERIFY(!o.window->isVisible());
    }
}

void tst_WindowManagerPlacement::storedPositionOffScreenComesBack_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QPoint>("stored"); // frame position in pixels on the 1280 x 1024 display
    const QPair<const char*, Kind> kinds[] = { { "main window", Kind::Main },
        { "progress window", Kind::Progress }, { "folder dialog", Kind::Folder } };
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s, far off (another monitor)", name) << kind << QPoint(6000, 4000);
        QTest::addRow("%s, far right", name) << kind << QPoint(30000, 100);
        QTest::addRow("%s, far below", name) << kind << QPoint(100, 30000);
        QTest::addRow("%s, partly off right", name) << kind << QPoint(1200, 100);
        QTest::addRow("%s, partly off bottom", name) << kind << QPoint(100, 1000);
    }
}

void tst_WindowManagerPlacement::storedPositionOffScreenComesBack()
{
    QFETCH(Kind, kind);
    QFETCH(QPoint, stored);
    if (kind != Kind::Main) {
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(200, 150);
        m_owner->show();
        waitFramed(m_owner.get());
    }
    storePosition(kind, stored);
    Opened o = open(kind);
    const QRect area = screenArea();
    // Wholly on the screen, frame included, and moved no further than that needs.
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(frameOf(o.window.get())),
        qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                       .arg(frameOf(o.window.get()).x())
                       .arg(frameOf(o.window.get()).y())
                       .arg(frameOf(o.window.get()).width())
                       .arg(frameOf(o.window.get()).height())),
        kWait);
    const QRect frame = frameOf(o.window.get());
    QCOMPARE(frame.left(), qMin(stored.x(), area.right() + 1 - frame.width()));
    QCOMPARE(frame.top(), qMin(stored.y(), area.bottom() + 1 - frame.height()));
    o.close();
}

void tst_WindowManagerPlacement::sameDialogShownAgain()
{
    // A dialog kept and shown again has its native window already: the position must still
    // be the frame's.
    m_owner = std::make_unique<QWidget>();
    m_owner->resize(200, 150);
    m_owner->show();
    waitFramed(m_owner.get());
    const QPoint place(300, 200);
    storePosition(Kind::Folder, place);
    frmSelectFolder dlg(m_box->ctx, m_owner.get());
    for (int opening = 1; opening <= 3; ++opening) {
        dlg.show();
        waitFramed(&dlg);
        QTRY_COMPARE_WITH_TIMEOUT(frameOf(&dlg).topLeft(), place, kWait);
        dlg.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        QTRY_VERIFY(!dlg.isVisible());
    }
}

int main(int argc, char** argv)
{
    WindowManagerDisplay display;
    if (!display.error().isEmpty()) {
        qCritical("%s", qPrintable(display.error()));
        return 1;
    }
    QApplication app(argc, argv);
    tst_WindowManagerPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowManagerPlacement.moc"
