#pragma once
// The Windows registry, read only: text values come back as UTF-8 with their closing NUL, as
// the seam describes.
#include "platform/PlatformRegistry.h"

class WinRegistry : public PlatformRegistry
{
public:
    std::optional<RegistryValue> readValue(
        quint32 root, const QString& keyName, const QString& valueName) override;
};
