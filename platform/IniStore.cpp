#include "platform/IniStore.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Cp932.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace
{

// One physical line: content [begin, end), the next line starts at `next`.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

enum class LineKind { Other, Header, Key };

// What a line says, as byte ranges into the file.
struct Parsed {
    LineKind kind = LineKind::Other;
    qsizetype nameBegin = 0, nameEnd = 0; // section name or key name, trimmed
    qsizetype valueBegin = 0, valueEnd = 0; // key value, trimmed
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// CR and LF never occur inside a CP932 character, so lines can be split on raw bytes.
Line lineAt(const QByteArray& data, qsizetype pos)
{
    Line l;
    l.begin = pos;
    const char* d = data.constData();
    const qsizetype n = data.size();
    qsizetype i = pos;
    while (i < n && d[i] != '\r' && d[i] != '\n')
        ++i;
    l.end = i;
    if (i < n && d[i] == '\r')
        ++i;
    if (i < n && d[i] == '\n')
        ++i;
    l.next = i;
    return l;
}

void trim(const QByteArray& data, qsizetype& b, qsizetype& e)
{
    while (b < e && isBlank(data[b]))
        ++b;
    while (e > b && isBlank(data[e - 1]))
        --e;
}

Parsed parseLine(const QByteArray& data, const Line& line)
{
    Parsed p;
    const char* d = data.constData();
    qsizetype b = line.begin;
    const qsizetype e = line.end;
    while (b < e && isBlank(d[b]))
        ++b;
    if (b == e || d[b] == ';')
        return p;
    if (d[b] == '[') {
        // The last "]" that starts a character closes the name.
        qsizetype close = -1;
        for (qsizetype i = b + 1; i < e; i += Cp932::charLength(d, e, i)) {
            if (d[i] == ']')
                close = i;
        }
        if (close >= 0) {
            p.kind = LineKind::Header;
            p.nameBegin = b + 1;
            p.nameEnd = close;
            trim(data, p.nameBegin, p.nameEnd);
            return p;
        }
    }
    for (qsizetype i = b; i < e; i += Cp932::charLength(d, e, i)) {
        if (d[i] == '=') {
            p.kind = LineKind::Key;
            p.nameBegin = b;
            p.nameEnd = i;
            trim(data, p.nameBegin, p.nameEnd);
            p.valueBegin = i + 1;
            p.valueEnd = e;
            trim(data, p.valueBegin, p.valueEnd);
            if (p.valueEnd - p.valueBegin >= 2 && d[p.valueBegin] == '"' && d[p.valueEnd - 1] == '"') {
                ++p.valueBegin;
                --p.valueEnd;
            }
            return p;
        }
    }
    return p;
}

// ASCII letters fold; double-byte characters compare byte for byte, so a trail byte that
// happens to be a letter is never folded.
bool sameName(const QByteArray& data, qsizetype b, qsizetype e, const QByteArray& name)
{
    if (name.isEmpty() || e - b != name.size())
        return false;
    const char* d = data.constData() + b;
    const char* n = name.constData();
    const qsizetype len = name.size();
    for (qsizetype i = 0; i < len;) {
        if (Cp932::charLength(n, len, i) == 2) {
            if (d[i] != n[i] || d[i + 1] != n[i + 1])
                return false;
            i += 2;
            continue;
        }
        const char a = (d[i] >= 'A' && d[i] <= 'Z') ? char(d[i] + 32) : d[i];
        const char c = (n[i] >= 'A' && n[i] <= 'Z') ? char(n[i] + 32) : n[i];
        if (a != c)
            return false;
        ++i;
    }
    return true;
}

// Where a section and a key stand in the file.
struct Location {
    bool sectionFound = false;
    Line header;
    bool keyFound = false;
    Line keyLine;
    Parsed keyParsed;
    bool hasKeys = false;
    Line lastKeyLine; // last key line of the section, when hasKeys
};

Location locate(const QByteArray& data, const QByteArray& section, const QByteArray& key, bool stopAtKey)
{
    Location loc;
    // A byte-order mark that an editor put before the first section is no part of its header.
    qsizetype pos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < data.size()) {
        const Line line = lineAt(data, pos);
        pos = line.next;
        const Parsed p = parseLine(data, line);
        if (p.kind == LineKind::Header) {
            if (loc.sectionFound)
                break; // only the first matching section counts
            if (sameName(data, p.nameBegin, p.nameEnd, section)) {
                loc.sectionFound = true;
                loc.header = line;
            }
            continue;
        }
        if (!loc.sectionFound || p.kind != LineKind::Key)
            continue;
        loc.hasKeys = true;
        loc.lastKeyLine = line;
        if (!loc.keyFound && sameName(data, p.nameBegin, p.nameEnd, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            loc.keyParsed = p;
            if (stopAtKey)
                break;
        }
    }
    return loc;
}

bool readFile(const QString& path, QByteArray& data)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return f.error() == QFile::NoError;
}

// The file's own line ending (its first one); CRLF for a file that has none yet.
QByteArray lineEndingOf(const QByteArray& data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n')
            return "\n";
        if (data[i] == '\r')
            return (i + 1 < data.size() && data[i + 1] == '\n') ? "\r\n" : "\r";
    }
    return "\r\n";
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

bool encodeName(const QString& name, QByteArray& out)
{
    return !name.isEmpty() && !hasLineBreak(name) && Cp932::encode(name, out);
}

} // namespace

