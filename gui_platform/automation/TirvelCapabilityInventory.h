#pragma once
// The versioned catalogue of the automation contract: one fixed row per named action with
// its status ("stable" or "experimental"), a one-sentence summary and a category. It only
// describes actions; the dispatcher does not consult it. Stateless: every query rebuilds the
// table from static literals, so any thread may call it.

#include "ovra_gui_platform_export.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class OVRA_GUI_PLATFORM_EXPORT TirvelCapabilityInventory
{
public:
    struct CapabilityDefinition
    {
        QString action;
        QString status;
        QString summary;
        QString category;
    };

    TirvelCapabilityInventory() = default;
    TirvelCapabilityInventory(const TirvelCapabilityInventory&) = default;
    TirvelCapabilityInventory& operator=(const TirvelCapabilityInventory&) = default;
    TirvelCapabilityInventory& operator=(TirvelCapabilityInventory&&) = default;

    // "1.0".
    QString contractVersion() const;
    // One row map per table row, in table order.
    QVariantList listCapabilities() const;
    // The row map of the first row whose action equals `action` exactly, else the missing-row
    // map ("status" "missing", "summary" "Capability is not registered.", "category" "unknown").
    QVariantMap describeCapability(const QString& action) const;

private:
    // The whole table (in TirvelCapabilityRows.cpp), built anew on every call.
    QList<CapabilityDefinition> definitions() const;
    QVariantMap definitionToMap(const CapabilityDefinition& definition) const;
};
