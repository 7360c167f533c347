// The scripting object's registry: which class each name builds (with its kind, mode or
// flag), the exact lookup, the editing factories apart, independent instances and the empty
// state of a fresh object.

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
#include "RevolveCommand.h"
#include "ShellCommand.h"
#include "SewCommand.h"
#include "SliceSplitCommands.h"
#include "SurfaceEditCommands.h"
#include "SurfaceNetworkCommand.h"
#include "Sweep2Command.h"
#include "SweepCommand.h"
#include "TransformCommands.h"

#include "OvraGuiTestApplication.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeindex>
#include <typeinfo>

namespace test_command_registry_cpp {

namespace {

// One registered name, the exact dynamic type it must build, and an optional check on its first
// state.
struct FactoryRow
{
    const char* name;
    // Compared with typeid of the built object, so the name must build exactly this class; a
    // subclass fails the check.
    std::type_index type;
    // The kind, mode or flag the name stands for; empty when the class alone says it.
    std::function<bool(IUICommand&)> detail;
};

// Shorthand used by the tables for std::type_index(typeid(T)).
template <typename T>
std::type_index Type()
{
    return std::type_index(typeid(T));
}

// Casts without a check, so it is meant only for rows whose type is MeasureCommand. The table maps
// Volume to kind 0, Area to 1 and Length to 2.
bool MeasureKind(IUICommand& command, int kind)
{
    return static_cast<MeasureCommand&>(command).GetKind() == kind;
}

// Same unchecked cast for reference geometry. RefPlane maps to 0, RefAxis to 1 and RefPoint to 2.
bool ReferenceMode(IUICommand& command, int mode)
{
    return static_cast<ReferenceGeometryCommand&>(command).GetMode() == mode;
}

// A fresh B-spline command: no points, degree 3, open, no name of its own.
bool FreshBSpline(IUICommand& command)
{
    // The two names CreateBSplineCurve and BSpline share this check, so both must start with
    // identical inputs.
    const auto& curve = static_cast<CreateBSplineCurveCommand&>(command);
    return curve.GetPoints().empty() && curve.GetDegree() == 3 && !curve.IsPeriodic() && curve.GetName().empty();
}

// A fresh curve operation of the given kind with every other input at its start value.
bool FreshCurveOperation(IUICommand& command, int operation)
{
    // Apart from the operation number (OffsetCurve 0, ExtendCurve 1, TrimCurve 2), every input
    // must be at its start value: the trim range runs from 0 to 1 and IsAtEnd is true.
    const auto& op = static_cast<CurveOpCommand&>(command);
    return op.GetOperation() == operation && op.GetCurve().IsNull() && op.GetOffsetDistance() == 0.0 &&
           op.GetExtendDistance() == 0.0 && op.IsAtEnd() && op.GetTrimStart() == 0.0 && op.GetTrimEnd() == 1.0 &&
           op.GetResultName().empty();
}

template <typename Command>
bool Untargeted(IUICommand& command)
{
    // Requires both a null target shape and CanExecute false, so an attribute command built by
    // name cannot run until it is given a shape.
    return static_cast<Command&>(command).GetShape().IsNull() && !command.CanExecute();
}

const std::vector<FactoryRow>& Rows()
{
    // Built once on first use. The two export names share a class and differ only in
    // IsSelectionOnly, and several other names share a class and differ in kind or mode.
    static const std::vector<FactoryRow> rows = {
        {"ImportGeometry", Type<ImportGeometryCommand>(), {}},
        {"ExportGeometry", Type<ExportGeometryCommand>(),
         [](IUICommand& c) { return !static_cast<ExportGeometryCommand&>(c).IsSelectionOnly(); }},
        {"ExportGeometrySelection", Type<ExportGeometryCommand>(),
         [](IUICommand& c) { return static_cast<ExportGeometryCommand&>(c).IsSelectionOnly(); }},
        {"OpenProject", Type<OpenProjectCommand>(), {}},
        {"SaveProject", Type<SaveProjectCommand>(), {}},
        {"CloseProject", Type<CloseProjectCommand>(), {}},
        {"Undo", Type<UndoCommand>(), {}},
        {"Redo", Type<RedoCommand>(), {}},
        {"Box", Type<BoxCommand>(), {}},
        {"Cylinder", Type<CylinderCommand>(), {}},
        {"Sphere", Type<SphereCommand>(), {}},
        {"Torus", Type<TorusCommand>(), {}},
        {"Cone", Type<ConeCommand>(), {}},
        {"Line", Type<LineCommand>(), {}},
        {"Arc", Type<ArcCommand>(), {}},
        {"Circle", Type<CircleCommand>(), {}},
        {"Ellipse", Type<EllipseCommand>(), {}},
        {"Bezier", Type<BezierCommand>(), {}},
        {"Rectangle", Type<RectangleCommand>(), {}},
        {"Polygon", Type<PolygonCommand>(), {}},
        {"Polyhedron", Type<PolyhedronCommand>(), {}},
        {"Unite", Type<UniteCommand>(), {}},
        {"Subtract", Type<SubtractCommand>(), {}},
        {"Common", Type<CommonCommand>(), {}},
        {"Chop", Type<ChopCommand>(), {}},
        {"Extrude", Type<ExtrudeCommand>(), {}},
        {"Revolve", Type<RevolveCommand>(), {}},
        {"Offset", Type<OffsetCommand>(), {}},
        {"Fillet", Type<FilletCommand>(), {}},
        {"Chamfer", Type<ChamferCommand>(), {}},
        {"Rotate", Type<RotateObjectCommand>(), {}},
        {"Scale", Type<ScaleObjectCommand>(), {}},
        {"Slice", Type<SliceObjectCommand>(), {}},
        {"Sweep", Type<SweepCommand>(), {}},
        {"Sweep2", Type<Sweep2Command>(), {}},
        {"Sew", Type<SewCommand>(), {}},
        {"Loft", Type<LoftCommand>(), [](IUICommand& c) { return static_cast<LoftCommand&>(c).GetSections().empty(); }},
        {"AdvancedLoft", Type<AdvancedLoftCommand>(),
         [](IUICommand& c) { return static_cast<AdvancedLoftCommand&>(c).GetProfiles().empty(); }},
        {"ProjectCurveToSurface", Type<ProjectCurveToSurfaceCommand>(), {}},
        {"ExtendSurface", Type<ExtendSurfaceCommand>(), {}},
        {"TrimSurface", Type<TrimSurfaceCommand>(), {}},
        {"SurfaceNetwork", Type<SurfaceNetworkCommand>(),
         [](IUICommand& c) { return static_cast<SurfaceNetworkCommand&>(c).GetResultName().isEmpty(); }},
        {"CreateBSplineCurve", Type<CreateBSplineCurveCommand>(), FreshBSpline},
        {"BSpline", Type<CreateBSplineCurveCommand>(), FreshBSpline},
        {"Volume", Type<MeasureCommand>(), [](IUICommand& c) { return MeasureKind(c, 0); }},
        {"Area", Type<MeasureCommand>(), [](IUICommand& c) { return MeasureKind(c, 1); }},
        {"Length", Type<MeasureCommand>(), [](IUICommand& c) { return MeasureKind(c, 2); }},
        {"GlobalCollisionCheck", Type<CollisionCheckCommand>(),
         [](IUICommand& c) { return static_cast<CollisionCheckCommand&>(c).GetResult().isEmpty(); }},
        {"OffsetCurve", Type<CurveOpCommand>(), [](IUICommand& c) { return FreshCurveOperation(c, 0); }},
        {"ExtendCurve", Type<CurveOpCommand>(), [](IUICommand& c) { return FreshCurveOperation(c, 1); }},
        {"TrimCurve", Type<CurveOpCommand>(), [](IUICommand& c) { return FreshCurveOperation(c, 2); }},
        {"BlendSurface", Type<BlendSurfaceCommand>(),
         [](IUICommand& c) {
             // A fresh blend starts with both edges and both support faces null.
             auto& blend = static_cast<BlendSurfaceCommand&>(c);
             return blend.GetEdge1().IsNull() && blend.GetEdge2().IsNull() && blend.GetSupportFace1().IsNull() &&
                    blend.GetSupportFace2().IsNull();
         }},
        {"Shell", Type<ShellCommand>(), {}},
        {"Split", Type<SplitObjectCommand>(), {}},
        {"Draft", Type<DraftCommand>(), {}},
        {"RefPlane", Type<ReferenceGeometryCommand>(), [](IUICommand& c) { return ReferenceMode(c, 0); }},
        {"RefAxis", Type<ReferenceGeometryCommand>(), [](IUICommand& c) { return ReferenceMode(c, 1); }},
        {"RefPoint", Type<ReferenceGeometryCommand>(), [](IUICommand& c) { return ReferenceMode(c, 2); }},
        {"Move", Type<MoveObjectCommand>(), {}},
        {"Copy", Type<CopyObjectCommand>(), {}},
        {"Array", Type<ArrayObjectCommand>(), {}},
        {"CircularArray", Type<CircularArrayObjectCommand>(), {}},
        {"CurveDrivenArray", Type<CurveDrivenArrayCommand>(), {}},
        {"FillPattern", Type<FillPatternCommand>(), {}},
        {"Mirror", Type<MirrorCommand>(), {}},
        {"Delete", Type<DeleteCommand>(),
         [](IUICommand& c) { return static_cast<DeleteCommand&>(c).GetTargetLabels().empty(); }},
        {"Visibility", Type<ShapeVisibilityCommand>(),
         [](IUICommand& c) {
             // Visibility starts with no target and a new value of true.
             return Untargeted<ShapeVisibilityCommand>(c) && static_cast<ShapeVisibilityCommand&>(c).GetNewValue();
         }},
        {"Transparency", Type<ShapeTransparencyCommand>(),
         [](IUICommand& c) {
             // Transparency starts with no target and a new value of 0.0.
             return Untargeted<ShapeTransparencyCommand>(c) &&
                    static_cast<ShapeTransparencyCommand&>(c).GetNewValue() == 0.0;
         }},
        {"Color", Type<ShapeColorCommand>(),
         [](IUICommand& c) {
             // Color starts with no target and a new value that is not valid.
             return Untargeted<ShapeColorCommand>(c) && !static_cast<ShapeColorCommand&>(c).GetNewValue().isValid();
         }},
        {"Material", Type<ShapeMaterialCommand>(),
         [](IUICommand& c) {
             // Material starts with no target and an empty new value.
             return Untargeted<ShapeMaterialCommand>(c) && static_cast<ShapeMaterialCommand&>(c).GetNewValue().isEmpty();
         }},
        {"EnableShape", Type<ShapeEnabledCommand>(),
         [](IUICommand& c) {
             // EnableShape starts with no target and a new value of true.
             return Untargeted<ShapeEnabledCommand>(c) && static_cast<ShapeEnabledCommand&>(c).GetNewValue();
         }},
        {"MakeGroup", Type<MakeGroupCommand>(), {}},
        {"NewProject", Type<NewProjectCommand>(), {}},
        {"NewProjectCommand", Type<NewProjectCommand>(), {}},
    };
    // The same static vector is returned on every call, so Rows().size() always counts this table.
    return rows;
}

const std::vector<std::pair<const char*, std::type_index>>& EditRows()
{
    // The editing names sit in a separate table because they are built by createEditCommand with a
    // shape, not by createCommand.
    static const std::vector<std::pair<const char*, std::type_index>> rows = {
        {"BoxEdit", Type<BoxEditCommand>()},       {"CylinderEdit", Type<CylinderEditCommand>()},
        {"SphereEdit", Type<SphereEditCommand>()}, {"TorusEdit", Type<TorusEditCommand>()},
        {"ConeEdit", Type<ConeEditCommand>()},
    };
    return rows;
}

} // namespace

TEST(CommandRegistry, EveryNameBuildsItsClassInTheCommandsFirstState)
{
    ovra_test::GuiApplication();
    PythonCommandManager manager;
    for (const FactoryRow& row : Rows())
    {
        SCOPED_TRACE(row.name);
        // Each call builds a command from the name alone, and the assertion stops this loop on the
        // first name that builds nothing.
        std::unique_ptr<IUICommand> command = manager.createCommand(QString::fromLatin1(row.name));
        ASSERT_TRUE(command);
        EXPECT_EQ(std::type_index(typeid(*command)), row.type);
        // Every command built by name starts with status code 1, both flags set and a tree refresh
        // after execution.
        EXPECT_EQ(command->GetStatusCode(), 1);
        EXPECT_TRUE(command->GetFlagA());
        EXPECT_TRUE(command->GetFlagB());
        EXPECT_TRUE(command->IsRefreshTreeAfterExecute());
        // Rows whose class alone says what the name means carry no check and skip this step.
        if (row.detail)
            EXPECT_TRUE(row.detail(*command));
    }
}

TEST(CommandRegistry, TheMapsHoldExactlyTheTableNames)
{
    ovra_test::GuiApplication();
    PythonCommandManager manager;
    std::set<QString> expected;
    for (const FactoryRow& row : Rows())
        expected.insert(QString::fromLatin1(row.name));
    std::set<QString> registered;
    // Both sides are sets, so this compares the names only and ignores order. An extra or missing
    // registration shows up as a set difference.
    for (const auto& entry : manager.record().m_factories)
        registered.insert(entry.first);
    EXPECT_EQ(registered, expected);

    std::set<QString> expectedEdits;
    for (const auto& row : EditRows())
        expectedEdits.insert(QString::fromLatin1(row.first));
    std::set<QString> registeredEdits;
    for (const auto& entry : manager.record().m_shapeFactories)
        registeredEdits.insert(entry.first);
    EXPECT_EQ(registeredEdits, expectedEdits);

    // The whole table: 74 plain factories and 5 editing ones.
    EXPECT_EQ(Rows().size(), 74u);
    // 74 table rows plus 5 editing names make 79 entries across the two maps.
    EXPECT_EQ(manager.record().m_factories.size() + manager.record().m_shapeFactories.size(), 79u);
}

TEST(CommandRegistry, TwoNamesOfOneClassBuildDistinctObjects)
{
    ovra_test::GuiApplication();
    PythonCommandManager manager;
    // Two names for one class build two distinct objects of the same dynamic type, so no instance
    // is shared between names.
    for (const auto& pair : {std::make_pair("NewProject", "NewProjectCommand"), std::make_pair("Volume", "Area"),
                             std::make_pair("BSpline", "CreateBSplineCurve"), std::make_pair("OffsetCurve", "TrimCurve")})
    {
        auto first = manager.createCommand(QString::fromLatin1(pair.first));
        auto second = manager.createCommand(QString::fromLatin1(pair.second));
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(std::type_index(typeid(*first)), std::type_index(typeid(*second)));
    }
    // One name twice: two commands too.
    auto a = manager.createCommand(QStringLiteral("Box"));
    // Repeating a name also builds a new object each time.
    auto b = manager.createCommand(QStringLiteral("Box"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
}

TEST(CommandRegistry, LookupIsExactAndKeepsTheEditingNamesApart)
{
    ovra_test::GuiApplication();
    PythonCommandManager manager;
    // Lookup neither folds case nor trims blanks. An editing name or an unregistered name returns
    // nothing from createCommand.
    for (const char* name : {"box", "BOX", " Box", "Box ", "", "BoxEdit", "boxedit", "Distance", "SetView"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(manager.createCommand(QString::fromLatin1(name)));
    }
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    for (const auto& row : EditRows())
    {
        SCOPED_TRACE(row.first);
        // Each editing name, given a shape, builds exactly its edit class, with status 1 like the
        // plain commands.
        std::unique_ptr<IUICommand> command = manager.createEditCommand(QString::fromLatin1(row.first), box);
        ASSERT_TRUE(command);
        EXPECT_EQ(std::type_index(typeid(*command)), row.second);
        EXPECT_EQ(command->GetStatusCode(), 1);
    }
    // The edit lookup is exact as well: neither the plain name nor a different case builds an edit
    // command.
    EXPECT_FALSE(manager.createEditCommand(QStringLiteral("Box"), box));
    EXPECT_FALSE(manager.createEditCommand(QStringLiteral("boxEdit"), box));
}

TEST(CommandRegistry, AFreshObjectHasAnEmptyHistoryAndNoResults)
{
    ovra_test::GuiApplication();
    PythonCommandManager manager;
    // record() exposes the private state so a fresh object can be inspected directly.
    const PythonCommandManagerPrivate& record = manager.record();
    EXPECT_TRUE(record.m_history.empty());
    // An empty history goes with index -1, meaning no entry is current.
    EXPECT_EQ(record.m_historyIndex, -1);
    EXPECT_TRUE(record.m_lastCreatedShapeName.isEmpty());
    EXPECT_TRUE(record.m_lastMeasurement.isEmpty());
    EXPECT_TRUE(record.m_lastCollisionCheck.isEmpty());
    EXPECT_TRUE(record.m_lastShapeEquivalence.isEmpty());
    EXPECT_TRUE(record.m_lastStepReplayAcceptance.isEmpty());
    EXPECT_TRUE(record.m_lastStepReplayAcceptanceBatch.isEmpty());
    EXPECT_TRUE(record.m_lastErrorDetail.isEmpty());
}

TEST(CommandRegistry, InstancesKeepTheirOwnHistoriesAndDeleteThemWithThemselves)
{
    ovra_test::GuiApplication();
    // Kept on the heap so it can be deleted partway through. QPointer requires a QObject, so the
    // command it tracks is one.
    auto* first = new PythonCommandManager;
    PythonCommandManager second;
    QPointer<IUICommand> kept;
    {
        std::unique_ptr<IUICommand> command = first->createCommand(QStringLiteral("Box"));
        kept = command.get();
        // The history now owns the command, and index 0 points at it. The inner block ends the
        // unique_ptr without freeing the command.
        first->record().m_history.push_back(std::move(command));
        first->record().m_historyIndex = 0;
    }
    // Filling one object's history leaves the other's empty at -1, so histories are not shared.
    EXPECT_TRUE(second.record().m_history.empty());
    EXPECT_EQ(second.record().m_historyIndex, -1);
    ASSERT_FALSE(kept.isNull());
    delete first;
    // Deleting the manager destroyed the command in its history, and the QPointer reset to null.
    EXPECT_TRUE(kept.isNull());
}

TEST(CommandRegistry, AQtParentDeletesTheObject)
{
    ovra_test::GuiApplication();
    auto* parent = new QObject;
    // Through Qt parent-child ownership, deleting the parent deletes the manager and nulls the
    // pointer.
    QPointer<PythonCommandManager> manager = new PythonCommandManager(parent);
    delete parent;
    EXPECT_TRUE(manager.isNull());
}

} // namespace test_command_registry_cpp
