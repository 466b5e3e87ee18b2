#pragma once
// The one place that knows how a file is written: the bytes go to a temporary file in the
// target's folder (".<name>.mivora-tmp-XXXXXX", see TemporaryName.h), are flushed to the disk,
// and only then get the target's name. A failure (missing folder, full disk, read-only disk)
// removes the temporary file, leaves whatever had the name before byte-for-byte as it was, and
// says why in words for the user, the system's reason included ("書き込みの途中で失敗しました
// (ﾃﾞｨｽｸに空きがありません: No space left on device)").
#include <QByteArray>
#include <QString>
#include <functional>

// What a write does with a name that something already has: a file, a folder, a link (dangling
// or not), anything.
enum class NameInUse {
    Replace, // the entry itself is replaced; a link is replaced, never the file it points to
    Keep, // nothing is replaced: claiming the name and writing the file are one step, so two
          // programs writing one name at the same moment never both succeed
};

struct WrittenFile {
    enum Outcome { Written, NameTaken, Failed } outcome = Failed;
    QString path; // the name the file got (Written), the last name found taken (NameTaken)
};

struct FileTarget {
    FileTarget(const QString& path) // NOLINT: a plain path is a replacing write
        : path(path)
    {
    }
    FileTarget(const QString& path, NameInUse inUse)
        : path(path)
        , inUse(inUse)
    {
    }
    QString path;
    NameInUse inUse = NameInUse::Replace;
    // With Keep: the name to try after the n-th taken one (n = 1, 2, ...), in the same folder;
    // without it a taken name ends the write as NameTaken.
    std::function<QString(int)> nextName;
    // Presets and the position file follow a link to the file it names, as editors do; a
    // picture never does.
    bool followLink = false;
    // Where a caller that goes through other layers (the kit's encoders) learns the outcome.
    WrittenFile* report = nullptr;
};

WrittenFile writeFileAtomically(const FileTarget& target, const QByteArray& bytes, QString* why);

// A replacing write that follows a link (presets, the position file): true when written.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// True when path names an entry of any kind (a link is not followed: a dangling one counts).
bool nameInUse(const QString& path);

// Removes the temporary files this program left in folder (not in its subfolders) when a run
// was killed: only entries named as it names them, only regular files (never through a link),
// and only ones no writer holds open now (each writer locks its own until it is placed), so a
// run never removes another run's file in flight. Returns how many were removed.
int removeStaleTemporaries(const QString& folder);
