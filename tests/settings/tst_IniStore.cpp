// The INI store and CPrivateProfile over it: reading rules, integers, writes that touch only
// their own line, refused values, hostile files, and the CP932 look-alikes with the folder
// look-up that undoes them.
#include "platform/Cp932.h"
#include "platform/IniStore.h"
#include "platform/LookAlikeFolder.h"
#include "settings/CPrivateProfile.h"
#include "testutil/FileBytes.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

using testutil::readBytes;
using testutil::writeBytes;

// Exercises a CP932 INI store and the CPrivateProfile wrapper over it through real files. Most
// tests write exact bytes with writeBytes, call a read or write, then compare either the returned
// value or the file's bytes read back with readBytes. Data-driven tests pair a _data slot that
// lists rows with a slot that QFETCHes one row at a time. Most files live in the single
// QTemporaryDir held by the test object, so tests that share a file name overwrite or remove it
// before use. The helper here turns test text into CP932 bytes and stops the whole run with qFatal
// when the text has no CP932 form, so a bad row cannot quietly become a wrong fixture.
QByteArray cp932(const QString& s)
{
    QByteArray b;
    if (!Cp932::encode(s, b))
        qFatal("test text has no CP932 form");
    return b;
}

} // namespace

// Qt Test runs each private slot as one test function; a slot named X_data supplies the rows that
// X reads with QFETCH, and X then runs once per row.
class tst_IniStore : public QObject
{
    Q_OBJECT

private slots:
    void cp932Conversions();
    void readString_data();
    void readString();
    void lineEndingsReadAlike_data();
    void lineEndingsReadAlike();
    void valuesReadWhole_data();
    void valuesReadWhole();
    void byteOrderMarkIsSkipped_data();
    void byteOrderMarkIsSkipped();
    void writeIntoFileWithByteOrderMark();
    void lookAlikes_data();
    void lookAlikes();
    void lookAlikeFolder_data();
    void lookAlikeFolder();
    void getValueLong_data();
    void getValueLong();
    void wideNumbers_data();
    void wideNumbers();
    void missingFileReadsDefaultsAndCreatesNothing();
    void writeReplacesInPlace();
    void writeNewKeyAfterLastKeyOfSection();
    void writeNewKeyWhenLastLineHasNoLineEnd();
    void writeNewSectionAtEnd();
    void writeKeepsFileLineEnding_data();
    void writeKeepsFileLineEnding();
    void writeNewFileIsCrlf();
    void writeJapaneseValueRoundTrips();
    void writeRefusesValue_data();
    void writeRefusesValue();
    void writeIntoMissingFolderFails();
    void folderAsFile();
    void randomBytesNeverCrash();
    void tenMegabyteLine();
    void invalidCp932Value();

private:
    // One temporary folder for the whole run, removed when the test object is destroyed; tests
    // that reuse a file name overwrite or remove the file first.
    QTemporaryDir m_dir;
    // Builds a path inside m_dir from a Latin-1 name; it creates nothing on disk.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

// Checks encode and decode as a pair: a known string encodes to fixed bytes and decodes back, and
// text with any character outside CP932 makes encode fail.
void tst_IniStore::cp932Conversions()
{
    QByteArray b;
    QVERIFY(Cp932::encode(QStringLiteral("表ソ～ＭＳ"), b));
    QCOMPARE(b, QByteArray("\x95\x5C\x83\x5C\x81\x60\x82\x6C\x82\x72"));
    QCOMPARE(Cp932::decode(b), QStringLiteral("表ソ～ＭＳ"));
    // The emoji has no CP932 form, so encode returns false; b still held bytes from the call
    // above, and the next check shows a failed encode leaves it empty rather than holding the part
    // before the emoji.
    QVERIFY(!Cp932::encode(QStringLiteral("a😀b"), b));
    QVERIFY(b.isEmpty());
    // An unpaired high surrogate is not a character at all and is refused the same way.
    QVERIFY(!Cp932::encode(QString(QChar(0xD800)), b)); // lone surrogate
    // Invalid and cut-off bytes decode to replacement characters around what is valid.
    QCOMPARE(Cp932::decode(QByteArray("a\x80"
                                      "b\xFF"
                                      "c\x95")),
        QStringLiteral("a\uFFFDb\uFFFDc\uFFFD"));
}

// Each row gives a file's bytes, the section and key asked for, whether readValue should find
// them, and the text GetValueString should return; rows that find nothing expect an empty string.
void tst_IniStore::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    // The shared file: name3 has no '=', name4 is the last key of section1, and section2 has a
    // header but no lines under it.
    const QByteArray basic
        = "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n";
    QTest::newRow("hit") << basic << "section1"
                         << "name1" << true << "val1";
    QTest::newRow("quotes removed") << basic << "section1"
                                    << "name2" << true << "val2";
    // Key and section names compare without regard to ASCII case, so NaMe1 finds name1.
    QTest::newRow("key case") << basic << "section1"
                              << "NaMe1" << true << "val1";
    QTest::newRow("section case") << basic << "SECTION1"
                                  << "name4" << true << "a";
    QTest::newRow("line without = is no key") << basic << "section1"
                                              << "name3" << false << "";
    QTest::newRow("key not in section") << basic << "section1"
                                        << "name9" << false << "";
    QTest::newRow("empty section") << basic << "section2"
                                   << "name1" << false << "";
    QTest::newRow("section missing") << basic << "section9"
                                     << "name1" << false << "";
    // A header [] or a line starting with '=' gives an empty name, and an empty name is not
    // matched, even by an empty request.
    QTest::newRow("empty section name") << QByteArray("[]\r\nk=v\r\n") << ""
                                        << "k" << false << "";
    QTest::newRow("empty key name") << QByteArray("[s]\r\n=v\r\n") << "s"
                                    << "" << false << "";
    // Spaces and tabs inside the brackets are trimmed, so [ \tsec \t] is section sec.
    QTest::newRow("blanks around section name") << QByteArray("[ \tsec \t]\r\nk=v\r\n") << "sec"
                                                << "k" << true << "v";
    // Blanks around the key and at both ends of the value are trimmed; the blank inside "va lue"
    // stays.
    QTest::newRow("blanks around key and value") << QByteArray("[s]\r\n \t key \t=  va lue \t\r\n") << "s"
                                                 << "key" << true << "va lue";
    // Trimming comes first, then one enclosing pair of quotes is removed, so the stored text
    // becomes " v " with its inner blanks.
    QTest::newRow("quotes inside blanks") << QByteArray("[s]\r\nk =  \" v \"  \r\n") << "s"
                                          << "k" << true << " v ";
    // Quotes are removed only as a pair at both ends: a single leading quote, quotes that end
    // inside the value, or a value that is one quote character are all kept as written.
    QTest::newRow("one quote kept") << QByteArray("[s]\r\nk=\"v\r\n") << "s"
                                    << "k" << true << "\"v";
    QTest::newRow("inner quotes kept") << QByteArray("[s]\r\nk=a\"b\"\r\n") << "s"
                                       << "k" << true << "a\"b\"";
    QTest::newRow("lone quote") << QByteArray("[s]\r\nk=\"\r\n") << "s"
                                << "k" << true << "\"";
    // "k=" with nothing after it counts as found with an empty value, and it ends the search, so
    // the later k=x is never read.
    QTest::newRow("empty value is a key") << QByteArray("[s]\r\nk=\r\nk=x\r\n") << "s"
                                          << "k" << true << "";
    // The line splits at its first '=' only; later ones belong to the value.
    QTest::newRow("= inside value") << QByteArray("[s]\r\nk=a=b\r\n") << "s"
                                    << "k" << true << "a=b";
    QTest::newRow("comment line") << QByteArray("[s]\r\n;k=v\r\n") << "s"
                                  << "k" << false << "";
    // Leading blanks do not stop ';' from marking a comment, so the next line k=w is the one
    // found.
    QTest::newRow("indented comment") << QByteArray("[s]\r\n  ;k=v\r\nk=w\r\n") << "s"
                                      << "k" << true << "w";
    // A key above the first header belongs to no section, so asking for it under [s] finds
    // nothing.
    QTest::newRow("before first section") << QByteArray("k=v\r\n[s]\r\nj=1\r\n") << "s"
                                          << "k" << false << "";
    // Only the first section whose name matches is searched: [S] repeats s without regard to case,
    // so its b=3 is never seen, and in the next row its a=2 loses to the first a=1.
    QTest::newRow("first section wins") << QByteArray("[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n") << "s"
                                        << "b" << false << "";
    QTest::newRow("first section value") << QByteArray("[s]\r\na=1\r\n[S]\r\na=2\r\n") << "s"
                                         << "a" << true << "1";
    // Within a section the first matching key wins, again ignoring case: A=1 answers a request for
    // a.
    QTest::newRow("first key wins") << QByteArray("[s]\r\nA=1\r\na=2\r\n") << "s"
                                    << "a" << true << "1";
    // Keys end at the next header, so k under [t] is not part of [s] even though [s] has no keys
    // of its own.
    QTest::newRow("key in other section") << QByteArray("[s]\r\n[t]\r\nk=v\r\n") << "s"
                                          << "k" << false << "";
    // A last line with neither CR nor LF is still read.
    QTest::newRow("no line end at file end") << QByteArray("[s]\r\nk=v") << "s"
                                             << "k" << true << "v";
    // Anything after the closing bracket on a header line is ignored.
    QTest::newRow("text after bracket") << QByteArray("[s] junk\r\nk=v\r\n") << "s"
                                        << "k" << true << "v";
    // Double-byte characters whose trail byte is "\\", "[" or "]".
    QTest::newRow("表 in section, key, value") << cp932(QStringLiteral("[表]\r\n表=表\r\n")) << "表"
                                               << "表" << true << "表";
    // The value ends in a real backslash after ソ, and both must come back, so the reader has to
    // tell a trail byte from a single-byte backslash.
    QTest::newRow("ソ before =") << cp932(QStringLiteral("[s]\r\nソ=ソ\\\r\n")) << "s"
                                 << "ソ" << true << "ソ\\";
    // ゼ is the last character before the real ']', so the header scan must step over its trail
    // byte and stop at the next byte.
    QTest::newRow("ゼ ends a section name") << cp932(QStringLiteral("[ゼ]\r\nk=v\r\n")) << "ゼ"
                                            << "k" << true << "v";
    // Inside a value, brackets are plain text, and the key キー must match as whole double-byte
    // characters.
    QTest::newRow("ー inside key") << cp932(QStringLiteral("[s]\r\nキー=[ー]\r\n")) << "s"
                                   << "キー" << true << "[ー]";
    // "[ゾ" has no closing bracket (ゾ is 0x83 0x5D), so k still belongs to [a].
    QTest::newRow("trail ] is no closing bracket") << cp932(QStringLiteral("[a]\r\n[ゾ\r\nk=v\r\n")) << "a"
                                                   << "k" << true << "v";
    // "ア" is 0x83 0x41 and "ヂ" 0x83 0x61: a trail byte is no letter to fold.
    QTest::newRow("trail bytes do not fold") << cp932(QStringLiteral("[ヂ]\r\nk=v\r\n")) << "ア"
                                             << "k" << false << "";
    // ASCII letters still fold when they sit right after a double-byte character: [アb] matches アB
    // and k matches K.
    QTest::newRow("ASCII folds next to kana") << cp932(QStringLiteral("[アb]\r\nk=v\r\n")) << "アB"
                                              << "K" << true << "v";
    // A lead byte followed by "=" is no character: the "=" is still seen.
    QTest::newRow("lead byte before =") << QByteArray("[s]\r\nk=\x81=v\r\n") << "s"
                                        << "k" << true << "\uFFFD=v";
}

