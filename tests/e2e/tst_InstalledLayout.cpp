// mivora-cli laid out as installed (prefix/bin beside prefix/share/mivora, a home of its own):
// it makes the user's program folder and converts with the default preset, and a damaged
// user folder gives a message while the run goes on with the shipped defaults.
#include "testutil/FileBytes.h"
#include "testutil/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The copy stops at the first failure; QFile::copy does not overwrite, so the targets must be
// fresh, and hidden entries are left out because the filter has no QDir::Hidden.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo& e : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + e.fileName();
        // Folders recurse and files are copied one by one, so any single failure fails the whole
        // tree.
        if (e.isDir() ? !copyTree(e.filePath(), target) : !QFile::copy(e.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

// init() runs before every slot, so each test starts from a new root with nothing from an earlier
// run.
class tst_InstalledLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstRunMakesUserFolderAndConverts();
    void damagedUserFolderWarnsAndConverts();
    void simultaneousFirstStartsMakeOneWholeFolder();

private:
    using Ran = testutil::Ran;
    QProcessEnvironment environment() const;
    Ran run(const QStringList& args);

    // A unique_ptr lets init() replace the temporary root for each test; resetting it deletes the
    // previous tree.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_cli, m_shared, m_xdg, m_out;
};

void tst_InstalledLayout::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_cli = m_root->filePath("usr/bin/mivora-cli");
    m_shared = m_root->filePath("usr/share/mivora");
    m_xdg = m_root->filePath("home/.local/share");
    m_out = m_root->filePath("out");
    QVERIFY(QDir().mkpath(m_root->filePath("usr/bin")) && QDir().mkpath(m_out));
    // The binary is copied under usr/bin, so usr/share/mivora sits beside its bin folder as in an
    // install.
    QVERIFY(QFile::copy(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), m_cli));
    const QString program = QStringLiteral(MIVORA_SOURCE_DIR "/resources/program");
    // Only these four entries of resources/program are installed; folders are copied as trees, and
    // the single preset file is copied after making m_shared.
    for (const char* part : { "標準設定.pro", "Frame", "Help", "Inport" }) {
        const QString name = QString::fromUtf8(part);
        const QString from = program + u'/' + name;
        QVERIFY(QFileInfo(from).isDir()
                ? copyTree(from, m_shared + u'/' + name)
                : (QDir().mkpath(m_shared) && QFile::copy(from, m_shared + u'/' + name)));
    }
}

// HOME and XDG_DATA_HOME point into the temporary root, so the runs never read or write the real
// user's folders.
QProcessEnvironment tst_InstalledLayout::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_xdg);
    env.insert("HOME", m_root->filePath("home"));
    return env;
}

tst_InstalledLayout::Ran tst_InstalledLayout::run(const QStringList& args)
{
    return testutil::runProgram(m_cli, args, environment());
}

void tst_InstalledLayout::firstRunMakesUserFolderAndConverts()
{
    const QString user = m_xdg + "/mivora";
    // The preset is named by its path in the user folder, which does not exist yet, so the run
    // succeeds only if that folder is made before the preset is read.
    const Ran r = run({ "--output", m_out, user + QStringLiteral("/標準設定.pro") });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(!r.err.contains("mivora-cli:"), qPrintable(r.err)); // Qt's own notes may appear
    // The empty input folder of the default preset is the user's Inport/, copied from the install.
    const QStringList samples = QDir(m_shared + "/Inport").entryList({ "*.jpg" }, QDir::Files);
    QVERIFY(!samples.isEmpty());
    // There must be one output for each sample photo shipped in Inport/.
    QCOMPARE(QDir(m_out).entryList(QDir::Files).size(), samples.size());
    QCOMPARE(QDir(user + "/Frame").entryList(QDir::Files), QDir(m_shared + "/Frame").entryList(QDir::Files));
    QVERIFY(QFileInfo(user + "/Help/Main.htm").isFile());
}

void tst_InstalledLayout::damagedUserFolderWarnsAndConverts()
{
    QVERIFY(QDir().mkpath(m_xdg));
    // A plain file sits where the user folder belongs, so that folder cannot be made.
    QVERIFY(testutil::writeBytes(m_xdg + "/mivora", "in the way"));
    // The shipped preset is used here, because the user copy cannot exist.
    const Ran r = run({ "--output", m_out, m_shared + QStringLiteral("/標準設定.pro") });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // The warning on stderr must name the blocked path.
    QVERIFY2(r.err.contains(m_xdg + "/mivora"), qPrintable(r.err));
    QVERIFY(!QDir(m_out).isEmpty());
    // The obstructing file must be left exactly as it was.
    QCOMPARE(testutil::readBytes(m_xdg + "/mivora"), QByteArray("in the way"));
}

void tst_InstalledLayout::simultaneousFirstStartsMakeOneWholeFolder()
{
    // Both copy the installed data at the same moment; each file is renamed into place whole.
    std::vector<std::unique_ptr<QProcess>> runs;
    // All four processes start one after another without waiting, so their first-start copies
    // overlap.
    for (int i = 0; i < 4; ++i) {
        const QString out = m_root->filePath(QStringLiteral("out%1").arg(i));
        QVERIFY(QDir().mkpath(out));
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(environment());
        runs.back()->start(m_cli, { "--quiet", "--output", out, m_shared + QStringLiteral("/標準設定.pro") });
    }
    for (auto& p : runs) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        QVERIFY2(!p->readAllStandardError().contains("mivora-cli:"), "a start reported a problem");
    }
    const QString user = m_xdg + "/mivora";
    // Files from the top level, Frame/ and Help/ must match the install byte for byte, so a
    // half-written copy would show.
    for (const QString& name : { QStringLiteral("標準設定.pro"), QStringLiteral("Frame/wide169.bmp"),
             QStringLiteral("Help/Main.htm") })
        QCOMPARE(testutil::readBytes(user + u'/' + name), testutil::readBytes(m_shared + u'/' + name));
    // Hidden entries are listed too, so any temporary left beside the preset at the top level
    // fails the comparison.
    QCOMPARE(
        QDir(user).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("標準設定.pro") });
}

QTEST_GUILESS_MAIN(tst_InstalledLayout)
#include "tst_InstalledLayout.moc"
