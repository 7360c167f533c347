#pragma once
// The scripting object "CAD": the modeller's command surface for Python, the automation
// service and the assistant. Each instance owns its registry of named command factories, its
// own command history (apart from the application's undo stack) and the results of its last
// named command; nothing is shared between instances but the process-wide services the
// commands use. GUI thread only.
//
// The construction, the registry and createCommand live here (PythonCommandManager.cpp,
// PythonCommandRegistry.cpp); the slots callable from Python are declared below family by
// family, each family in its own source under gui_platform/scripting/.

#include "ovra_gui_platform_export.h"

#include <QObject>
#include <QString>

#include <TopoDS_Shape.hxx>

#include <memory>

class IUICommand;
class PythonCommandManagerPrivate;

class OVRA_GUI_PLATFORM_EXPORT PythonCommandManager : public QObject
{
    Q_OBJECT

public:
    explicit PythonCommandManager(QObject* parent = nullptr);
    ~PythonCommandManager() override;

    PythonCommandManager(const PythonCommandManager&) = delete;
    PythonCommandManager& operator=(const PythonCommandManager&) = delete;

    // A new command of the named factory, owned by the caller and not yet executed; null for
    // a name that is not registered. The lookup is exact and case-sensitive; the five
    // parameter-editing names ("BoxEdit", ...) are not found here.
    std::unique_ptr<IUICommand> createCommand(const QString& name) const;
    // A new editing command ("BoxEdit", "CylinderEdit", "SphereEdit", "TorusEdit",
    // "ConeEdit") for the shape to edit; null for any other name.
    std::unique_ptr<IUICommand> createEditCommand(const QString& name, const TopoDS_Shape& shape) const;

    // The private record, for the family sources and the dispatcher's argument blocks (which
    // include internal/PythonCommandManagerPrivate.h); not part of the scripting surface.
    PythonCommandManagerPrivate& record() { return *m_d; }
    const PythonCommandManagerPrivate& record() const { return *m_d; }

    // ---- slots of the scripting families (gui_platform/scripting/) ----------------------

private:
    // Fills the factory maps and the help texts once, from the constructor.
    void registerCommands();

    // The record behind every instance (internal/PythonCommandManagerPrivate.h); created
    // by the constructor, deleted with the object together with the commands of its history.
    std::unique_ptr<PythonCommandManagerPrivate> m_d;
};
