#pragma once
// Whole-file reads and writes for tests that check exact bytes on disk.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace testutil
{

// The file's bytes; empty when it cannot be opened.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with bytes; false unless every byte was written.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace testutil
