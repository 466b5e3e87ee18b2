#include "settings/basIO.h"

#include "common/Overloaded.h"
#include "common/Rounding.h"
#include "platform/Cp932.h"
#include "platform/IniStore.h"
#include "platform/LookAlikeFolder.h"
#include "settings/CPrivateProfile.h"
#include "settings/SettingsLog.h"
#include "settings/ValueRoundTrip.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The text a field is saved as; false when it has none.
bool encodeField(const SettingsField& f, Settings& s, QString& text)
{
    const bool stored = std::visit(
        Overloaded {
            [&](TextRef ref) {
                text = *ref(s);
                return true;
            },
            [&](IntRef ref) {
                text = QString::number(*ref(s));
                return true;
            },
            [&](BoolRef ref) {
                text = *ref(s) ? QStringLiteral("1") : QStringLiteral("0");
                return true;
            },
            [&](DoubleRef ref) {
                // Points, stored in hundredths (FontSize). Beyond int the conversion would be
                // undefined; such a size has no stored form.
                const double hundredths = *ref(s) * 100.0;
                if (!std::isfinite(hundredths) || std::fabs(hundredths) > std::numeric_limits<int>::max())
                    return false;
                text = QString::number(roundHalfEven(hundredths));
                return true;
            },
            [&](ConstantText constant) {
                text = QString::fromLatin1(constant.text);
                return true;
            },
        },
        f.ref);
    return stored && !checkValueRoundTrip(f, text);
}

using ReadStatus = CPrivateProfile::ReadStatus;

// The stored number as written (no wrap); for a key the file lacks, the shipped default preset's
// value. False when a required key could not be read from a file that exists (a file that is not
// there at all, like a default preset never saved, gives the shipped defaults throughout), or a
// number-only key holds text without a number.
bool readNumber(
    const SettingsField& f, const CPrivateProfile& ini, const QString& path, bool fileExists, int64_t& n)
{
    const ReadStatus status
        = ini.ReadValueNumber(path, QString::fromLatin1(f.section), QString::fromLatin1(f.key), n);
    if (f.required && fileExists && status != ReadStatus::Read)
        return false;
    if (f.numberOnly && status == ReadStatus::Unreadable)
        return false;
    if (status == ReadStatus::Missing)
        n = f.missing;
    return true;
}

