// Folders and photos dropped on the main window or its folder fields, and paths pasted into
// the fields: the fields and the record take them as if typed.
#include "MainWindowSandbox.h"
#include "ui/main/FolderDrop.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QUrl>

namespace
{
// This is the starting text of both fields, and in the rows it also marks a field expected to stay
// unchanged.
const QString kBefore = QStringLiteral("/before");

// What is dropped, by kind; the paths are made inside `root`.
std::unique_ptr<QMimeData> dropData(const QString& kind, const QString& root)
{
    // A kind that matches no branch leaves the data without URLs.
    auto data = std::make_unique<QMimeData>();
    // Every local URL is built from a path under root; the dropped rows then create these paths.
    auto local = [&](const QString& name) { return QUrl::fromLocalFile(root + u'/' + name); };
    if (kind == "folder")
        data->setUrls({ local("album") });
    else if (kind == "photos")
        data->setUrls({ local("album/a.jpg"), local("album/b.HEIC") });
    else if (kind == "text file then folder")
        data->setUrls({ local("album/notes.txt"), local("other") });
    else if (kind == "text file")
        data->setUrls({ local("album/notes.txt") });
    else if (kind == "remote")
        data->setUrls({ QUrl(QStringLiteral("https://example.com/album/")) });
    else if (kind == "missing")
        data->setUrls({ local("gone") });
    return data;
}

// Enter, then drop at the middle of w, as a file manager offers: copy, move or link.
bool drop(QWidget* w, const QMimeData* data, Qt::DropAction* done = nullptr)
{
    const QPointF at = QPointF(w->rect().center());
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at.toPoint(), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    // If the enter event is refused, no drop event is sent and the drop counts as not taken.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    dropped.setDropAction(Qt::MoveAction); // what a file manager proposes by default
    QApplication::sendEvent(w, &dropped);
    if (done)
        *done = dropped.dropAction();
    return dropped.isAccepted();
}
} // namespace

class tst_FolderDrop : public QObject
{
    Q_OBJECT
private slots:
    void dropped_data();
    void dropped();
    void neverMoves();
    void pasted_data();
    void pasted();
};

void tst_FolderDrop::dropped_data()
{
    QTest::addColumn<QString>("on"); // a field's name, or "window"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source"); // expected, relative to the root; kBefore: unchanged
    QTest::addColumn<QString>("target");
    auto row = [](const char* name, const char* on, const char* kind, const QString& source,
                   const QString& target) {
        QTest::newRow(name) << QString::fromLatin1(on) << QString::fromLatin1(kind) << source << target;
    };
    const QString album = QStringLiteral("album");
    row("folder on window", "window", "folder", album, kBefore);
    row("folder on source", "txtSrcFolder", "folder", album, kBefore);
    row("folder on target", "txtTgtFolder", "folder", kBefore, album);
    row("photos on window", "window", "photos", album, kBefore);
    row("photos on source", "txtSrcFolder", "photos", album, kBefore);
    row("photos on target", "txtTgtFolder", "photos", album, kBefore); // photos are sources
    // A non-photo file ahead of the folder does not stop the folder from being taken.
    row("a folder after other files", "window", "text file then folder", QStringLiteral("other"), kBefore);
    row("not a photo", "window", "text file", kBefore, kBefore);
    row("not a photo on a field", "txtTgtFolder", "text file", kBefore, kBefore);
    row("remote", "window", "remote", kBefore, kBefore);
    row("missing", "txtSrcFolder", "missing", kBefore, kBefore);
}