// Runs each row through read paths that must agree: readValue for the found flag, GetValueString
// for the text, a batch readValues, and a Preload followed by GetValueString.
void tst_IniStore::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);
    // Every row rewrites the same file name, so no row sees another row's bytes.
    const QString file = path("read.ini");
    QVERIFY(writeBytes(file, content));
    QByteArray raw;
    QCOMPARE(IniStore::readValue(file, section, key, raw), found);
    QCOMPARE(CPrivateProfile().GetValueString(file, section, key), value);

    // Read in one pass with other keys around it (the same key twice, another case, keys of
    // other sections), each answer is what the single read gives.
    const QList<IniStore::Key> keys = { { "x", key }, { section, key }, { section.toUpper(), key.toLower() },
        { section, "name2" }, { section, key }, { "section2", "k" }, { section, "" } };
    // The batch mixes a section no fixture has, the row's key twice, a case-changed copy, a key of
    // section1, a key under section2 and an empty key; readValues must return one entry per
    // request, in request order, duplicates included.
    const QList<QByteArray> all = IniStore::readValues(file, keys);
    QCOMPARE(all.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QByteArray one;
        const bool has = IniStore::readValue(file, keys[i].section, keys[i].key, one);
        // A null entry means not found; a found empty value must come back as an empty but
        // non-null array, as in the "empty value is a key" row.
        QCOMPARE(!all[i].isNull(), has);
        QCOMPARE(all[i], has ? one : QByteArray());
    }
    CPrivateProfile preloaded;
    // Preload takes the same key list; afterwards GetValueString must still give the single-read
    // answer for the row's own key.
    preloaded.Preload(file, keys);
    QCOMPARE(preloaded.GetValueString(file, section, key), value);
}

