/*
 * Rebuilds an EXIF block from scratch. Reader parses IFD0, and the Exif, GPS and interoperability
 * IFDs it links to, into Field lists with their values copied out. The old pointer entries and the
 * maker note are dropped, and then the largest values are dropped until the estimated layout fits.
 * Fresh placeholder pointer fields are then added, and Writer lays the IFDs out one after another,
 * patching each placeholder with the offset of the IFD it names. IFD0's next-IFD link is written
 * as zero, so IFD1 and its thumbnail are not carried.
 */
#include "ExifCompactor.h"

#include <QList>
#include <QtEndian>
#include <algorithm>

namespace
{

constexpr quint16 kExifPointer = 0x8769;
constexpr quint16 kGpsPointer = 0x8825;
constexpr quint16 kInteropPointer = 0xA005;
constexpr quint16 kMakerNote = 0x927C;
// Every IFD and value offset is counted from the TIFF structure after these bytes, which is why
// the block is cut with mid(kHeader).
constexpr int kHeader = 6; // "Exif\0\0"

struct Field {
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value; // exactly count * size of type bytes, in the block's byte order
};

enum Ifd { Ifd0, ExifIfd, GpsIfd, InteropIfd, IfdCount };

// An unknown type gives 0, which makes Reader skip the entry because its byte count is not
// positive.
int typeSize(quint16 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
        return 4; // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
        return 8; // RATIONAL, SRATIONAL, DOUBLE
    default:
        return 0;
    }
}

class Reader
{
public:
    Reader(const QByteArray& tiff, bool motorola)
        : m_t(tiff)
        , m_motorola(motorola)
        , m_budget(tiff.size())
    {
    }
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= m_t.size(); }
    // Reads without a bounds check, so callers confirm the range with has() first.
    quint16 u16(qint64 at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(m_t.constData() + at);
        return m_motorola ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32(qint64 at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(m_t.constData() + at);
        return m_motorola ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }

    // The fields of the IFD at `offset`; a damaged entry is left out, never read past the end.
    QList<Field> ifd(quint32 offset) const
    {
        QList<Field> fields;
        if (!has(offset, 2))
            return fields;
        const int n = u16(offset);
        for (int i = 0; i < n; ++i) {
            // Entries are 12 bytes each and follow the 2-byte count. The first entry that runs
            // past the end stops the loop.
            const qint64 e = qint64(offset) + 2 + 12 * i;
            if (!has(e, 12))
                break;
            Field f;
            f.tag = u16(e);
            f.type = u16(e + 2);
            f.count = u32(e + 4);
            // Computed in qint64: a count of up to 2^32-1 times 8 bytes cannot overflow here.
            const qint64 bytes = qint64(typeSize(f.type)) * f.count;
            if (bytes <= 0)
                continue;
            // A value of up to 4 bytes sits in the entry itself. For example, a SHORT with count 2
            // is stored inline, while one RATIONAL (8 bytes) is read at the stored offset.
            const qint64 at = bytes <= 4 ? e + 8 : qint64(u32(e + 8));
            // Values of a sound block do not overlap; entries that all point at one large
            // region would otherwise copy it thousands of times.
            if (!has(at, bytes) || bytes > m_budget)
                continue;
            m_budget -= bytes;
            f.value = m_t.mid(at, bytes);
            fields.append(f);
        }
        return fields;
    }

private:
    // Holds a reference, so the TIFF bytes must outlive the Reader.
    const QByteArray& m_t;
    bool m_motorola;
    mutable qint64 m_budget; // bytes the values may still copy, in all: the block's size
};

class Writer
{
public:
    explicit Writer(bool motorola)
        : m_motorola(motorola)
    {
        // The TIFF header in the chosen byte order gives 8 as the first IFD's offset, which is
        // exactly where the first ifd() call places IFD0.
        m_t = motorola ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8);
    }
    void put16(qint64 at, quint16 v)
    {
        auto* p = reinterpret_cast<uchar*>(m_t.data() + at);
        m_motorola ? qToBigEndian(v, p) : qToLittleEndian(v, p);
    }
    void put32(qint64 at, quint32 v)
    {
        auto* p = reinterpret_cast<uchar*>(m_t.data() + at);
        m_motorola ? qToBigEndian(v, p) : qToLittleEndian(v, p);
    }
    // Writes an IFD (fields sorted by tag) and its values at the end; returns its offset and,
    // per pointer tag, where its value stands, for the pointed IFD's offset.
    quint32 ifd(QList<Field> fields, QList<QPair<quint16, qint64>>& pointers)
    {
        std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
        // TIFF offsets must be even, so a pad byte is added before each IFD and each out-of-line
        // value.
        if (m_t.size() % 2)
            m_t.append('\0');
        const qint64 start = m_t.size();
        // This reserves the count, the entries and a trailing 4-byte next-IFD offset, which stays
        // zero.
        m_t.append(QByteArray(2 + 12 * fields.size() + 4, '\0'));
        put16(start, quint16(fields.size()));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            const qint64 e = start + 2 + 12 * i;
            put16(e, f.tag);
            put16(e + 2, f.type);
            put32(e + 4, f.count);
            if (f.value.size() <= 4) {
                std::copy(f.value.cbegin(), f.value.cend(), m_t.begin() + e + 8);
                // Only inline pointer values are recorded, since pointer placeholders are 4 bytes.
                // Their positions are patched later, once the IFDs they name have been written.
                if (f.tag == kExifPointer || f.tag == kGpsPointer || f.tag == kInteropPointer)
                    pointers.append({ f.tag, e + 8 });
            } else {
                if (m_t.size() % 2)
                    m_t.append('\0');
                // Out-of-line values are appended straight after the entries, and the entry takes
                // their offset.
                put32(e + 8, quint32(m_t.size()));
                m_t.append(f.value);
            }
        }
        return quint32(start);
    }
    QByteArray& bytes() { return m_t; }