namespace IniStore
{

bool readValue(const QString& path, const QString& section, const QString& key, QByteArray& value)
{
    QByteArray sec, k, data;
    if (!encodeName(section, sec) || !encodeName(key, k) || !readFile(path, data))
        return false;
    const Location loc = locate(data, sec, k, true);
    if (!loc.keyFound)
        return false;
    value = data.mid(loc.keyParsed.valueBegin, loc.keyParsed.valueEnd - loc.keyParsed.valueBegin);
    return true;
}

QList<QByteArray> readValues(const QString& path, const QList<Key>& keys)
{
    QList<QByteArray> values(keys.size());
    QByteArray data;
    if (!readFile(path, data))
        return values;
    // Each key's names encoded once; a name that cannot be encoded never matches.
    struct Wanted {
        QByteArray section, key;
        bool usable = false;
    };
    QList<Wanted> wanted(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        wanted[i].usable
            = encodeName(keys[i].section, wanted[i].section) && encodeName(keys[i].key, wanted[i].key);
    // Per key, as locate() walks for it alone: before its section, inside the first header
    // that matches it, or done (found, or a later header closed that first section).
    enum class State { Before, Inside, Done };
    QList<State> state(keys.size(), State::Before);
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (!wanted[i].usable)
            state[i] = State::Done;
    qsizetype pending = std::count(state.cbegin(), state.cend(), State::Before);
    qsizetype pos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < data.size() && pending > 0) {
        const Line line = lineAt(data, pos);
        pos = line.next;
        const Parsed p = parseLine(data, line);
        if (p.kind == LineKind::Header) {
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (state[i] == State::Inside) {
                    state[i] = State::Done;
                    --pending;
                } else if (state[i] == State::Before
                    && sameName(data, p.nameBegin, p.nameEnd, wanted[i].section)) {
                    state[i] = State::Inside;
                }
            }
            continue;
        }
        if (p.kind != LineKind::Key)
            continue;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (state[i] == State::Inside && sameName(data, p.nameBegin, p.nameEnd, wanted[i].key)) {
                values[i] = data.mid(p.valueBegin, p.valueEnd - p.valueBegin);
                if (values[i].isNull())
                    values[i] = QByteArray(""); // found, though empty
                state[i] = State::Done;
                --pending;
            }
        }
    }
    return values;
}

namespace
{

// Blanks, then a sign: where the digits start, and whether the number is negative.
qsizetype numberStart(const QByteArray& text, bool* negative, bool* isNumber)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    *negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        *negative = text[i] == '-';
        ++i;
    }
    if (isNumber)
        *isNumber = i < n && text[i] >= '0' && text[i] <= '9';
    return i;
}

} // namespace

uint32_t parseInteger(const QByteArray& text, bool* isNumber)
{
    bool negative = false;
    uint32_t v = 0; // unsigned: wraps modulo 2^32 by definition, however many digits
    for (qsizetype i = numberStart(text, &negative, isNumber);
         i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10u + uint32_t(text[i] - '0');
    return negative ? 0u - v : v;
}

int64_t parseWideInteger(const QByteArray& text, bool* isNumber)
{
    bool negative = false;
    int64_t v = 0;
    for (qsizetype i = numberStart(text, &negative, isNumber);
         i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v >= kWideLimit / 10 ? kWideLimit : std::min<int64_t>(v * 10 + (text[i] - '0'), kWideLimit);
    return negative ? -v : v;
}

bool canStoreValue(const QString& value)
{
    QByteArray bytes;
    return !hasLineBreak(value) && Cp932::encode(value, bytes);
}

namespace
{

struct EncodedEntry {
    QByteArray section, key, value;
};

bool encodeEntry(const Entry& e, EncodedEntry& out)
{
    // A name with a bracket, "=" or ";" in the wrong place would be read back as another line.
    return encodeName(e.section, out.section) && encodeName(e.key, out.key) && !out.section.contains(']')
        && !out.key.contains('=') && !out.key.startsWith('[') && !out.key.startsWith(';')
        && !hasLineBreak(e.value) && Cp932::encode(e.value, out.value);
}

// data with one key set, as writeValue describes.
QByteArray withValue(const QByteArray& data, const EncodedEntry& e)
{
    const QByteArray& sec = e.section;
    const QByteArray& k = e.key;
    const QByteArray& val = e.value;
    const QByteArray eol = lineEndingOf(data);
    const Location loc = locate(data, sec, k, false);

    QByteArray out;
    if (loc.keyFound) {
        const QByteArray fileKey
            = data.mid(loc.keyParsed.nameBegin, loc.keyParsed.nameEnd - loc.keyParsed.nameBegin);
        out = data.left(loc.keyLine.begin) + fileKey + '=' + val + data.mid(loc.keyLine.end);
    } else if (loc.sectionFound) {
        // After the section's last key; blank and comment lines after it stay after it.
        const Line after = loc.hasKeys ? loc.lastKeyLine : loc.header;
        out = data.left(after.next);
        if (after.next == after.end)
            out += eol; // that line ended the file without a line ending
        out += k + '=' + val + eol + data.mid(after.next);
    } else {
        out = data;
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += eol;
        out += '[' + sec + ']' + eol + k + '=' + val + eol;
    }
    return out;
}

} // namespace

WriteResult writeValues(const QString& path, const QList<Entry>& entries)
{
    QList<EncodedEntry> encoded(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!encodeEntry(entries[i], encoded[i]))
            return WriteResult::Refused;
    }
    if (path.isEmpty() || QFileInfo(path).isDir())
        return WriteResult::Failed;

    QByteArray data;
    if (QFileInfo::exists(path) && !readFile(path, data))
        return WriteResult::Failed; // never replace a file we could not read
    for (const EncodedEntry& e : encoded)
        data = withValue(data, e);

    return writeFileAtomically(path, data) ? WriteResult::Written : WriteResult::Failed;
}

WriteResult writeValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    return writeValues(path, { Entry { section, key, value } });
}

} // namespace IniStore
