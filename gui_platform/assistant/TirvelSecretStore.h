#pragma once
// Where the assistant keeps the secrets it remembers (API keys): never in the settings file.
// The default store is the system keychain; tests and embedders install their own.
// GUI thread only: the default store waits for the keychain in a local event loop.

#include "ovra_gui_platform_export.h"

#include <QString>

class OVRA_GUI_PLATFORM_EXPORT TirvelSecretStore
{
public:
    virtual ~TirvelSecretStore();

    // True and *value set when the key holds a secret; false when it holds none or the store
    // cannot be reached (value untouched).
    virtual bool read(const QString& key, QString* value) = 0;
    // True once the secret is stored; false when the store cannot take it.
    virtual bool write(const QString& key, const QString& value) = 0;
    // True once the key holds no secret, also when it held none before.
    virtual bool remove(const QString& key) = 0;

    // The store in use: the one installed last, else the system keychain.
    static TirvelSecretStore* instance();
    // Installs a store (not owned: it must outlive its use); null restores the system keychain.
    static void setInstance(TirvelSecretStore* store);

protected:
    TirvelSecretStore() = default;
    TirvelSecretStore(const TirvelSecretStore&) = default;
    TirvelSecretStore& operator=(const TirvelSecretStore&) = default;
};
