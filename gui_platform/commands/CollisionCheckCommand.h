#pragma once
// Checks a list of shapes for collisions with the collision engine and turns the outcome into
// a map of variants that scripts and automation read (the named command
// "GlobalCollisionCheck"). It changes no shape and draws nothing; it is never kept for undo.
// Status: 0 done; 7 fewer than two shapes; 2 a null shape.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"
#include "OvraCollisionTypes.h"

#include <QStringList>
#include <QVariantMap>

#include <TopoDS_Shape.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT CollisionCheckCommand : public IUICommand
{
    Q_OBJECT

public:
    CollisionCheckCommand();

    // A result row's indices are positions in this list.
    void SetShapes(const std::vector<TopoDS_Shape>& shapes) { m_shapes = shapes; }
    // Parallel to the shapes; may be shorter (rows then name only the parts that have one).
    void SetShapeNames(const QStringList& names) { m_shapeNames = names; }
    void SetConfig(const OvraCollisionConfig& config) { m_config = config; }
    const OvraCollisionConfig& GetConfig() const { return m_config; }

    bool CanExecute() override;
    // Runs the check (a second, strict run when the first had kernel failures and the strict
    // flag was off) and rebuilds the result map; ends with status 0.
    void Execute() override;
    bool Undo() override { return false; }
    bool Redo() override { return false; }

    // "ok", "collisionCount", "hasCollision", the engine's figures and "results" (one map
    // per colliding pair); empty before the first run.
    QVariantMap GetResult() const { return m_result; }

protected:
    // One engine run over the command's shapes; tests stand in for the engine here.
    virtual std::vector<OvraCollisionResult> RunEngine(const OvraCollisionConfig& config,
                                                       OvraCollisionMetrics* metrics);

private:
    std::vector<TopoDS_Shape> m_shapes;
    QStringList m_shapeNames;
    OvraCollisionConfig m_config;
    QVariantMap m_result;
};
