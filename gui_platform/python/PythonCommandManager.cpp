/*
 * Creates the private record before the registry is filled, then serves lookups: each lookup
 * searches either the plain or the shape-editing factory map by name, returns null when the name
 * is absent, and otherwise runs the stored factory.
 */
#include "PythonCommandManager.h"

#include "PythonCommandManagerPrivate.h"

PythonCommandManager::PythonCommandManager(QObject* parent)
    : QObject(parent)
    , m_d(std::make_unique<PythonCommandManagerPrivate>())
{
    // A registration that throws leaves the constructor with the record already released.
    registerCommands();
}

PythonCommandManager::~PythonCommandManager() = default;

std::unique_ptr<IUICommand> PythonCommandManager::createCommand(const QString& name) const
{
    const auto found = m_d->m_factories.find(name);
    if (found == m_d->m_factories.end())
        return nullptr;
    // The factory runs on every call, so two lookups of one name yield two separate commands.
    return found->second();
}

std::unique_ptr<IUICommand> PythonCommandManager::createEditCommand(const QString& name,
                                                                    const TopoDS_Shape& shape) const
{
    const auto found = m_d->m_shapeFactories.find(name);
    if (found == m_d->m_shapeFactories.end())
        return nullptr;
    return found->second(shape);
}
