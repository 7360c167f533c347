// The named command factories of a scripting object, in registration order. A factory only
// builds the command (with the kind, mode or flag its name stands for); the caller fills the
// inputs, executes it and keeps or drops it.

#include "PythonCommandManager.h"

#include "PythonCommandManagerPrivate.h"

#include "AttributeCommands.h"
#include "BooleanCommands.h"
#include "BlendSurfaceCommand.h"
#include "BooleanFeatureCommands.h"
#include "ChamferCommand.h"
#include "CollisionCheckCommand.h"
#include "CurveCommands.h"
#include "CurveCreateCommands.h"
#include "DeleteCommand.h"
#include "DraftCommand.h"
#include "ExportGeometryCommand.h"
#include "ExtrudeOffsetCommands.h"
#include "FilletCommand.h"
#include "GroupCommand.h"
#include "ImportGeometryCommand.h"
#include "LoftCommands.h"
#include "MeasureCommand.h"
#include "OvraCommandManager.h"
#include "PatternCommands.h"
#include "PolyhedronCommand.h"
#include "PrimitiveCreateCommands.h"
#include "PrimitiveEditCommands.h"
#include "ProjectCommands.h"
#include "ReferenceGeometryCommand.h"
#include "ScriptingCatalogue.h"
#include "RevolveCommand.h"
#include "ShellCommand.h"
#include "SewCommand.h"
#include "SliceSplitCommands.h"
#include "SurfaceEditCommands.h"
#include "SurfaceNetworkCommand.h"
#include "Sweep2Command.h"
#include "SweepCommand.h"
#include "TransformCommands.h"

#include <QColor>

#include <cstdint>
#include <utility>

namespace {

using Factory = PythonCommandManagerPrivate::Factory;
using ShapeFactory = PythonCommandManagerPrivate::ShapeFactory;

// The returned lambda captures nothing; on every call it default-constructs a fresh Command and
// converts it to the IUICommand base pointer that the maps store.
template <typename Command>
Factory Plain()
{
    return [] { return std::unique_ptr<IUICommand>(std::make_unique<Command>()); };
}

// The shape is taken by value and handed to the edit command's constructor, so each call builds a
// command for the shape passed at that call.
template <typename Command>
ShapeFactory Editing()
{
    return [](TopoDS_Shape shape) { return std::unique_ptr<IUICommand>(std::make_unique<Command>(shape)); };
}

// The kind is captured by value; Volume, Area and Length register kinds 0, 1 and 2, so all three
// names share MeasureCommand and differ only in this number.
Factory Measure(std::int32_t kind)
{
    return [kind] { return std::unique_ptr<IUICommand>(std::make_unique<MeasureCommand>(kind)); };
}

Factory CurveOperation(std::int32_t operation)
{
    return [operation] {
        auto command = std::make_unique<CurveOpCommand>();
        // The operation is set before the command leaves the factory, so a caller receives an
        // Offset, Extend or Trim command already chosen; Reference below follows the same pattern
        // with SetMode.
        command->SetOperation(operation);
        return std::unique_ptr<IUICommand>(std::move(command));
    };
}

Factory Reference(std::int32_t mode)
{
    return [mode] {
        auto command = std::make_unique<ReferenceGeometryCommand>();
        command->SetMode(mode);
        return std::unique_ptr<IUICommand>(std::move(command));
    };
}

// The appearance commands start with no target; the dispatcher retargets them.
template <typename Command, typename Value>
Factory Appearance(Value value)
{
    // The value is copied into the lambda and passed on each call, together with an empty
    // TopoDS_Shape.
    return [value] { return std::unique_ptr<IUICommand>(std::make_unique<Command>(TopoDS_Shape(), value)); };
}

} // namespace

