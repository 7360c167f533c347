#pragma once
// The private record of a scripting object: its registry of named command factories, its own
// command history and the results of its last named command. Only PythonCommandManager and
// its family sources use it.

#include "IUICommand.h"

#include <QString>
#include <QVariantMap>

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class PythonCommandManagerPrivate
{
public:
    using Factory = std::function<std::unique_ptr<IUICommand>()>;
    using ShapeFactory = std::function<std::unique_ptr<IUICommand>(TopoDS_Shape)>;

    // Name-keyed tables, ordered and looked up by QString's own (case-sensitive, code-unit)
    // comparison. Filled once by registerCommands; a later entry of the same name wins.
    std::map<QString, Factory> m_factories;
    std::map<QString, ShapeFactory> m_shapeFactories;
    // One text per command name, also for names the dispatcher handles itself.
    std::map<QString, QString> m_helpTexts;

    // The commands this object executed, oldest first; the entries up to m_historyIndex are
    // applied, those above it undone. -1: nothing applied.
    std::vector<std::unique_ptr<IUICommand>> m_history;
    std::int32_t m_historyIndex = -1;

    // What the last named command left behind; every named command clears them first.
    QString m_lastCreatedShapeName;
    QVariantMap m_lastMeasurement;
    QVariantMap m_lastCollisionCheck;
    QVariantMap m_lastShapeEquivalence;
    QVariantMap m_lastStepReplayAcceptance;
    QVariantMap m_lastStepReplayAcceptanceBatch;
    QString m_lastErrorDetail;
};