void tst_FolderDrop::dropped()
{
    QFETCH(QString, on);
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(QString, target);
    MainWindowSandbox box;
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("album") && QDir(root.path()).mkpath("other"));
    // Each file is opened for writing and closed when f goes out of scope, so it exists and is
    // empty.
    for (const char* name : { "album/a.jpg", "album/b.HEIC", "album/notes.txt" }) {
        QFile f(root.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto w = box.start();
    auto* src = child<QLineEdit>(w.get(), "txtSrcFolder");
    auto* tgt = child<QLineEdit>(w.get(), "txtTgtFolder");
    src->setText(kBefore);
    tgt->setText(kBefore);
    // "window" drops on the main window itself; any other value drops on the field with that
    // object name.
    QWidget* where = on == "window" ? w.get() : child<QWidget>(w.get(), on);

    const auto data = dropData(kind, root.path());
    const bool taken = drop(where, data.get());
    auto expected = [&](const QString& rel) { return rel == kBefore ? kBefore : root.filePath(rel); };
    // The drop counts as taken exactly when a field is expected to change.
    QCOMPARE(taken, source != kBefore || target != kBefore);
    QCOMPARE(src->text(), expected(source));
    QCOMPARE(tgt->text(), expected(target));
    // The record follows as it does for typing.
    QCOMPARE(w->settings().kihon.InportFolder, expected(source));
    QCOMPARE(w->settings().kihon.ExportFolder, expected(target));
    // No is queued as the fake UI's answer to message boxes, before the window closes.
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

void tst_FolderDrop::neverMoves()
{
    MainWindowSandbox box;
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("album"));
    auto w = box.start();
    const auto data = dropData("folder", root.path());
    Qt::DropAction done = Qt::IgnoreAction;
    // The drop proposes MoveAction, but the window must answer with LinkAction.
    QVERIFY(drop(w.get(), data.get(), &done));
    // A move would tell the file manager to delete the folder it gave.
    QCOMPARE(done, Qt::LinkAction);
    QVERIFY(QDir(root.filePath("album")).exists());
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

void tst_FolderDrop::pasted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipText"); // on the clipboard; "<url>": the folder copied as a file
    QTest::addColumn<QString>("expected"); // "<dir>": that folder
    auto row = [](const char* name, const char* field, const char* clip, const char* expected) {
        QTest::newRow(name) << QString::fromLatin1(field) << QString::fromLatin1(clip)
                            << QString::fromLatin1(expected);
    };
    row("path into source", "txtSrcFolder", "/photos/2024", "/photos/2024");
    row("path into target", "txtTgtFolder", "/out", "/out");
    // The trailing line break must not reach the field.
    row("line break after the path", "txtSrcFolder", "/photos/2024\n", "/photos/2024");
    // On this row the clipboard holds only the folder's URL, and the field must show its local
    // path.
    row("copied folder", "txtSrcFolder", "<url>", "<dir>");
}

void tst_FolderDrop::pasted()
{
    QFETCH(QString, field);
    QFETCH(QString, clipText);
    QFETCH(QString, expected);
    MainWindowSandbox box;
    QTemporaryDir dir;
    auto w = box.start();
    // The window is shown and exposed, so the focused field receives the Ctrl+V key event.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* edit = child<QLineEdit>(w.get(), field);
    edit->setFocus();
    // Selecting everything makes the paste replace the field's text rather than insert into it.
    edit->selectAll();
    if (clipText == "<url>") {
        auto* data = new QMimeData;
        data->setUrls({ QUrl::fromLocalFile(dir.path()) });
        // QClipboard takes ownership of the mime data, so the test does not delete it.
        QGuiApplication::clipboard()->setMimeData(data);
    } else {
        QGuiApplication::clipboard()->setText(clipText);
    }
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    if (expected == "<dir>")
        expected = dir.path();
    QCOMPARE(edit->text(), expected);
    const Settings& s = w->settings();
    // The paste must also reach the settings record, in the entry that belongs to the field.
    QCOMPARE(field == "txtSrcFolder" ? s.kihon.InportFolder : s.kihon.ExportFolder, expected);
    // One undo step takes it back, as after typing.
    edit->undo();
    QVERIFY(edit->text() != expected);
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

QTEST_MAIN(tst_FolderDrop)
#include "tst_FolderDrop.moc"