private:
    QByteArray m_t;
    bool m_motorola;
};

// The bytes the IFDs take when written.
qint64 layoutSize(const QList<Field> (&ifds)[IfdCount])
{
    // Starts with 8 for the TIFF header and counts one possible pad byte per IFD and per
    // out-of-line value, so the estimate is never below what Writer produces.
    qint64 n = 8;
    for (const QList<Field>& fields : ifds) {
        n += 2 + 12 * fields.size() + 4 + 1;
        for (const Field& f : fields)
            if (f.value.size() > 4)
                n += f.value.size() + 1;
    }
    return n;
}

Field pointerField(quint16 tag)
{
    // A LONG with count 1 and a zero value, overwritten by link() once the target IFD's offset is
    // known.
    return { tag, 4, 1, QByteArray(4, '\0') };
}

} // namespace

QByteArray compactExifBlock(const QByteArray& block, int maxBytes)
{
    // A block too short to hold the header plus a TIFF header is returned unchanged.
    if (block.size() < kHeader + 8)
        return block;
    const QByteArray tiff = block.mid(kHeader);
    const bool motorola = tiff.startsWith("MM");
    if (!motorola && !tiff.startsWith("II"))
        return block;
    const Reader r(tiff, motorola);
    QList<Field> ifds[IfdCount];
    // The first IFD's offset is the 32-bit value at byte 4 of the TIFF structure.
    ifds[Ifd0] = r.ifd(r.u32(4));
    // Sub-IFDs are written afresh below; their old pointers go.
    const auto take = [&](Ifd from, quint16 tag, Ifd into) {
        for (qsizetype i = 0; i < ifds[from].size(); ++i) {
            const Field f = ifds[from][i];
            if (f.tag != tag)
                continue;
            ifds[from].removeAt(i);
            if (f.value.size() == 4 && ifds[into].isEmpty()) {
                const auto* p = reinterpret_cast<const uchar*>(f.value.constData());
                ifds[into] = r.ifd(motorola ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p));
            }
            return;
        }
    };
    take(Ifd0, kExifPointer, ExifIfd);
    take(Ifd0, kGpsPointer, GpsIfd);
    // Must follow the Exif take, because the interoperability pointer lives in the Exif IFD.
    take(ExifIfd, kInteropPointer, InteropIfd);
    ifds[ExifIfd].removeIf([](const Field& f) { return f.tag == kMakerNote; });
    if (ifds[Ifd0].isEmpty() && ifds[ExifIfd].isEmpty())
        return block;

    // Largest first, one at a time, until the layout fits.
    while (kHeader + layoutSize(ifds) + 3 * 12 > maxBytes) {
        QList<Field>* in = nullptr;
        qsizetype at = -1;
        for (QList<Field>& fields : ifds)
            for (qsizetype i = 0; i < fields.size(); ++i)
                if (!in || fields[i].value.size() > (*in)[at].value.size()) {
                    in = &fields;
                    at = i;
                }
        if (!in || (*in)[at].value.size() <= 4)
            break;
        in->removeAt(at);
    }

    // An interoperability IFD is linked, and later written, only when the Exif IFD that would hold
    // its pointer survives.
    if (!ifds[ExifIfd].isEmpty() && !ifds[InteropIfd].isEmpty())
        ifds[ExifIfd].append(pointerField(kInteropPointer));
    if (!ifds[ExifIfd].isEmpty())
        ifds[Ifd0].append(pointerField(kExifPointer));
    if (!ifds[GpsIfd].isEmpty())
        ifds[Ifd0].append(pointerField(kGpsPointer));
    Writer w(motorola);
    QList<QPair<quint16, qint64>> pointers;
    // IFD0 is written first so it lands at the offset 8 already in the header. Its pointer
    // positions are the ones link() patches.
    w.ifd(ifds[Ifd0], pointers);
    const auto link = [&](quint16 tag, quint32 offset) {
        for (const auto& p : pointers)
            if (p.first == tag)
                w.put32(p.second, offset);
    };
    if (!ifds[ExifIfd].isEmpty())
        link(kExifPointer, w.ifd(ifds[ExifIfd], pointers));
    if (!ifds[InteropIfd].isEmpty() && !ifds[ExifIfd].isEmpty())
        link(kInteropPointer, w.ifd(ifds[InteropIfd], pointers));
    if (!ifds[GpsIfd].isEmpty())
        link(kGpsPointer, w.ifd(ifds[GpsIfd], pointers));
    // The result regains the EXIF header that was stripped before parsing.
    return QByteArray("Exif\0\0", kHeader) + w.bytes();
}
