// The meta queries of the contract: version, catalogue, one action's row and the context.
// They always succeed; an action missing from the catalogue is reported inside the data.
#include "TirvelAutomationService.h"

#include "TirvelActionResult.h"
#include "TirvelCapabilityInventory.h"
#include "TirvelContextProvider.h"

QVariantMap TirvelAutomationService::getContractVersion() const
{
    QVariantMap data;
    // The product name is fixed text; only the contract version comes from the capability
    // inventory.
    data.insert(QStringLiteral("product"), QStringLiteral("Tirvel"));
    data.insert(QStringLiteral("capability_contract_version"), m_capabilityInventory->contractVersion());
    return TirvelActionResult::success(QStringLiteral("contract.get_version"),
                                       QStringLiteral("Contract version retrieved."), data)
        .toVariantMap();
}

QVariantMap TirvelAutomationService::listCapabilities() const
{
    QVariantMap data;
    data.insert(QStringLiteral("capabilities"), m_capabilityInventory->listCapabilities());
    return TirvelActionResult::success(QStringLiteral("capability.list"), QStringLiteral("Capability list retrieved."),
                                       data)
        .toVariantMap();
}

QVariantMap TirvelAutomationService::describeCapability(const QString& action) const
{
    // The action is handed to the inventory unchecked, and whatever it returns, even for an
    // unknown action, is wrapped as a success.
    return TirvelActionResult::success(QStringLiteral("capability.describe"),
                                       QStringLiteral("Capability description retrieved."),
                                       m_capabilityInventory->describeCapability(action))
        .toVariantMap();
}

QVariantMap TirvelAutomationService::getContext() const
{
    // The provider's context map is the data as is, with no keys added.
    return TirvelActionResult::success(QStringLiteral("context.get"), QStringLiteral("Context retrieved."),
                                       m_contextProvider->currentContext())
        .toVariantMap();
}
