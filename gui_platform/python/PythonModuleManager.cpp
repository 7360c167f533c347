/*
 * Builds the three scripting objects, records them by module name in a map and publishes them,
 * along with this object, to the interpreter through the bridge. initializeModules must run first:
 * until then the object pointers are null and registerPythonObjects publishes only ModuleManager.
 * The map serves only the module list and the help text, while the objects are deleted through the
 * pointers.
 */
#include "PythonModuleManager.h"

#include "OvraPythonBridge.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "PythonSimulationManager.h"

#include <QDebug>

PythonModuleManager::PythonModuleManager(QObject* parent)
    : QObject(parent)
{
}

PythonModuleManager::~PythonModuleManager()
{
    // The map holds the same pointers as the members, so it is emptied before they are deleted.
    m_modules.clear();
    delete m_simulationManager;
    delete m_fileManager;
    delete m_commandManager;
}

void PythonModuleManager::initializeModules()
{
    qDebug().noquote() << "Initializing Python modules...";
    // A second call replaces the objects; the names are then bound to the new ones.
    delete m_commandManager;
    m_commandManager = new PythonCommandManager(this);
    delete m_fileManager;
    m_fileManager = new PythonFileManager(this);
    delete m_simulationManager;
    m_simulationManager = new PythonSimulationManager(this);

    // insert replaces an existing key, so a repeated call still leaves three entries, each
    // pointing at a new object.
    m_modules.insert(QStringLiteral("CAD"), m_commandManager);
    m_modules.insert(QStringLiteral("File"), m_fileManager);
    m_modules.insert(QStringLiteral("Simulation"), m_simulationManager);

    registerPythonObjects();
    qDebug().noquote() << "Python modules initialized successfully";
}

void PythonModuleManager::registerPythonObjects()
{
    if (!OvraPythonBridge::HasMainModule())
    {
        qDebug().noquote() << "Failed to get Python main module";
        return;
    }
    const std::pair<const char*, QObject*> objects[] = {{"ModuleManager", this},
                                                        {"CAD", m_commandManager},
                                                        {"File", m_fileManager},
                                                        {"Sim", m_simulationManager}};
    for (const auto& object : objects)
    {
        // A null object, as before initializeModules, is skipped without a message. A failed
        // publish is logged and the remaining names are still tried.
        if (object.second && !OvraPythonBridge::PublishObject(QString::fromLatin1(object.first), object.second))
            qDebug().noquote() << "Failed to publish Python object" << object.first;
    }
}

QStringList PythonModuleManager::getAvailableModules() const
{
    return m_modules.keys();
}

QString PythonModuleManager::getModuleHelp(const QString& moduleName) const
{
    // The match is exact and case-sensitive: "File" gives "File module - provides File-related
    // commands", while "file" gives "Unknown module: file".
    if (m_modules.contains(moduleName))
        return QStringLiteral("%1 module - provides %1-related commands").arg(moduleName);
    return QStringLiteral("Unknown module: %1").arg(moduleName);
}