void tst_IniStore::lineEndingsReadAlike_data()
{
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("CRLF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void tst_IniStore::lineEndingsReadAlike()
{
    QFETCH(QByteArray, eol);
    // The fixture is written with LF, encoded, then every LF is swapped for the row's ending, so
    // in the CR row the blank line between sections becomes two CRs in a row.
    const QByteArray text = cp932(QStringLiteral(
        "[Kihon]\nInportFolder=C:\\Photo\\表\n\n[TimeStamp]\nFontName=ＭＳ ゴシック\nFontSize=900\n"));
    const QString file = path("eol.ini");
    QVERIFY(writeBytes(file, QByteArray(text).replace("\n", eol)));
    const CPrivateProfile ini;
    // The value has backslashes and ends in a double-byte character, and the font name has a blank
    // inside; both must survive every line ending.
    QCOMPARE(ini.GetValueString(file, "Kihon", "InportFolder"), QStringLiteral("C:\\Photo\\表"));
    QCOMPARE(ini.GetValueString(file, "TimeStamp", "FontName"), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(ini.GetValueLong(file, "TimeStamp", "FontSize"), 900);
    // FontSize exists only under [TimeStamp], so asking under [Kihon] gives the default 0, showing
    // the end of [Kihon] is found at the next header under each ending.
    QCOMPARE(ini.GetValueLong(file, "Kihon", "FontSize"), 0);
}

void tst_IniStore::valuesReadWhole_data()
{
    using Status = CPrivateProfile::ReadStatus;
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("expected");
    // 126 single bytes, so a double-byte character appended next takes bytes 127 and 128, counting
    // from 1.
    const QByteArray a126(126, 'a');
    const QString trip
        = QStringLiteral("/home/写真/") + QString(60, QChar(0x65C5)) + QStringLiteral("/北海道");
    // Rows probe value length near byte 127 and near 32767 bytes: up to 32767 bytes the whole
    // value is Read, while a longer value or one with a NUL is Unreadable with empty text rather
    // than cut text.
    QTest::newRow("200 single bytes")
        << QByteArray(200, 'x') << Status::Read << QString(200, QLatin1Char('x'));
    QTest::newRow("128 bytes") << QByteArray(128, 'x') << Status::Read << QString(128, QLatin1Char('x'));
    QTest::newRow("double byte across 127") << a126 + cp932(QStringLiteral("表b")) << Status::Read
                                            << QString::fromLatin1(a126) + QStringLiteral("表b");
    QTest::newRow("Japanese path of 143 bytes") << cp932(trip) << Status::Read << trip;
    QTest::newRow("32767 bytes") << QByteArray(32767, 'y') << Status::Read
                                 << QString(32767, QLatin1Char('y'));
    QTest::newRow("32768 bytes") << QByteArray(32768, 'y') << Status::Unreadable << QString();
    // 32766 single bytes plus the two bytes of 表 make 32768, so the value is refused whole rather
    // than ending just before 表.
    QTest::newRow("double byte beyond 32767")
        << QByteArray(32766, 'y') + cp932(QStringLiteral("表")) << Status::Unreadable << QString();
    // The length 6 keeps the NUL and the b after it in the stored value.
    QTest::newRow("NUL inside") << QByteArray("C:\\a\0b", 6) << Status::Unreadable << QString();
    // An empty value is still Read, with empty text.
    QTest::newRow("empty") << QByteArray() << Status::Read << QString();
}

void tst_IniStore::valuesReadWhole()
{
    using Status = CPrivateProfile::ReadStatus;
    QFETCH(QByteArray, stored);
    QFETCH(Status, status);
    QFETCH(QString, expected);
    const QString file = path("long.ini");
    // n=7 follows the value so every row also shows that a long or refused value does not hide the
    // next key.
    QVERIFY(writeBytes(file, "[s]\r\nk=" + stored + "\r\nn=7\r\n"));
    const CPrivateProfile ini;
    // Seeded with text so the compare below shows ReadValueString replaces it, with empty text
    // when the status is Unreadable.
    QString got = QStringLiteral("before");
    QCOMPARE(ini.ReadValueString(file, "s", "k", got), status);
    QCOMPARE(got, expected);
    QCOMPARE(ini.GetValueString(file, "s", "k"), expected);
    // A key that is not there gives Missing, a status apart from Unreadable.
    QCOMPARE(ini.ReadValueString(file, "s", "absent", got), Status::Missing);
    QCOMPARE(ini.GetValueLong(file, "s", "n"), 7);
    // What is written is read back whole.
    if (status == Status::Read) {
        // For readable rows only, the file is removed so SetValueString creates it afresh, and the
        // value must read back unchanged, the 32767-byte one included.
        QFile::remove(file);
        QVERIFY(ini.SetValueString(file, "s", "k", expected));
        QCOMPARE(ini.GetValueString(file, "s", "k"), expected);
    }
}

void tst_IniStore::byteOrderMarkIsSkipped_data()
{
    // Each fixture starts with the UTF-8 byte order mark EF BB BF, which the reader must skip so
    // the first header still counts.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("CRLF") << bom + "[Kihon]\r\nNewWidth=640\r\n[Type]\r\nType=1\r\n"
                          << "Kihon"
                          << "NewWidth"
                          << "640";
    QTest::newRow("LF") << bom + "[Kihon]\nNewWidth=640\n"
                        << "Kihon"
                        << "NewWidth"
                        << "640";
    QTest::newRow("CR") << bom + "[Kihon]\rNewWidth=640\r"
                        << "Kihon"
                        << "NewWidth"
                        << "640";
    // The mark is skipped even when a blank line, not a header, follows it.
    QTest::newRow("blank line first") << bom + "\r\n[Kihon]\r\nNewWidth=640\r\n"
                                      << "Kihon"
                                      << "NewWidth"
                                      << "640";
    QTest::newRow("second section unchanged") << bom + "[Kihon]\r\nNewWidth=640\r\n[Type]\r\nType=1\r\n"
                                              << "Type"
                                              << "Type"
                                              << "1";
    // Skipping the mark does not pull the first line into a section: k above [s] still belongs to
    // none.
    QTest::newRow("key before a section stays outside") << bom + "k=v\r\n[s]\r\nj=1\r\n"
                                                        << "s"
                                                        << "k" << QString();
    // Only a mark that starts the file is one.
    QTest::newRow("mark inside the file is text") << "[a]\r\n" + bom + "[b]\r\nk=v\r\n"
                                                  << "b"
                                                  << "k" << QString();
}

void tst_IniStore::byteOrderMarkIsSkipped()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString file = path("bom.ini");
    QVERIFY(writeBytes(file, content));
    QCOMPARE(CPrivateProfile().GetValueString(file, section, key), value);
}

void tst_IniStore::writeIntoFileWithByteOrderMark()
{
    // The first section is found for writing too, and the mark stays where it was.
    const QString file = path("bomwrite.ini");
    QVERIFY(writeBytes(file, "\xEF\xBB\xBF[Kihon]\r\nNewWidth=1\r\n[Type]\r\nType=0\r\n"));
    const CPrivateProfile ini;
    // NewWidth is replaced in its own line, and NewHeight, new to Kihon, goes right after that
    // section's last key, before [Type].
    QVERIFY(ini.SetValueString(file, "Kihon", "NewWidth", "640"));
    QVERIFY(ini.SetValueString(file, "Kihon", "NewHeight", "480"));
    QCOMPARE(readBytes(file),
        QByteArray("\xEF\xBB\xBF[Kihon]\r\nNewWidth=640\r\nNewHeight=480\r\n[Type]\r\nType=0\r\n"));
}

void tst_IniStore::lookAlikes_data()
{
    // Every BMP character that CP932 stores under another character's code, as iconv does it.
    QTest::addColumn<QString>("typed");
    // Each row pairs a character as typed with the character that comes back after a CP932 round
    // trip; the last two come back as ASCII backslash and tilde.
    QTest::addColumn<QString>("readBack");
    QTest::newRow("wave dash") << QStringLiteral("\u301C") << QStringLiteral("\uFF5E");
    QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QStringLiteral("\u2225");
    QTest::newRow("minus sign") << QStringLiteral("\u2212") << QStringLiteral("\uFF0D");
    QTest::newRow("cent") << QStringLiteral("\u00A2") << QStringLiteral("\uFFE0");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << QStringLiteral("\uFFE1");
    QTest::newRow("not sign") << QStringLiteral("\u00AC") << QStringLiteral("\uFFE2");
    QTest::newRow("em dash") << QStringLiteral("\u2014") << QStringLiteral("\u2015");
    QTest::newRow("yen") << QStringLiteral("\u00A5") << QStringLiteral("\\");
    QTest::newRow("overline") << QStringLiteral("\u203E") << QStringLiteral("~");
}

// Checks one mapping four ways: a write and read through a file, readBack on the typed and on the
// returned character, hasLookAlike on both, and foldLookAlikes inside longer text.
void tst_IniStore::lookAlikes()
{
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    const QString file = path("lookalike.ini");
    // All rows share one file name; removing it makes each write create a fresh file holding only
    // this row's value.
    QFile::remove(file);
    const CPrivateProfile ini;
    QVERIFY(ini.SetValueString(file, "s", "k", typed));
    QCOMPARE(ini.GetValueString(file, "s", "k"), readBack);
    QCOMPARE(Cp932::readBack(typed.at(0)), readBack.at(0));
    // The returned character reads back as itself, so applying readBack twice changes nothing
    // more.
    QCOMPARE(Cp932::readBack(readBack.at(0)), readBack.at(0));
    QVERIFY(Cp932::hasLookAlike(typed.at(0)) && Cp932::hasLookAlike(readBack.at(0)));
    // Folding changes only the look-alike and leaves the kanji on both sides as they are.
    QCOMPARE(Cp932::foldLookAlikes(QStringLiteral("旅行") + typed + QStringLiteral("表")),
        QStringLiteral("旅行") + readBack + QStringLiteral("表"));
    // No character beyond the rows above reads back as another.
    static const QString all = QStringLiteral("\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014\u00A5\u203E");
    // Walks every UTF-16 code unit from 1 to 0xFFFF, surrogates included, so any character outside
    // the rows that readBack still changes fails here.
    for (char32_t u = 1; u < 0x10000; ++u) {
        const QChar c { char16_t(u) };
        if (!all.contains(c) && Cp932::readBack(c) != c)
            QFAIL(qPrintable(QStringLiteral("U+%1 reads back as another character").arg(uint(u), 4, 16)));
    }
    // For these ordinary characters hasLookAlike may be true only where readBack keeps the
    // character, which covers read-back targets such as ～, backslash and tilde.
    for (const QChar c : QStringLiteral("表ソ～ＭＳｶa\\~"))
        QVERIFY(!Cp932::hasLookAlike(c) || all.contains(c) || Cp932::readBack(c) == c);
}

void tst_IniStore::lookAlikeFolder_data()
{
    // Folders on disk: what the user created (with the characters as typed) and what a preset
    // gives back; rows name both relative to the test folder.
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wave dash") << QStringLiteral("旅行～北海道") << QStringLiteral("旅行〜北海道");
    // Each part of the path is matched on its own, so all three parts are mapped to the folders
    // found at their levels.
    QTest::newRow("in two parts") << QStringLiteral("旅行～北海道/写真∥2024/－5")
                                  << QStringLiteral("旅行〜北海道/写真‖2024/−5");
    // Empty parts from a trailing or doubled separator are kept as they are.
    QTest::newRow("trailing separator") << QStringLiteral("旅行～北海道/") << QStringLiteral("旅行〜北海道/");
    QTest::newRow("doubled separator")
        << QStringLiteral("旅行～北海道//写真∥2024") << QStringLiteral("旅行〜北海道//写真‖2024");
    QTest::newRow("several in one name") << QStringLiteral("￠￡￢―") << QStringLiteral("¢£¬—");
    // The backslash here is the read-back form of ¥ inside one name, and the folder ¥100 is
    // recovered.
    QTest::newRow("yen sign") << QStringLiteral("\\100") << QStringLiteral("¥100");
    QTest::newRow("overline") << QStringLiteral("a~b") << QStringLiteral("a‾b");
    // Both spellings of そのまま exist; the loaded name exists as given, so it is kept.
    QTest::newRow("exists as loaded") << QStringLiteral("そのまま～") << QStringLiteral("そのまま～");
    // The loaded name does not exist, but two folders differ from it only by look-alikes, so the
    // path is left as loaded.
    QTest::newRow("two folders fit") << QStringLiteral("二つ～－") << QStringLiteral("二つ～－");
    // Only a folder counts: file〜.txt on disk is a file, so the loaded name stays.
    QTest::newRow("a file, not a folder") << QStringLiteral("file～.txt") << QStringLiteral("file～.txt");
    QTest::newRow("nothing there") << QStringLiteral("旅行～沖縄") << QStringLiteral("旅行～沖縄");
    // When an earlier part of the path does not exist, nothing after it is changed.
    QTest::newRow("parent missing") << QStringLiteral("無い/旅行～北海道")
                                    << QStringLiteral("無い/旅行～北海道");
    QTest::newRow("no look-alike") << QStringLiteral("none") << QStringLiteral("none");
}

// A fresh temporary folder per row holds the folders from the list, always spelled with the typed
// characters, plus one file; resolve gets the loaded path joined to that folder and must return
// the expected path joined the same way.
void tst_IniStore::lookAlikeFolder()
{
    QFETCH(QString, loaded);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // そのまま and 二つ are each created in two spellings to set up the kept-as-loaded and two-matches
    // rows.
    for (const char* folder : { "旅行〜北海道/写真‖2024/−5", "¢£¬—", "¥100", "a‾b", "そのまま～",
             "そのまま〜", "二つ〜－", "二つ～−" })
        QVERIFY(QDir(dir.path()).mkpath(QString::fromUtf8(folder)));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("file〜.txt")), "x"));
    QCOMPARE(LookAlikeFolder::resolve(dir.filePath(loaded)), dir.filePath(expected));
}

