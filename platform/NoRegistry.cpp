/*
 * Answers every registry read with nothing, as this platform has no registry.
 */
#include "platform/NoRegistry.h"

std::optional<RegistryValue> NoRegistry::readValue(quint32, const QString&, const QString&)
{
    return std::nullopt;
}
