/*
 * Builds and recognizes this program's temporary file names: a hidden name made from the target's
 * name, a fixed mark and a random six-character tail.
 */
#include "platform/TemporaryName.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace
{

const QLatin1String kMark(".mivora-tmp-");
constexpr int kTailLength = 6;
constexpr int kMaxNameBytes = 255; // ext4, XFS, btrfs, NTFS (in UTF-16 units), FAT's long names

} // namespace

QString temporaryName(const QString& name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < kTailLength; ++i)
        tail += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    QString stem = name;
    // The leading dot, the 12-character mark and the tail leave 255 - 1 - 12 - 6 = 236 bytes for
    // the name.
    const int room = kMaxNameBytes - 1 - kMark.size() - kTailLength;
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room) {
        stem.chop(1);
        // Removing a low surrogate would leave its high half alone, so the pair goes together.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return QLatin1Char('.') + stem + kMark + tail;
}

bool isTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..*\\.mivora-tmp-[A-Za-z0-9]{6}$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}