int clampToInt(int64_t n)
{
    return int(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The frame title a stored one names: itself when listed, else the one listed title that
// differs only by characters CP932 stores alike; empty when none (or several) fit.
QString listedFrameTitle(const QString& stored, const QStringList& titles)
{
    if (titles.contains(stored))
        return stored;
    const QString folded = Cp932::foldLookAlikes(stored);
    QString found;
    for (const QString& title : titles) {
        if (title == found || Cp932::foldLookAlikes(title) != folded)
            continue;
        if (!found.isEmpty())
            return QString();
        found = title;
    }
    return found;
}

// Applies one stored key to its field; false when the stored value is an error.
bool applyField(const SettingsField& f, Settings& s, const CPrivateProfile& ini, const QString& path,
    bool fileExists, const PresetLoadContext& ctx)
{
    const QString section = QString::fromLatin1(f.section);
    const QString key = QString::fromLatin1(f.key);
    QString text;
    const bool isText = std::holds_alternative<TextRef>(f.ref);
    if (isText && ini.ReadValueString(path, section, key, text) == ReadStatus::Unreadable)
        return false; // a cut value would be another value
    int64_t n = 0;
    if (!isText && !std::holds_alternative<ConstantText>(f.ref) && !readNumber(f, ini, path, fileExists, n))
        return false;
    switch (f.kind) {
    case FieldKind::Folder:
        if (text.isEmpty()) // "InportFolder" -> "/Inport"
            text = ctx.programFolder + QLatin1Char('/') + key.chopped(int(qstrlen("Folder")));
        *f.textIn(s) = LookAlikeFolder::resolve(text);
        return true;
    case FieldKind::Flag:
    case FieldKind::Choice:
        if (n < f.min || n > f.max)
            return false;
        *f.intIn(s) = int(n);
        return true;
    case FieldKind::Integer:
        *f.intIn(s) = int(std::clamp<int64_t>(n, f.min, f.max));
        return true;
    case FieldKind::Color:
        // As stored when it fits the stored type; beyond it no program wrote it, so it takes
        // the nearest colour rather than what a wrap would leave.
        *f.intIn(s) = clampToInt(n) == n ? int(n) : int(std::clamp<int64_t>(n, f.min, f.max));
        return true;
    case FieldKind::Bool:
        *f.boolIn(s) = n != 0;
        return true;
    case FieldKind::FontSize:
        *f.doubleIn(s) = clampToInt(n) / 100.0;
        return true;
    case FieldKind::Format:
        // Selecting an offered pattern or keeping the typed text gives the same pattern text.
        *f.textIn(s) = text.isEmpty() ? QString::fromUtf16(kOfferedDatePatterns[0]) : text;
        return true;
    case FieldKind::FontName:
        if (!text.isEmpty())
            *f.textIn(s) = text;
        return true;
    case FieldKind::FrameTitle: {
        const QString title = text.isEmpty() ? QString() : listedFrameTitle(text, ctx.frameTitles);
        if (!title.isEmpty())
            *f.textIn(s) = title;
        return true;
    }
    case FieldKind::Constant:
        return true;
    case FieldKind::Text:
        *f.textIn(s) = text.isEmpty() ? QString::fromUtf16(f.initialText) : text;
        return true;
    }
    return true;
}

} // namespace

bool SavePreset(const Settings& settings, const QString& path, int& errorCode)
{
    Settings s = settings; // the field table hands out mutable references
    const std::vector<SettingsField>& fields = settingsFields();
    std::vector<QString> texts(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!encodeField(fields[i], s, texts[i])) {
            errorCode = unstorableValueErrorCode(fields[i]);
            qCDebug(lcSettings) << "save of" << path << "refused at key" << fields[i].key << "code"
                                << errorCode;
            return false;
        }
    }
    // One replacement of the file for all keys: a save that fails part way (a full disk) must
    // not leave a preset that mixes old and new values.
    QList<IniStore::Entry> entries;
    entries.reserve(qsizetype(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i)
        entries.append(
            { QString::fromLatin1(fields[i].section), QString::fromLatin1(fields[i].key), texts[i] });
    if (IniStore::writeValues(path, entries) != IniStore::WriteResult::Written) {
        errorCode = writeFailedErrorCode(fields.front()); // stopped before the first key
        qCDebug(lcSettings) << "save of" << path << "not written, code" << errorCode;
        return false;
    }
    return true;
}

bool LoadPreset(Settings& settings, const QString& path, int& errorCode, const PresetLoadContext& ctx,
    PresetLoadFailure* failure)
{
    const std::vector<SettingsField>& fields = settingsFields();
    CPrivateProfile ini;
    QList<IniStore::Key> keys;
    for (const SettingsField& f : fields)
        keys.append({ QString::fromLatin1(f.section), QString::fromLatin1(f.key) });
    ini.Preload(path, keys);
    const QFileInfo file(path);
    const bool fileExists = file.exists() && !file.isDir();
    for (const SettingsField& f : fields) {
        if (f.kind == FieldKind::Constant)
            continue; // written on every save, never read
        if (!applyField(f, settings, ini, path, fileExists, ctx)) {
            errorCode = f.errorCode;
            if (failure) {
                failure->field = &f;
                QByteArray stored;
                failure->missing = !IniStore::readValue(
                    path, QString::fromLatin1(f.section), QString::fromLatin1(f.key), stored);
                // Enough of the value to recognise it; a value too long to load is shown cut.
                failure->value = Cp932::decode(stored.left(200));
            }
            qCDebug(lcSettings) << "load of" << path << "stopped at" << f.section << f.key << "code"
                                << errorCode;
            return false;
        }
        if (ctx.applied)
            ctx.applied(f);
    }
    return true;
}

std::optional<UnstorableCharacter> unstorableCharacter(const Settings& settings, int errorCode)
{
    Settings s = settings; // the field table hands out mutable references
    for (const SettingsField& f : settingsFields()) {
        if (const QString* text = f.textIn(s); text && unstorableValueErrorCode(f) == errorCode)
            return checkValueRoundTrip(f, *text);
    }
    return std::nullopt;
}
