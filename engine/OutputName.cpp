/*
 * Builds output file names. ExpandNamePattern replaces the {title}, {folder}, {date}, {date:fmt},
 * {counter} and {counter:N} tokens with values from NameFacts, then passes the result through
 * SafeFileName to make it a usable single name. NumberingStem and NumberedPath handle _N suffixes,
 * and SourceSubfolder gives the folder part of a source name. ShootingDate reads a source's date
 * from EXIF, or else from the file's modification time.
 */
#include "engine/OutputName.h"

#include "common/DateFormat.h"
#include "engine/DateStamp.h"
#include "engine/kit/ImageKit.h"

#include <QFileInfo>

bool isTitlePattern(const QString& pattern)
{
    // An empty pattern counts as the plain title pattern.
    return pattern.isEmpty() || pattern == QLatin1String("{title}");
}

bool patternUsesDate(const QString& pattern)
{
    // Matches the two tokens that read the shooting date.
    return pattern.contains(QLatin1String("{date}")) || pattern.contains(QLatin1String("{date:"));
}

namespace
{

// Sets known to false for an unrecognised token, so the caller copies its braces as text;
// {counter:N} with N not a number or outside 1..9 is also unknown.
QString expandToken(const QString& token, const NameFacts& f, bool& known)
{
    known = true;
    if (token == QLatin1String("title"))
        return f.title;
    if (token == QLatin1String("folder"))
        return f.folder;
    if (token == QLatin1String("date"))
        return FormatDate(QStringLiteral("yyyymmdd"), f.shot);
    if (token.startsWith(QLatin1String("date:")))
        return FormatDate(token.mid(5), f.shot);
    if (token == QLatin1String("counter"))
        return QString::number(f.counter);
    if (token.startsWith(QLatin1String("counter:"))) {
        bool ok = false;
        const int width = token.mid(8).toInt(&ok);
        // Example: {counter:3} with counter 7 gives 007; a counter wider than width is padded
        // nothing and not cut.
        if (ok && width >= 1 && width <= 9)
            return QStringLiteral("%1").arg(f.counter, width, 10, QLatin1Char('0'));
    }
    known = false;
    return QString();
}

} // namespace

QString ExpandNamePattern(const QString& pattern, const NameFacts& facts)
{
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        // A '{' with no later '}' gives -1 and is copied as text. Tokens don't nest: '{a{title}'
        // first tries the token 'a{title', fails and copies the '{', then expands {title} at the
        // next brace.
        const qsizetype close = pattern.at(i) == u'{' ? pattern.indexOf(u'}', i + 1) : -1;
        if (close > i) {
            bool known = false;
            const QString value = expandToken(pattern.mid(i + 1, close - i - 1), facts, known);
            if (known) {
                out += value;
                i = close + 1;
                continue;
            }
        }
        out += pattern.at(i++);
    }
    return SafeFileName(out);
}

QString SafeFileName(const QString& name)
{
    QString s;
    s.reserve(name.size());
    for (QChar c : name) {
        // Control characters, DEL and the characters Windows forbids in names each become '_'.
        const bool bad
            = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("\\/:*?\"<>|").contains(c);
        s += bad ? QChar(u'_') : c;
    }
    // Trailing dots and spaces are removed, since Windows does not keep them on file names.
    while (!s.isEmpty() && (s.endsWith(u'.') || s.endsWith(u' ')))
        s.chop(1);
    // A name's bytes, not its characters, meet the file system's limit of 255.
    constexpr int kMaxBytes = 180;
    if (s.toUtf8().size() > kMaxBytes) {
        qsizetype n = 0;
        int bytes = 0;
        while (n < s.size()) {
            // A surrogate pair is measured and kept as one unit, so the cut never splits a
            // character; a 4-byte character starting at byte 178 is dropped whole, leaving 178
            // bytes.
            const qsizetype step = s.at(n).isHighSurrogate() && n + 1 < s.size() ? 2 : 1;
            const int b = int(s.mid(n, step).toUtf8().size());
            if (bytes + b > kMaxBytes)
                break;
            bytes += b;
            n += step;
        }
        s.truncate(n);
    }
    // A name emptied by the trimming, such as '...', becomes '_'.
    if (s.isEmpty())
        return QStringLiteral("_");
    // The part before the first dot is compared with device names, ignoring case, so 'nul.txt'
    // becomes '_nul.txt'.
    const QString device = s.section(u'.', 0, 0).toUpper();
    static const QStringList kDevices { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
        "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",
        "LPT9" };
    if (kDevices.contains(device))
        s.prepend(u'_');
    return s;
}

QString NumberingStem(const QString& name)
{
    QString s = name;
    for (;;) {
        qsizetype i = s.size();
        // Strips repeated _digits suffixes of ASCII digits. 'photo_2_3' gives 'photo', while '_5',
        // 'photo_' and 'photo' stay as they are; the i < 2 test keeps at least one character
        // before the underscore.
        while (i > 0 && s.at(i - 1).isDigit() && s.at(i - 1).unicode() < 128)
            --i;
        if (i == s.size() || i < 2 || s.at(i - 1) != u'_')
            return s;
        s.truncate(i - 1);
    }
}

QString NumberedPath(const QString& path, const QString& extension, int n)
{
    // Path must end with extension: 'a.jpg', '.jpg', 2 gives 'a_2.jpg'.
    return path.chopped(extension.size()) + u'_' + QString::number(n) + extension;
}

QString SourceSubfolder(const QString& sourceName)
{
    // 'trip/a.jpg' gives 'trip'; a name with no '/' gives an empty folder.
    const qsizetype slash = sourceName.lastIndexOf(u'/');
    return slash < 0 ? QString() : sourceName.left(slash);
}

QDateTime ShootingDate(const ImageKit& kit, const QString& sourcePath)
{
    const QString lower = sourcePath.toLower();
    const bool jpeg = lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"));
    {
        // A JPEG by its name reads its markers; any other source whose kind has a quick EXIF
        // read (a camera RAW) by its content.
        ExifInfo exif;
        if (jpeg ? kit.IKJpegExifInfo(sourcePath, exif) : kit.IKSourceExifInfo(sourcePath, exif)) {
            // A wall-clock time with no zone: read in local time, 02:30 on the night clocks
            // spring forward would not exist. Qt::UTC is only the zone-free carrier.
            const QString text = GetExifDateText(exif.dateTime);
            // GetExifDateText gives 'yyyy/MM/dd HH:mm' or empty; an empty text makes both parses
            // invalid, so the file time is used instead.
            const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy/MM/dd"));
            const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm"));
            if (date.isValid() && time.isValid())
                return QDateTime(date, time, Qt::UTC);
        }
    }
    // The file's time as this machine's clock read it, in the same zone-free carrier.
    const QDateTime local = QFileInfo(sourcePath).lastModified();
    // A missing file gives an invalid lastModified, and so an invalid result.
    return local.isValid() ? QDateTime(local.date(), local.time(), Qt::UTC) : QDateTime();
}
