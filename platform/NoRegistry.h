#pragma once
// The freedesktop has no registry: every read fails.
#include "platform/PlatformRegistry.h"

class NoRegistry : public PlatformRegistry
{
public:
    std::optional<RegistryValue> readValue(
        quint32 root, const QString& keyName, const QString& valueName) override;
};
