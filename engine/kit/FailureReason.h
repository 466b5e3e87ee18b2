#pragma once
// Why the latest failing call on this thread failed, in words for the user ("JPEGのﾍｯﾀﾞｰが
// 壊れています (Not a JPEG file: starts with 0x74 0x68)"). Whoever detects a failure sets it:
// a decoder, a kit operation, a pipeline step; a caller that knows more (which file it was
// loading, and for what) puts its context in front. The per-file step reads it once a step has
// returned 0. One per thread, as libvips keeps its error buffer, so workers converting
// different files never see each other's reasons.
#include <QString>

// Replaces the reason.
void setFailureReason(const QString& reason);
// "context: reason", or the context alone when no reason was set.
void addFailureContext(const QString& context);
// The reason; empty when nothing set one since clearFailureReason() on this thread.
QString failureReason();
void clearFailureReason();

// The words of failures that several detectors share.
// "1 GiB", "512 MiB": a byte limit as the reasons name it.
QString byteLimitText(qint64 bytes);
// w x h pixels at 4 bytes each would pass maxBytes.
QString overLimitReason(int w, int h, qint64 maxBytes);
QString outOfMemoryReason(int w, int h);
// A file that could not be opened for reading, from the errno of the failed open.
QString openFailureReason(int errnoValue);
// The same for a QFile whose open failed, in the system's words that Qt kept.
class QFileDevice;
QString openFailureReason(const QFileDevice& file);
// A library's own message as one line: libheif's and libtiff's may end in a newline or carry
// runs of spaces, which would break the summary's one line per file. `fallback` when it has none.
QString libraryMessage(const char* text, const char* fallback);
// Why a source cannot be read as a photo (a FIFO, a device, a folder put in its place, or a
// failed open); empty for a regular file. Looked at without waiting on the entry.
QString sourceFileReason(const QString& path);
