#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FuzzSupport
{

namespace
{
std::unique_ptr<QGuiApplication> g_app;
// Outlives every input; its destructor removes the folder when the fuzzer exits normally.
std::unique_ptr<QTemporaryDir> g_scratch;
int g_argc = 1;
char g_arg0[] = "fuzz";
char* g_argv[] = {g_arg0, nullptr};
} // namespace

void initApplication(int*, char***)
{
    if (g_app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns about every unreadable file; the fuzzer would print millions of lines.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    g_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

QString scratchFolder()
{
    if (!g_scratch) {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        g_scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/mivora-fuzz-XXXXXX"));
        if (!g_scratch->isValid())
            fail("cannot create the scratch folder");
    }
    return g_scratch->path();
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
