#pragma once
// Creates the console's scripting objects and publishes them in the interpreter's main module:
// "CAD" (the command object), "File" (projects and exchange), "Sim" (simulation settings) and
// "ModuleManager" (this object: the module list and its help). The automation service makes
// command and file objects of its own, which are not published. GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class PythonCommandManager;
class PythonFileManager;
class PythonSimulationManager;

class OVRA_GUI_PLATFORM_EXPORT PythonModuleManager : public QObject
{
    Q_OBJECT

public:
    explicit PythonModuleManager(QObject* parent = nullptr);
    // The module map first, then the simulation, file and command objects.
    ~PythonModuleManager() override;

    // Creates the three objects (replacing and deleting those of an earlier call), lists
    // them as the modules "CAD", "File" and "Simulation" and publishes them.
    void initializeModules();
    // Publishes "ModuleManager", "CAD", "File" and "Sim" in the main module; without a main
    // module only a debug line says so.
    void registerPythonObjects();

    PythonCommandManager* commandManager() const { return m_commandManager; }
    PythonFileManager* fileManager() const { return m_fileManager; }
    PythonSimulationManager* simulationManager() const { return m_simulationManager; }

public Q_SLOTS:
    // The module names in name order: "CAD", "File", "Simulation".
    QStringList getAvailableModules() const;
    // "%1 module - provides %1-related commands" for a module name (exact), else
    // "Unknown module: %1".
    QString getModuleHelp(const QString& moduleName) const;

private:
    PythonCommandManager* m_commandManager = nullptr;
    PythonFileManager* m_fileManager = nullptr;
    PythonSimulationManager* m_simulationManager = nullptr;
    QMap<QString, QObject*> m_modules;
};
