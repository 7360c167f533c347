/*
 * Turns catalogue rows into maps with the keys action, status, summary and category. It either
 * lists every row in table order or describes the first row matching one action exactly, with a
 * fixed missing row when none matches.
 */
#include "TirvelCapabilityInventory.h"

QString TirvelCapabilityInventory::contractVersion() const
{
    return QStringLiteral("1.0");
}

QVariantMap TirvelCapabilityInventory::definitionToMap(const CapabilityDefinition& definition) const
{
    QVariantMap row;
    row.insert(QStringLiteral("action"), definition.action);
    row.insert(QStringLiteral("status"), definition.status);
    row.insert(QStringLiteral("summary"), definition.summary);
    row.insert(QStringLiteral("category"), definition.category);
    return row;
}

QVariantList TirvelCapabilityInventory::listCapabilities() const
{
    const QList<CapabilityDefinition> rows = definitions();
    QVariantList list;
    // definitions() builds the whole table on each call, so the list is sized to it once before
    // appending.
    list.reserve(rows.size());
    for (const CapabilityDefinition& row : rows)
        list.append(definitionToMap(row));
    return list;
}

QVariantMap TirvelCapabilityInventory::describeCapability(const QString& action) const
{
    // Exact and case-sensitive: the caller trims, the catalogue does not.
    for (const CapabilityDefinition& row : definitions()) {
        if (row.action == action)
            return definitionToMap(row);
    }
    // The missing row repeats the asked action unchanged, so a caller can see which name failed.
    QVariantMap missing;
    missing.insert(QStringLiteral("action"), action);
    missing.insert(QStringLiteral("status"), QStringLiteral("missing"));
    missing.insert(QStringLiteral("summary"), QStringLiteral("Capability is not registered."));
    missing.insert(QStringLiteral("category"), QStringLiteral("unknown"));
    return missing;
}