// GetValueLong reads leading blanks, an optional sign and decimal digits, stops at the first other
// character, and keeps the low 32 bits as a signed int; so the 5004-digit row's 2214878997 is
// 2214878997 - 4294967296 = -2080088299.
void tst_IniStore::getValueLong_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("123") << 123;
    QTest::newRow("plus") << QByteArray("+1") << 1;
    QTest::newRow("minus") << QByteArray("-1") << -1;
    QTest::newRow("blanks before") << QByteArray("   42") << 42;
    // 4294967296 is 2^32, whose low 32 bits are all zero; 2^32+1 keeps 1, and its negation gives
    // -1.
    QTest::newRow("2^32 wraps to 0") << QByteArray("4294967296") << 0;
    QTest::newRow("2^32+1 wraps to 1") << QByteArray("4294967297") << 1;
    QTest::newRow("-(2^32+1)") << QByteArray("-4294967297") << -1;
    // 2147483648 is 2^31, which as a 32-bit signed value is the smallest int.
    QTest::newRow("2^31 as signed") << QByteArray("2147483648") << int(-2147483647 - 1);
    QTest::newRow("stops at letter") << QByteArray("42A94967297") << 42;
    QTest::newRow("letter first") << QByteArray("B4294967297") << 0;
    QTest::newRow("blank inside") << QByteArray("12 34") << 12;
    // A blank between sign and digits ends the number before any digit, giving 0.
    QTest::newRow("sign then blank") << QByteArray("- 5") << 0;
    // Hex is not parsed: the 0 is read and the x stops it.
    QTest::newRow("hex is not read") << QByteArray("0x1F") << 0;
    // Quotes are removed before parsing, as in string reads.
    QTest::newRow("quoted") << QByteArray("\"77\"") << 77;
    QTest::newRow("decimal point") << QByteArray("1230.5") << 1230;
    QTest::newRow("empty") << QByteArray("") << 0;
    // 4998 zeros then 42 make 5000 digits; leading zeros add nothing, so the length alone does not
    // cut the number.
    QTest::newRow("leading zeros, 5000 digits") << QByteArray(4998, '0') + "42" << 42;
    // 123456789 repeated 556 times (5,004 digits) modulo 2^32 is 2214878997.
    QTest::newRow("5004 digits wrap") << QByteArray("123456789").repeated(556) << -2080088299;
}

