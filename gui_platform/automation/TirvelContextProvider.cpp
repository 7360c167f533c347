/*
 * Assembles a new context map on each call from two fixed strings plus whatever the borrowed file
 * manager, inventory and job registry report at that moment.
 */
#include "TirvelContextProvider.h"

#include "PythonFileManager.h"
#include "TirvelCapabilityInventory.h"
#include "TirvelJobRegistry.h"

TirvelContextProvider::TirvelContextProvider(PythonFileManager* fileManager, TirvelJobRegistry* jobRegistry,
                                             const TirvelCapabilityInventory* inventory)
    : m_fileManager(fileManager), m_jobRegistry(jobRegistry), m_inventory(inventory)
{
}

QVariantMap TirvelContextProvider::currentContext() const
{
    QVariantMap context;
    context.insert(QStringLiteral("product"), QStringLiteral("Tirvel"));
    // A fixed literal, so the reported contract version changes only by editing this line,
    // whatever the catalogue holds.
    context.insert(QStringLiteral("contract_version"), QStringLiteral("1.0"));
    if (m_fileManager) {
        context.insert(QStringLiteral("current_project_path"), m_fileManager->getCurrentProjectPath());
        context.insert(QStringLiteral("supported_document_formats"), m_fileManager->getSupportedDocumentFormats());
        context.insert(QStringLiteral("supported_import_formats"), m_fileManager->getSupportedImportFormats());
        context.insert(QStringLiteral("supported_export_formats"), m_fileManager->getSupportedExportFormats());
    }
    if (m_inventory)
        context.insert(QStringLiteral("capability_count"), qint64(m_inventory->listCapabilities().size()));
    if (m_jobRegistry)
        context.insert(QStringLiteral("active_job_count"), m_jobRegistry->activeJobCount());
    return context;
}
