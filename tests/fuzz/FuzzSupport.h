#pragma once
// What every fuzz target shares: one offscreen Qt application for the process and a scratch
// folder (in memory when /dev/shm exists, so a run does not wear the disk).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace FuzzSupport
{

// Creates the application once (QT_QPA_PLATFORM=offscreen); later calls do nothing.
void initApplication(int* argc, char*** argv);

// A private folder for this process, created on first use and removed at exit.
QString scratchFolder();

// Replaces path with exactly these bytes; false when the file could not be written.
bool writeBytes(const QString& path, const uint8_t* data, size_t size);
QByteArray readBytes(const QString& path);

// Stops the process the way a sanitizer does, so libFuzzer records the input that broke an
// invariant the code promises (not only memory errors).
[[noreturn]] void fail(const char* what);

} // namespace FuzzSupport
