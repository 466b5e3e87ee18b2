/*
 * Stands in for PlatformRegistry: tests fill values through set, and readValue logs each lookup's
 * id in reads before answering from the map, so a test sees both the answer and every key asked,
 * in order.
 */
#pragma once
// A registry of given values; records every read.
#include "platform/PlatformRegistry.h"

#include <QMap>
#include <QStringList>

class FakeRegistry : public PlatformRegistry
{
public:
    QMap<QString, RegistryValue> values; // key: "root|key|value"
    QStringList reads;

    static QString id(quint32 root, const QString& key, const QString& value)
    {
        // Root goes in as decimal: root 1, key "A", value "B" gives "1|A|B".
        return QStringLiteral("%1|%2|%3").arg(root).arg(key, value);
    }
    void set(quint32 root, const QString& key, const QString& value, int type, const QByteArray& data)
    {
        // A second set for the same id replaces the earlier value.
        values.insert(id(root, key, value), RegistryValue { type, data });
    }
    std::optional<RegistryValue> readValue(quint32 root, const QString& key, const QString& value) override
    {
        // Logged even when the value is missing.
        reads << id(root, key, value);
        const auto it = values.constFind(id(root, key, value));
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
};