void tst_IniStore::getValueLong()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    const QString file = path("int.ini");
    QVERIFY(writeBytes(file, "[s]\r\nk=" + stored + "\r\n"));
    QCOMPARE(CPrivateProfile().GetValueLong(file, "s", "k"), expected);
}

// ReadValueNumber gives a 64-bit value without wrapping; past IniStore::kWideLimit the result is
// held at plus or minus that limit, and text with no digit is Unreadable with 0.
void tst_IniStore::wideNumbers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("isNumber");
    // Leading blanks and a plus sign are taken and text after the digits is ignored, so " +640px"
    // is 640 and still Read.
    QTest::newRow("small") << QByteArray(" +640px") << qint64(640) << true;
    // Where GetValueLong wraps 2^32 to 0, the wide read keeps it.
    QTest::newRow("2^32 is not 0") << QByteArray("4294967296") << qint64(4294967296) << true;
    QTest::newRow("2^32+640 is not 640") << QByteArray("4294967936") << qint64(4294967936) << true;
    QTest::newRow("-(2^32+1)") << QByteArray("-4294967297") << qint64(-4294967297) << true;
    QTest::newRow("held at the limit")
        << QByteArray("123456789").repeated(556) << qint64(IniStore::kWideLimit) << true;
    // Forty nines are past the limit, so the negative value is held at minus the limit.
    QTest::newRow("negative at the limit")
        << "-" + QByteArray(40, '9') << qint64(-IniStore::kWideLimit) << true;
    QTest::newRow("leading zeros") << QByteArray(4998, '0') + "42" << qint64(42) << true;
    QTest::newRow("no digit") << QByteArray("wide") << qint64(0) << false;
    QTest::newRow("empty") << QByteArray() << qint64(0) << false;
}

