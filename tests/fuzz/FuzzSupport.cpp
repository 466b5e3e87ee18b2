#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace FuzzSupport
{

namespace
{
// Never destroyed: libFuzzer leaves through exit(), after Qt's own globals are gone, and a
// QGuiApplication torn down then crashes. A global pointer keeps it reachable for LeakSanitizer.
QGuiApplication* g_app = nullptr;
QString g_scratch;
std::string g_scratchNative;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_scratchNative, ignored);
}
int g_argc = 1;
char g_arg0[] = "fuzz";
char* g_argv[] = { g_arg0, nullptr };
} // namespace

void initApplication(int*, char***)
{
    if (g_app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns about every unreadable file; the fuzzer would print millions of lines.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    g_app = new QGuiApplication(g_argc, g_argv);
}

QString scratchFolder()
{
    if (g_scratch.isEmpty()) {
        const QString base
            = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QTemporaryDir dir(base + QStringLiteral("/mivora-fuzz-XXXXXX"));
        if (!dir.isValid())
            fail("cannot create the scratch folder");
        dir.setAutoRemove(false);
        g_scratch = dir.path();
        g_scratchNative = QFile::encodeName(g_scratch).toStdString();
        std::atexit(removeScratch);
    }
    return g_scratch;
}

bool writeBytes(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
