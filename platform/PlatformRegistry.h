#pragma once
// The registry seam: reads one value by root, key path and value name. The desktop has no
// registry (NoRegistry); tests pass a fake.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace RegistryRoot
{
constexpr quint32 ClassesRoot = 0x80000000u;
constexpr quint32 CurrentUser = 0x80000001u;
constexpr quint32 LocalMachine = 0x80000002u;
constexpr quint32 Users = 0x80000003u;
} // namespace RegistryRoot

namespace RegistryType
{
constexpr int String = 1; // data: the text's bytes (UTF-8 here), usually with a closing NUL
constexpr int Dword = 4; // data: 4 bytes, little-endian
} // namespace RegistryType

struct RegistryValue {
    int type = 0;
    QByteArray data; // as stored, at its stored length
};

class PlatformRegistry
{
public:
    virtual ~PlatformRegistry() = default;
    // Nothing when the key cannot be opened or the value is not there.
    virtual std::optional<RegistryValue> readValue(
        quint32 root, const QString& keyName, const QString& valueName)
        = 0;
};