void tst_IniStore::wideNumbers()
{
    QFETCH(QByteArray, stored);
    QFETCH(qint64, expected);
    QFETCH(bool, isNumber);
    const QString file = path("wide.ini");
    QVERIFY(writeBytes(file, "[s]\r\nk=" + stored + "\r\n"));
    // Starts at -1 so the compare shows the call also writes 0 when no digit is found.
    int64_t got = -1;
    const auto status = CPrivateProfile().ReadValueNumber(file, "s", "k", got);
    QCOMPARE(status, isNumber ? CPrivateProfile::ReadStatus::Read : CPrivateProfile::ReadStatus::Unreadable);
    QCOMPARE(qint64(got), expected);
}

// Reads of a file that does not exist give 0 and an empty string and must not create it; an empty
// path reads the same way.
void tst_IniStore::missingFileReadsDefaultsAndCreatesNothing()
{
    const QString file = path("absent.ini");
    const CPrivateProfile ini;
    QCOMPARE(ini.GetValueLong(file, "s", "k"), 0);
    QCOMPARE(ini.GetValueString(file, "s", "k"), QString());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(ini.GetValueString(QString(), "s", "k"), QString());
}

void tst_IniStore::writeReplacesInPlace()
{
    // A CP932 comment, a blank line, an indented lower-case key with blanks around '=' and a
    // trailing blank, then another section: all but that one line must come out byte for byte.
    const QByteArray before = cp932(QStringLiteral(
        "; 表のプリセット\r\n\r\n[Kihon]\r\n  inportfolder = C:\\old \r\nExportFolder=C:\\Export\r\n"
        "\r\n[Other]\r\nIsHokan=1\r\n"));
    const QString file = path("replace.ini");
    QVERIFY(writeBytes(file, before));
    // The request spells the key InportFolder; the file's inportfolder matches it without regard
    // to case.
    QVERIFY(CPrivateProfile().SetValueString(file, "Kihon", "InportFolder", QStringLiteral("D:\\新")));
    // The key keeps the file's spelling; every other byte is untouched.
    QCOMPARE(readBytes(file),
        QByteArray(before).replace(
            "  inportfolder = C:\\old ", "inportfolder=" + cp932(QStringLiteral("D:\\新"))));
    // Reading back with other case for both section and key finds the new value.
    QCOMPARE(CPrivateProfile().GetValueString(file, "kihon", "INPORTFOLDER"), QStringLiteral("D:\\新"));
}

