#include "settings/ValueRoundTrip.h"

#include "platform/Cp932.h"
#include "platform/IniStore.h"
#include "platform/LookAlikeFolder.h"

namespace
{

// The first character (a surrogate pair counts as one) that cannot be stored at all.
std::optional<UnstorableCharacter> firstUnstorable(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        if (c.at(0) == QChar(0) || !IniStore::canStoreValue(c))
            return UnstorableCharacter { c, QString() };
        i += n;
    }
    return std::nullopt;
}

} // namespace

std::optional<UnstorableCharacter> checkValueRoundTrip(const SettingsField& field, const QString& text)
{
    // A NUL would end the text when it is read, as a C string.
    if (!IniStore::canStoreValue(text) || text.contains(QChar(0)))
        return firstUnstorable(text);
    const QString loaded = Cp932::foldLookAlikes(text);
    if (loaded == text)
        return std::nullopt;
    if (field.kind == FieldKind::Folder && LookAlikeFolder::resolve(loaded) == text)
        return std::nullopt;
    if (field.kind == FieldKind::FrameTitle)
        return std::nullopt; // the load matches titles with look-alikes swapped
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (loaded.at(i) != text.at(i))
            return UnstorableCharacter { text.mid(i, 1), loaded.mid(i, 1) };
    }
    return std::nullopt;
}