// Order does not affect lookups, since each name keys its own entry; plain names go to the factory
// map, the five Edit names go to the shape-factory map, and the help texts are added last.
void PythonCommandManager::registerCommands()
{
    auto& factories = m_d->m_factories;
    auto& shapeFactories = m_d->m_shapeFactories;
    // Names are converted from Latin-1 and stored with operator[], so registering a name twice
    // would keep only the later factory; no name below repeats.
    const auto add = [&factories](const char* name, Factory factory) {
        factories[QString::fromLatin1(name)] = std::move(factory);
    };
    const auto addEdit = [&shapeFactories](const char* name, ShapeFactory factory) {
        shapeFactories[QString::fromLatin1(name)] = std::move(factory);
    };

    add("ImportGeometry", Plain<ImportGeometryCommand>());
    // Export cannot use Plain because the command needs a constructor flag: false here, true for
    // ExportGeometrySelection.
    add("ExportGeometry", [] { return std::unique_ptr<IUICommand>(std::make_unique<ExportGeometryCommand>(false)); });
    add("ExportGeometrySelection",
        [] { return std::unique_ptr<IUICommand>(std::make_unique<ExportGeometryCommand>(true)); });
    add("OpenProject", Plain<OpenProjectCommand>());
    add("SaveProject", Plain<SaveProjectCommand>());
    add("CloseProject", Plain<CloseProjectCommand>());
    // These are factories for UndoCommand and RedoCommand, distinct from the object's own undo()
    // and redo() slots.
    add("Undo", Plain<UndoCommand>());
    add("Redo", Plain<RedoCommand>());

    add("Box", Plain<BoxCommand>());
    // Each Edit name lands in the shape-factory map, so it is reachable only through
    // createEditCommand and always needs a shape.
    addEdit("BoxEdit", Editing<BoxEditCommand>());
    add("Cylinder", Plain<CylinderCommand>());
    addEdit("CylinderEdit", Editing<CylinderEditCommand>());
    add("Sphere", Plain<SphereCommand>());
    addEdit("SphereEdit", Editing<SphereEditCommand>());
    add("Torus", Plain<TorusCommand>());
    addEdit("TorusEdit", Editing<TorusEditCommand>());
    add("Cone", Plain<ConeCommand>());
    addEdit("ConeEdit", Editing<ConeEditCommand>());

    add("Line", Plain<LineCommand>());
    add("Arc", Plain<ArcCommand>());
    add("Circle", Plain<CircleCommand>());
    add("Ellipse", Plain<EllipseCommand>());
    add("Bezier", Plain<BezierCommand>());
    add("Rectangle", Plain<RectangleCommand>());
    add("Polygon", Plain<PolygonCommand>());
    add("Polyhedron", Plain<PolyhedronCommand>());

    add("Unite", Plain<UniteCommand>());
    add("Subtract", Plain<SubtractCommand>());
    add("Common", Plain<CommonCommand>());
    add("Chop", Plain<ChopCommand>());
    add("Extrude", Plain<ExtrudeCommand>());
    add("Revolve", Plain<RevolveCommand>());
    add("Offset", Plain<OffsetCommand>());
    add("Fillet", Plain<FilletCommand>());
    add("Chamfer", Plain<ChamferCommand>());
    add("Rotate", Plain<RotateObjectCommand>());
    add("Scale", Plain<ScaleObjectCommand>());
    add("Slice", Plain<SliceObjectCommand>());
    add("Sweep", Plain<SweepCommand>());
    add("Sweep2", Plain<Sweep2Command>());
    add("Sew", Plain<SewCommand>());
    add("Loft", Plain<LoftCommand>());
    add("AdvancedLoft", Plain<AdvancedLoftCommand>());
    add("ProjectCurveToSurface", Plain<ProjectCurveToSurfaceCommand>());
    add("ExtendSurface", Plain<ExtendSurfaceCommand>());
    add("TrimSurface", Plain<TrimSurfaceCommand>());
    add("SurfaceNetwork", Plain<SurfaceNetworkCommand>());
    add("CreateBSplineCurve", Plain<CreateBSplineCurveCommand>());
    // Two names for one command type; each lookup still builds its own command.
    add("BSpline", Plain<CreateBSplineCurveCommand>());

    add("Volume", Measure(0));
    add("Area", Measure(1));
    add("Length", Measure(2));
    add("GlobalCollisionCheck", Plain<CollisionCheckCommand>());
    add("OffsetCurve", CurveOperation(CurveOpCommand::Offset));
    add("ExtendCurve", CurveOperation(CurveOpCommand::Extend));
    add("TrimCurve", CurveOperation(CurveOpCommand::Trim));
    add("BlendSurface", Plain<BlendSurfaceCommand>());

    add("Shell", Plain<ShellCommand>());
    add("Split", Plain<SplitObjectCommand>());
    add("Draft", Plain<DraftCommand>());
    add("RefPlane", Reference(ReferenceGeometryCommand::Plane));
    add("RefAxis", Reference(ReferenceGeometryCommand::Axis));
    add("RefPoint", Reference(ReferenceGeometryCommand::Point));
    add("Move", Plain<MoveObjectCommand>());
    add("Copy", Plain<CopyObjectCommand>());
    add("Array", Plain<ArrayObjectCommand>());
    add("CircularArray", Plain<CircularArrayObjectCommand>());
    add("CurveDrivenArray", Plain<CurveDrivenArrayCommand>());
    add("FillPattern", Plain<FillPatternCommand>());
    add("Mirror", Plain<MirrorCommand>());
    add("Delete", Plain<DeleteCommand>());

    // Each appearance factory starts its command with a fixed initial value of the type the
    // command takes: true, 0.0, a default-constructed QColor, an empty QString and true.
    add("Visibility", Appearance<ShapeVisibilityCommand>(true));
    add("Transparency", Appearance<ShapeTransparencyCommand>(0.0));
    add("Color", Appearance<ShapeColorCommand>(QColor()));
    add("Material", Appearance<ShapeMaterialCommand>(QString()));
    add("EnableShape", Appearance<ShapeEnabledCommand>(true));
    add("MakeGroup", Plain<MakeGroupCommand>());
    add("NewProject", Plain<NewProjectCommand>());
    // NewProjectCommand is a second name for NewProject.
    add("NewProjectCommand", Plain<NewProjectCommand>());

    // The help texts of the catalogue, also of the names the dispatcher answers itself.
    ScriptingCatalogue::AddHelpTexts(m_d->m_helpTexts);
}