// A new key goes right after the last key line of its section, ahead of any bare line, comment or
// blank line that follows inside the section.
void tst_IniStore::writeNewKeyAfterLastKeyOfSection()
{
    const QByteArray before = "[a]\r\nk1=1\r\nbare line\r\n; note\r\n\r\n[b]\r\nx=1\r\n";
    const QString file = path("newkey.ini");
    QVERIFY(writeBytes(file, before));
    // Section A matches the file's [a], and the header keeps the file's spelling.
    QVERIFY(CPrivateProfile().SetValueString(file, "A", "k2", "2"));
    QCOMPARE(readBytes(file), QByteArray("[a]\r\nk1=1\r\nk2=2\r\nbare line\r\n; note\r\n\r\n[b]\r\nx=1\r\n"));
    // A section with no keys gets its first key right after the header.
    QVERIFY(writeBytes(file, "[a]\r\n\r\n[b]\r\n"));
    // An empty value is written as "k=" with nothing after it.
    QVERIFY(CPrivateProfile().SetValueString(file, "a", "k", ""));
    QCOMPARE(readBytes(file), QByteArray("[a]\r\nk=\r\n\r\n[b]\r\n"));
}

// A last line without a line end gets one before a new line is added after it.
void tst_IniStore::writeNewKeyWhenLastLineHasNoLineEnd()
{
    const QString file = path("noeol.ini");
    QVERIFY(writeBytes(file, "[a]\r\nk1=1"));
    QVERIFY(CPrivateProfile().SetValueString(file, "a", "k2", "2"));
    QCOMPARE(readBytes(file), QByteArray("[a]\r\nk1=1\r\nk2=2\r\n"));
    // The same holds for a new section: [a] gets its CRLF first, then [b] and its key follow.
    QVERIFY(writeBytes(file, "[a]"));
    QVERIFY(CPrivateProfile().SetValueString(file, "b", "k", "3"));
    QCOMPARE(readBytes(file), QByteArray("[a]\r\n[b]\r\nk=3\r\n"));
}

void tst_IniStore::writeNewSectionAtEnd()
{
    // Bytes before the first section, a NUL among them, stay as they are.
    const QByteArray before = QByteArray("lead\0in\r\n[a]\r\nk=1\r\n\r\n", 21);
    const QString file = path("newsection.ini");
    QVERIFY(writeBytes(file, before));
    // The section name mixes a full-width letter and a kanji; its CP932 header and key are added
    // after the file's last byte, trailing blank line included.
    QVERIFY(CPrivateProfile().SetValueString(file, "ｂ表", "key", "v"));
    QCOMPARE(readBytes(file), before + cp932(QStringLiteral("[ｂ表]\r\nkey=v\r\n")));
}

