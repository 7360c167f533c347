#pragma once
// A secret store in memory for the assistant's tests, installed for the life of the object;
// it can be told to refuse every write, as a machine without a keychain does.

#include "TirvelSecretStore.h"

#include <QMap>
#include <QString>

namespace assistant_test {

class InMemorySecretStore : public TirvelSecretStore
{
public:
    InMemorySecretStore() { TirvelSecretStore::setInstance(this); }
    ~InMemorySecretStore() override { TirvelSecretStore::setInstance(nullptr); }
    InMemorySecretStore(const InMemorySecretStore&) = delete;
    InMemorySecretStore& operator=(const InMemorySecretStore&) = delete;

    bool read(const QString& key, QString* value) override
    {
        ++reads;
        const auto it = entries.constFind(key);
        if (it == entries.constEnd())
            return false;
        *value = *it;
        return true;
    }

    bool write(const QString& key, const QString& value) override
    {
        ++writes;
        if (refuseWrites)
            return false;
        entries.insert(key, value);
        return true;
    }

    bool remove(const QString& key) override
    {
        ++removals;
        entries.remove(key);
        return true;
    }

    QMap<QString, QString> entries;
    bool refuseWrites = false;
    int reads = 0;
    int writes = 0;
    int removals = 0;
};

} // namespace assistant_test
