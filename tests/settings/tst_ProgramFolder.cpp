// Where the program folder is: a portable copy keeps it beside the executable, an installed copy
// gets the user's own folder made from the installed data. A fake install tree in a temporary
// folder stands in for /usr and the home folder.
#include "platform/ProgramFolder.h"
#include "testutil/ChildProcess.h"
#include "testutil/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using testutil::readBytes;
using testutil::writeBytes;

// Each test runs against a fresh fake install tree made by init; m_root owns it, and replacing or
// destroying it deletes the tree on disk.
class tst_ProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void choice_data();
    void choice();
    void laterStartKeepsUserChangesAndRefillsMissing();
    void damagedUserFolderFallsBackToShippedDefaults_data();
    void damagedUserFolderFallsBackToShippedDefaults();
    void unwritableUserFolderFallsBack();
    void userFolderFollowsXdgDataHome();

private:
    // Every path the tests use is absolute and lies under the temporary root, so nothing outside
    // it is read or written.
    QString path(const QString& relative) const { return m_root->filePath(relative); }
    void put(const QString& relative, const QByteArray& bytes);
    ProgramFolderPlaces places() const;

    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_ProgramFolder::put(const QString& relative, const QByteArray& bytes)
{
    // Parent folders are made first so a file can be placed at any depth, including under folders
    // the code under test would otherwise create.
    QVERIFY(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
    writeBytes(path(relative), bytes);
}

// prefix/bin holds the executable, prefix/share/mivora the installed data, home/ the user.
ProgramFolderPlaces tst_ProgramFolder::places() const
{
    ProgramFolderPlaces p;
    p.executableFolder = path("prefix/bin");
    p.installedData = path("prefix/share/mivora");
    p.userData = path("home/.local/share/mivora");
    return p;
}

void tst_ProgramFolder::init()
{
    // Assigning a new QTemporaryDir destroys the previous one, which removes the last test's tree,
    // so no test sees another's files.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // prefix/bin starts without a preset, so by default the copy counts as installed; home exists
    // but home/.local does not, so a test can tell whether the user's folder was made.
    QVERIFY(QDir().mkpath(path("prefix/bin")));
    QVERIFY(QDir().mkpath(path("home")));
    // The installed data holds a top-level preset, files in subfolders and an empty Export folder,
    // so the copy into the user's folder must cover nesting and empty folders.
    put("prefix/share/mivora/" + defaultPresetName(), "[Kihon]\r\n");
    put("prefix/share/mivora/Frame/wide.bmp", "BMframe");
    put("prefix/share/mivora/Help/Main.htm", "<html>");
    QVERIFY(QDir().mkpath(path("prefix/share/mivora/Export")));
}

void tst_ProgramFolder::choice_data()
{
    QTest::addColumn<bool>("presetBesideExecutable");
    QTest::addColumn<bool>("installedData");
    QTest::addColumn<QString>("expected");
    QTest::newRow("portable copy beside its preset") << true << true << "prefix/bin";
    QTest::newRow("installed copy uses the user's folder") << false << true << "home/.local/share/mivora";
    // With no installed data to copy from, the executable folder is used even without a preset
    // beside it.
    QTest::newRow("bare executable without installed data") << false << false << "prefix/bin";
}

void tst_ProgramFolder::choice()
{
    QFETCH(bool, presetBesideExecutable);
    QFETCH(bool, installedData);
    QFETCH(QString, expected);
    // A preset beside the executable marks a portable copy, which wins even when installed data
    // exists.
    if (presetBesideExecutable)
        put("prefix/bin/" + defaultPresetName(), "[Kihon]\r\n");
    if (!installedData)
        QVERIFY(QDir(path("prefix/share")).removeRecursively());

    const ProgramFolderChoice c = chooseProgramFolder(places());
    QCOMPARE(c.folder, path(expected));
    // An empty problem means the chosen folder was used as intended, with no fallback.
    QCOMPARE(c.problem, QString());
    // Only an installed copy makes the user's folder; then it holds all the installed data.
    const bool made = expected.startsWith("home");
    QCOMPARE(QFileInfo::exists(path("home/.local")), made);
    if (made) {
        QCOMPARE(readBytes(c.folder + "/" + defaultPresetName()), QByteArray("[Kihon]\r\n"));
        QCOMPARE(readBytes(c.folder + "/Frame/wide.bmp"), QByteArray("BMframe"));
        QCOMPARE(readBytes(c.folder + "/Help/Main.htm"), QByteArray("<html>"));
        QVERIFY(QFileInfo(c.folder + "/Export").isDir());
    }
}

void tst_ProgramFolder::laterStartKeepsUserChangesAndRefillsMissing()
{
    // The first call makes and fills the user's folder; the edits below change a shipped file, add
    // a file and delete one before the second start.
    const QString user = chooseProgramFolder(places()).folder;
    writeBytes(user + "/" + defaultPresetName(), "[Kihon]\r\nNewWidth=800\r\n");
    writeBytes(user + "/Frame/mine.bmp", "BMmine");
    QVERIFY(QFile::remove(user + "/Help/Main.htm"));

    const ProgramFolderChoice again = chooseProgramFolder(places());
    QCOMPARE(again.folder, user);
    QCOMPARE(again.problem, QString());
    QCOMPARE(readBytes(user + "/" + defaultPresetName()), QByteArray("[Kihon]\r\nNewWidth=800\r\n"));
    QCOMPARE(readBytes(user + "/Frame/mine.bmp"), QByteArray("BMmine"));
    QCOMPARE(readBytes(user + "/Help/Main.htm"), QByteArray("<html>"));
}

void tst_ProgramFolder::damagedUserFolderFallsBackToShippedDefaults_data()
{
    QTest::addColumn<QString>("blocker"); // a file where a folder should be
    QTest::newRow("file in place of the user's folder") << "home/.local/share/mivora";
    QTest::newRow("file in place of a parent folder") << "home/.local";
    QTest::newRow("file in place of Frame") << "home/.local/share/mivora/Frame";
    QTest::newRow("file in place of an empty folder") << "home/.local/share/mivora/Export";
}

void tst_ProgramFolder::damagedUserFolderFallsBackToShippedDefaults()
{
    QFETCH(QString, blocker);
    // put makes every parent as a real folder, then a plain file at the blocker path, so for
    // "home/.local" nothing below it can be created.
    put(blocker, "not a folder");

    const ProgramFolderChoice c = chooseProgramFolder(places());
    // When the user's folder cannot be made or filled, the shipped installed-data folder is used
    // and the problem text names the user's folder in native separators; the blocking file is left
    // untouched.
    QCOMPARE(c.folder, path("prefix/share/mivora"));
    QVERIFY2(c.problem.contains(QDir::toNativeSeparators(places().userData)), qPrintable(c.problem));
    QCOMPARE(readBytes(path(blocker)), QByteArray("not a folder"));
}

void tst_ProgramFolder::unwritableUserFolderFallsBack()
{
    // Checked as nobody: root writes through any permission, and CI runs as root.
    QVERIFY(::chmod(QFile::encodeName(m_root->path()).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(places().userData));
    // The user's folder exists but nobody may write into it, so filling it fails at the first
    // file.
    QVERIFY(QFile::setPermissions(
        places().userData, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    const ProgramFolderPlaces p = places();
    const QString shipped = path("prefix/share/mivora");
    // The check runs in a child as an unprivileged user; the lambda's true result is expected to
    // come back as status 0.
    const int status = testutil::runUnprivileged([&] {
        const ProgramFolderChoice c = chooseProgramFolder(p);
        return c.folder == shipped && !c.problem.isEmpty();
    });
    // Write permission is restored before any skip or comparison so the temporary tree can be
    // removed afterwards.
    QFile::setPermissions(places().userData, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (status == testutil::kChildCannotLimit)
        QSKIP("cannot run as an unprivileged user here");
    QCOMPARE(status, 0);
}

void tst_ProgramFolder::userFolderFollowsXdgDataHome()
{
    // The variable is saved and put back before comparing, so a failure does not leave it pointing
    // into the temporary tree.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", path("xdg").toLocal8Bit());
    const ProgramFolderPlaces p = systemProgramFolderPlaces();
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(p.userData, path("xdg/mivora"));
    // The installed data is looked for relative to the running executable, at ../share/mivora.
    QCOMPARE(p.installedData, QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/mivora"));
}

QTEST_GUILESS_MAIN(tst_ProgramFolder)
#include "tst_ProgramFolder.moc"