void tst_IniStore::writeKeepsFileLineEnding_data()
{
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("CRLF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

// New lines take the line end the file already uses, for a replaced key, a new key and a new
// section alike, even when that is CR alone.
void tst_IniStore::writeKeepsFileLineEnding()
{
    QFETCH(QByteArray, eol);
    const QString file = path("eolwrite.ini");
    const QByteArray before = QByteArray("[a]\nk=1\n[b]\nx=1\n").replace("\n", eol);
    QVERIFY(writeBytes(file, before));
    const CPrivateProfile ini;
    QVERIFY(ini.SetValueString(file, "a", "k", "22"));
    QVERIFY(ini.SetValueString(file, "a", "j", "3"));
    QVERIFY(ini.SetValueString(file, "c", "y", "4"));
    QCOMPARE(readBytes(file), QByteArray("[a]\nk=22\nj=3\n[b]\nx=1\n[c]\ny=4\n").replace("\n", eol));
}

// A file that does not exist yet is created with CRLF ends; sections appear in the order first
// written and each new key joins the end of its section.
void tst_IniStore::writeNewFileIsCrlf()
{
    const QString file = path("fresh.ini");
    const CPrivateProfile ini;
    QVERIFY(ini.SetValueString(file, "App1", "key1", "string1"));
    QVERIFY(ini.SetValueString(file, "App1", "key2", "string2"));
    QVERIFY(ini.SetValueString(file, "App1", "key3", "string3"));
    QVERIFY(ini.SetValueString(file, "App2", "key4", "string4"));
    // An empty value in a new section still writes the key with '='.
    QVERIFY(ini.SetValueString(file, "App3", "key5", ""));
    QCOMPARE(readBytes(file),
        QByteArray("[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n"
                   "[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=\r\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList(QStringList() << "fresh*").size(), 1);
}

// The value mixes full-width letters, a blank, half-width kana and the trail-byte characters from
// the read rows; the file must hold exactly its CP932 bytes and read back unchanged.
void tst_IniStore::writeJapaneseValueRoundTrips()
{
    const QString file = path("japanese.ini");
    const QString value = QStringLiteral("ＭＳ ゴシック ｶﾅ 表ソゼー～");
    const CPrivateProfile ini;
    QVERIFY(ini.SetValueString(file, "TimeStamp", "FontName", value));
    QCOMPARE(readBytes(file), "[TimeStamp]\r\nFontName=" + cp932(value) + "\r\n");
    QCOMPARE(ini.GetValueString(file, "TimeStamp", "FontName"), value);
}

// Each row holds one thing the format cannot store: a line break in the value, a character with no
// CP932 form, an empty name, '=' in a key or ']' in a section name.
void tst_IniStore::writeRefusesValue_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("LF in value") << "a"
                                 << "k"
                                 << "x\ny";
    QTest::newRow("CR in value") << "a"
                                 << "k"
                                 << "x\ry";
    // The key is new, so the refusal is checked on the path that adds a line, not only on one that
    // replaces a line.
    QTest::newRow("CRLF in value") << "a"
                                   << "new"
                                   << "x\r\n[b]";
    QTest::newRow("emoji") << "a"
                           << "k" << QStringLiteral("写真😀");
    QTest::newRow("no CP932 form") << "a"
                                   << "k" << QStringLiteral("Ω≠é");
    QTest::newRow("empty key") << "a"
                               << ""
                               << "x";
    QTest::newRow("empty section") << ""
                                   << "k"
                                   << "x";
    QTest::newRow("= in key") << "a"
                              << "k=j"
                              << "x";
    QTest::newRow("] in section") << "a]"
                                  << "k"
                                  << "x";
}

// Each refusal returns short(0), leaves an existing file byte for byte as it was, and creates
// nothing where the file does not exist.
void tst_IniStore::writeRefusesValue()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString file = path("refuse.ini");
    const QByteArray before = "[a]\r\nk=1\r\n";
    QVERIFY(writeBytes(file, before));
    QCOMPARE(CPrivateProfile().SetValueString(file, section, key, value), short(0));
    QCOMPARE(readBytes(file), before);
    const QString absent = path("refuse-absent.ini");
    QCOMPARE(CPrivateProfile().SetValueString(absent, section, key, value), short(0));
    QVERIFY(!QFile::exists(absent));
}

// A write whose folder does not exist fails with 0 and creates neither the file nor any folder on
// its path; an empty path fails the same way.
void tst_IniStore::writeIntoMissingFolderFails()
{
    const QString file = m_dir.filePath("no/such/folder/x.ini");
    QCOMPARE(CPrivateProfile().SetValueString(file, "a", "k", "1"), short(0));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QDir(m_dir.filePath("no")).exists());
    QCOMPARE(CPrivateProfile().SetValueString(QString(), "a", "k", "1"), short(0));
}

// A folder with an .ini name: reads give defaults, the write fails, and it is still a folder
// afterwards.
void tst_IniStore::folderAsFile()
{
    const QString folder = m_dir.filePath("folder.ini");
    QVERIFY(QDir().mkpath(folder));
    const CPrivateProfile ini;
    QCOMPARE(ini.GetValueString(folder, "a", "k"), QString());
    QCOMPARE(ini.GetValueLong(folder, "a", "k"), 0);
    QCOMPARE(ini.SetValueString(folder, "a", "k", "1"), short(0));
    QVERIFY(QFileInfo(folder).isDir());
}

// Fifty rounds of random files: reads must return, and a write to a new section must succeed, read
// back without regard to case, and keep the junk as the start of the file.
void tst_IniStore::randomBytesNeverCrash()
{
    const QString file = path("random.ini");
    // A fixed seed makes every run use the same bytes, so a failing round can be repeated.
    QRandomGenerator rng(20261213);
    const CPrivateProfile ini;
    for (int round = 0; round < 50; ++round) {
        // Lengths run from 1 to 3999, since bounded excludes its upper end.
        QByteArray junk(int(rng.bounded(1, 4000)), Qt::Uninitialized);
        // For each byte, one draw in four picks one of the ten characters in the string; otherwise
        // any byte value is used.
        for (char& c : junk) // favour the bytes the parser looks at
            c = rng.bounded(4) == 0 ? "[]=;\r\n\"\x81\x5C "[rng.bounded(10)] : char(rng.bounded(256));
        QVERIFY(writeBytes(file, junk));
        // Results are ignored; these calls only have to return.
        ini.GetValueString(file, "Kihon", "InportFolder");
        ini.GetValueLong(file, "Type", "Type");
        QVERIFY(ini.SetValueString(file, "Zz", "Key", "v" + QString::number(round)));
        QCOMPARE(ini.GetValueString(file, "zz", "key"), "v" + QString::number(round));
        // The write adds after the junk and leaves its bytes as they were.
        QVERIFY(readBytes(file).startsWith(junk));
    }
}

void tst_IniStore::tenMegabyteLine()
{
    // A 10 MiB value for k, then a 10 MiB line with no '=', then z=1, so reads and writes must get
    // past both huge lines to reach z.
    const QString file = path("huge.ini");
    const QByteArray huge(10 * 1024 * 1024, 'x');
    QVERIFY(writeBytes(file, "[s]\r\nk=" + huge + "\r\n" + huge + "\r\nz=1\r\n"));
    const CPrivateProfile ini;
    // Too long to read whole: no text at all rather than a cut one.
    QString text;
    QCOMPARE(ini.ReadValueString(file, "s", "k", text), CPrivateProfile::ReadStatus::Unreadable);
    QCOMPARE(ini.GetValueString(file, "s", "k"), QString());
    QCOMPARE(ini.GetValueLong(file, "s", "z"), 1);
    QCOMPARE(ini.GetValueLong(file, "s", "k"), 0);
    QVERIFY(ini.SetValueString(file, "s", "z", "2"));
    // Replacing z=1 with z=2 keeps the size: "[s]" and CRLF (5), "k=" (2), the value, CRLF (2),
    // the bare line, CRLF (2) and "z=2" with CRLF (5).
    QCOMPARE(readBytes(file).size(), 5 + 2 + huge.size() + 2 + huge.size() + 2 + 5);
    QCOMPARE(ini.GetValueLong(file, "s", "z"), 2);
}

// Bytes that are not valid CP932 decode with U+FFFD where they fail, the leading a survives, and
// the next key is still read.
void tst_IniStore::invalidCp932Value()
{
    const QString file = path("invalid.ini");
    // The value ends in a lone lead byte right before CRLF, yet n on the next line must still be
    // found.
    QVERIFY(writeBytes(file, "[s]\r\nk=a\x80\xFF\xA0 b\x81\r\nn=5\r\n"));
    const QString v = CPrivateProfile().GetValueString(file, "s", "k");
    QVERIFY(v.startsWith(QLatin1Char('a')));
    QVERIFY(v.contains(QChar(0xFFFD)));
    QCOMPARE(CPrivateProfile().GetValueLong(file, "s", "n"), 5);
}

// Creates a QCoreApplication, with no GUI, and runs every test slot of tst_IniStore.
QTEST_GUILESS_MAIN(tst_IniStore)
#include "tst_IniStore.moc"
