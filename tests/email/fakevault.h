#pragma once

#include "email/passwordvault.h"

#include <QHash>

// Stands in for the system keychain: a map, or no keychain at all.
class TFakeVault : public TPasswordVault
{
public:
    std::optional<QString> read(const QString &key) override
    {
        if (!working || !map.contains(key))
            return std::nullopt;
        return map.value(key);
    }
    bool write(const QString &key, const QString &password) override
    {
        if (!working)
            return false;
        map.insert(key, password);
        return true;
    }
    void remove(const QString &key) override { map.remove(key); }

    QHash<QString, QString> map;
    bool working = true;
};
