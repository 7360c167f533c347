// The twelve creation commands: their checks, what they create, the three manners of undo and
// redo, the texts without a document, what escapes a creator, and the box, cylinder and arc
// matrix of undos and redos with its refusal at a small undo limit.

#include "CommandTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "CoreDocument.h"
#include "CurveCreateCommands.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "PrimitiveCreateCommands.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_DomainError.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <QCoreApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace test_create_commands_cpp {

using namespace command_test;

namespace {

// Shorthand for the command manager singleton whose undo and redo stacks the tests drive and
// inspect.
OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

// Volume of a solid from its global mass properties. With the default unit density Mass() is the
// enclosed volume, so a 10 x 5 x 3 box gives 150.
double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Looks a result label up in the label manager. The tests read a null shape as the label's shape
// being absent, as after an undo, and a non-null one as present.
TopoDS_Shape ShapeAt(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
}

// One row of the parameter table: a text naming the case in failure output, a factory for a fresh
// command, and whether CanExecute must accept it.
struct CheckCase
{
    const char* what;
    std::function<IUICommand*()> make;
    bool accepted;
};

// Builds a factory that creates a command of type C and lets the row's lambda set only the fields
// it cares about, leaving the rest at the command's defaults. The caller owns the returned
// pointer.
template <class C>
std::function<IUICommand*()> Make(std::function<void(C&)> fill)
{
    return [fill] {
        auto* command = new C();
        fill(*command);
        return command;
    };
}

// Box command from a six-value array whose last three entries are l, w and h. The volume case
// bears this out: 10, 5, 3 gives 150.
IUICommand* BoxOf(double l, double w, double h)
{
    auto* c = new BoxCommand();
    const double v[6] = {0, 0, 0, l, w, h};
    c->SetParameters(v);
    return c;
}

} // namespace

// Each row is checked on the command alone, without the manager. CanExecute must give the row's
// answer, and the status it leaves must be 1 on acceptance and 2 on refusal.
TEST(CreateCommands, ParameterChecks)
{
    StartWithDocument();
    // The rows pin down edges. Near-zero sizes are refused (a 1e-8 box length, a 5e-8 line).
    // Negative box length and cylinder radius pass, as magnitudes. Negative circle radius and
    // rectangle width are refused. Default arc, circle, polygon and rectangle are valid, while a
    // default line is a single point and is refused.
    const CheckCase cases[] = {
        {"box", [] { return BoxOf(1, 2, 3); }, true},
        {"box length 1e-8", [] { return BoxOf(1e-8, 2, 3); }, false},
        {"box length -2 (magnitude)", [] { return BoxOf(-2.0, 2, 3); }, true},
        {"box height 0", [] { return BoxOf(1, 2, 0); }, false},
        {"cylinder", Make<CylinderCommand>([](CylinderCommand& c) { c.m_radius = 1; c.m_height = 2; }), true},
        {"cylinder angle 0", Make<CylinderCommand>([](CylinderCommand& c) { c.m_radius = 1; c.m_height = 2; c.m_angle = 0; }), false},
        {"cylinder radius -1", Make<CylinderCommand>([](CylinderCommand& c) { c.m_radius = -1; c.m_height = 2; }), true},
        {"cone pointed", Make<ConeCommand>([](ConeCommand& c) { c.m_bottomRadius = 2; c.m_height = 3; }), true},
        {"cone without height", Make<ConeCommand>([](ConeCommand& c) { c.m_bottomRadius = 2; }), false},
        {"cone without bottom", Make<ConeCommand>([](ConeCommand& c) { c.m_topRadius = 2; c.m_height = 3; }), false},
        {"sphere", Make<SphereCommand>([](SphereCommand& c) { c.m_radius = 1; }), true},
        {"sphere radius 0", Make<SphereCommand>([](SphereCommand&) {}), false},
        {"torus", Make<TorusCommand>([](TorusCommand& c) { c.m_majorRadius = 5; c.m_minorRadius = 1; }), true},
        {"torus minor above major", Make<TorusCommand>([](TorusCommand& c) { c.m_majorRadius = 1; c.m_minorRadius = 2; }), false},
        {"torus angle1 positive", Make<TorusCommand>([](TorusCommand& c) { c.m_majorRadius = 5; c.m_minorRadius = 1; c.m_angle1 = 10; }), false},
        {"arc default", Make<ArcCommand>([](ArcCommand&) {}), true},
        {"arc collinear", Make<ArcCommand>([](ArcCommand& c) { c.m_thirdPoint = gp_Pnt(20, 0, 0); }), false},
        {"arc first equals third", Make<ArcCommand>([](ArcCommand& c) { c.m_thirdPoint = c.m_firstPoint; }), false},
        {"bezier one point", Make<BezierCommand>([](BezierCommand& c) { c.m_controlPoints = {gp_Pnt(0, 0, 0)}; }), false},
        {"bezier two points", Make<BezierCommand>([](BezierCommand& c) { c.m_controlPoints = {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)}; }), true},
        {"circle default", Make<CircleCommand>([](CircleCommand&) {}), true},
        {"circle radius -5 (signed)", Make<CircleCommand>([](CircleCommand& c) { c.m_radius = -5; }), false},
        {"ellipse equal radii", Make<EllipseCommand>([](EllipseCommand& c) { c.m_minorRadius = 10; }), true},
        {"ellipse minor above major", Make<EllipseCommand>([](EllipseCommand& c) { c.m_minorRadius = 11; }), false},
        {"line default (a point)", Make<LineCommand>([](LineCommand&) {}), false},
        {"line shorter than 1e-7", Make<LineCommand>([](LineCommand& c) { c.m_endPoint = gp_Pnt(5e-8, 0, 0); }), false},
        {"line", Make<LineCommand>([](LineCommand& c) { c.m_endPoint = gp_Pnt(1, 0, 0); }), true},
        {"polygon default", Make<PolygonCommand>([](PolygonCommand&) {}), true},
        {"polygon with 2 edges", Make<PolygonCommand>([](PolygonCommand& c) { c.m_edgeCount = 2; }), false},
        {"polygon vertex at centre", Make<PolygonCommand>([](PolygonCommand& c) { c.m_secondPoint = c.m_center; }), false},
        {"rectangle default", Make<RectangleCommand>([](RectangleCommand&) {}), true},
        {"rectangle width -1", Make<RectangleCommand>([](RectangleCommand& c) { c.m_width = -1; }), false},
    };
    for (const CheckCase& c : cases) {
        // The command never reaches the manager, so it is owned here and freed at the end of each
        // iteration.
        std::unique_ptr<IUICommand> command(c.make());
        // Starts from the status ResetStatus sets, so the code read below comes from this
        // CanExecute call only.
        command->ResetStatus();
        EXPECT_EQ(command->CanExecute(), c.accepted) << c.what;
        EXPECT_EQ(command->GetStatusCode(), c.accepted ? 1 : 2) << c.what;
    }
    // Through the manager a refusal is 3 and creates nothing.
    const int shapes = ShapeCount();
    EXPECT_EQ(RunUICommand(BoxOf(1e-8, 1, 1)), 3);
    EXPECT_EQ(ShapeCount(), shapes);
}

TEST(CreateCommands, EachCommandCreatesItsShapeAndAPlainRecord)
{
    StartWithDocument();
    // Expected outcome per command: the top-level shape type of the result and, for solids only,
    // the volume, compared to a relative tolerance of 1e-3.
    struct CreateCase
    {
        const char* what;
        std::function<ShapeCreateCommand*()> make;
        TopAbs_ShapeEnum kind;
        double volume; // < 0: not a solid
    };
    const CreateCase cases[] = {
        {"box", [] { return static_cast<ShapeCreateCommand*>(BoxOf(10, 5, 3)); }, TopAbs_SOLID, 150.0},
        {"cylinder", [] {
             auto* c = new CylinderCommand();
             // Radius 1, height 2, full 360 degrees, so the expected volume is pi * 1^2 * 2 = 2
             // pi.
             const double v[6] = {0, 0, 0, 1, 2, 360};
             c->SetParameters(v);
             return c;
         }, TopAbs_SOLID, M_PI * 2.0},
        {"quarter cylinder", [] {
             auto* c = new CylinderCommand();
             // The same cylinder swept through 90 degrees holds a quarter of 2 pi.
             const double v[6] = {0, 0, 0, 1, 2, 90};
             c->SetParameters(v);
             return c;
         }, TopAbs_SOLID, M_PI * 2.0 / 4.0},
        {"pointed cone", [] {
             auto* c = new ConeCommand();
             // Bottom radius 5, top 0, height 10: a pointed cone of pi * 25 * 10 / 3.
             const double v[6] = {0, 0, 0, 5, 0, 10};
             c->SetParameters(v);
             return c;
         }, TopAbs_SOLID, M_PI * 25.0 * 10.0 / 3.0},
        {"half cone", [] {
             auto* c = new ConeCommand();
             const double v[6] = {0, 0, 0, 5, 0, 10};
             c->SetParameters(v);
             // A 180-degree sweep halves the pointed cone's volume to pi * 25 * 10 / 6.
             c->SetAngle(180);
             return c;
         }, TopAbs_SOLID, M_PI * 25.0 * 10.0 / 6.0},
        {"sphere", [] {
             auto* c = new SphereCommand();
             // Radius 2 gives 4/3 * pi * 8 wherever the centre lies. Here the centre is off the
             // origin.
             const double v[4] = {1, 1, 1, 2};
             c->SetParameters(v);
             return c;
         }, TopAbs_SOLID, 4.0 / 3.0 * M_PI * 8.0},
        {"lower half sphere", [] {
             auto* c = new SphereCommand();
             const double v[4] = {0, 0, 0, 2};
             c->SetParameters(v);
             // Angles -90 to 0 with a full 360 sweep keep the lower hemisphere, half of 4/3 * pi *
             // 8.
             c->SetAngles(-90, 0, 360);
             return c;
         }, TopAbs_SOLID, 2.0 / 3.0 * M_PI * 8.0},
        {"torus", [] {
             auto* c = new TorusCommand();
             // Major radius 5 and minor 1 over full angles give 2 * pi^2 * R * r^2 = 2 * pi^2 * 5.
             const double v[8] = {5, 1, 0, 0, 0, -180, 180, 360};
             c->SetParameters(v);
             return c;
         }, TopAbs_SOLID, 2.0 * M_PI * M_PI * 5.0},
        {"arc", [] { return new ArcCommand(); }, TopAbs_EDGE, -1},
        {"bezier", [] {
             auto* c = new BezierCommand();
             c->m_controlPoints = {gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0)};
             return c;
         }, TopAbs_EDGE, -1},
        {"circle", [] { return new CircleCommand(); }, TopAbs_EDGE, -1},
        {"ellipse", [] { return new EllipseCommand(); }, TopAbs_EDGE, -1},
        {"line", [] {
             auto* c = new LineCommand();
             c->m_endPoint = gp_Pnt(3, 4, 0);
             return c;
         }, TopAbs_EDGE, -1},
        {"polygon", [] { return new PolygonCommand(); }, TopAbs_WIRE, -1},
        {"rectangle", [] { return new RectangleCommand(); }, TopAbs_WIRE, -1},
    };
    for (const CreateCase& c : cases) {
        // Not deleted here. After a successful run the same pointer must sit on top of the
        // manager's undo stack, which shows the command was recorded.
        ShapeCreateCommand* command = c.make();
        ASSERT_EQ(RunUICommand(command), 0) << c.what;
        ASSERT_EQ(Manager()->GetUndoStack().back(), command) << c.what;
        const TDF_Label label = command->GetResultLabel();
        const TopoDS_Shape shape = ShapeAt(label);
        ASSERT_FALSE(shape.IsNull()) << c.what;
        EXPECT_EQ(shape.ShapeType(), c.kind) << c.what;
        // Only solids carry a positive expected volume. Edges and wires hold -1 and skip this
        // check.
        if (c.volume > 0)
            EXPECT_NEAR(Volume(shape), c.volume, c.volume * 1e-3) << c.what;
        // Each creation must also leave a feature-history record under the result label. Its type
        // word follows the shape kind, and its name matches the one the label manager holds.
        const FeatureHistoryItem* item = FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(item->type, c.kind == TopAbs_SOLID ? "Solid" : c.kind == TopAbs_EDGE ? "Edge" : "Wire") << c.what;
        EXPECT_EQ(item->name, ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label)) << c.what;
    }
}

TEST(CreateCommands, NoDocumentGivesStatusThreeAndTheCurveText)
{
    StartWithDocument();
    // Clears the active document after setup, so every command below runs without one.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    const char* noDoc = "No active document. Please create or open a project first.";
    auto line = [] {
        auto* c = new LineCommand();
        c->m_endPoint = gp_Pnt(1, 0, 0);
        return static_cast<IUICommand*>(c);
    };
    auto bezier = [] {
        auto* c = new BezierCommand();
        c->m_controlPoints = {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)};
        return static_cast<IUICommand*>(c);
    };
    // reports marks the commands expected to post exactly one level-2 message with the no-document
    // text. Box and torus must return 3 without any message.
    const struct
    {
        const char* what;
        std::function<IUICommand*()> make;
        bool reports;
    } cases[] = {
        {"box", [] { return BoxOf(1, 1, 1); }, false},
        {"torus", [] {
             auto* c = new TorusCommand();
             c->m_majorRadius = 5;
             c->m_minorRadius = 1;
             return static_cast<IUICommand*>(c);
         }, false},
        {"arc", [] { return static_cast<IUICommand*>(new ArcCommand()); }, true},
        {"bezier", bezier, true},
        {"circle", [] { return static_cast<IUICommand*>(new CircleCommand()); }, true},
        {"ellipse", [] { return static_cast<IUICommand*>(new EllipseCommand()); }, true},
        {"line", line, true},
        {"polygon", [] { return static_cast<IUICommand*>(new PolygonCommand()); }, true},
        {"rectangle", [] { return static_cast<IUICommand*>(new RectangleCommand()); }, true},
    };
    for (const auto& c : cases) {
        MessageCapture capture;
        EXPECT_EQ(RunUICommand(c.make()), 3) << c.what;
        if (c.reports) {
            ASSERT_EQ(capture.Messages().size(), 1u) << c.what;
            EXPECT_EQ(capture.Messages()[0].second.toStdString(), noDoc) << c.what;
            EXPECT_EQ(capture.Messages()[0].first, 2) << c.what;
        } else {
            EXPECT_TRUE(capture.Messages().empty()) << c.what;
        }
    }
    // No refused command may reach the undo stack.
    EXPECT_TRUE(Manager()->GetUndoStack().empty());
}

TEST(CreateCommands, TorusExecuteValidatesAgainWithTheReason)
{
    StartWithDocument();
    // Turns message dumping on through the environment for the capture below.
    qputenv("OVRA_DUMP_MESSAGE", "1");
    TorusCommand torus;
    torus.m_majorRadius = 1;
    torus.m_minorRadius = 2;
    MessageCapture capture;
    // Execute is called directly, without CanExecute. Execute's own check must catch major 1 below
    // minor 2, leaving status 2, the reason text and no result label.
    torus.Execute();
    EXPECT_EQ(torus.GetStatusCode(), 2);
    EXPECT_TRUE(capture.Contains(QStringLiteral("Torus major radius must be greater than minor radius.")));
    EXPECT_TRUE(torus.GetResultLabel().IsNull());
}

namespace {

// Reaches the shared creation frame with a creator that fails as told.
class FailingCreate : public ShapeCreateCommand
{
public:
    // Passes three texts, for kernel, standard and unknown exceptions in that order, with the
    // plain manner and no hooks. The test below expects each text for its matching kind of throw.
    explicit FailingCreate(std::function<TDF_Label()> creator)
        : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Box OCC exception."),
                              QT_TRANSLATE_NOOP("ShapeCreateCommand", "Box std exception."),
                              QT_TRANSLATE_NOOP("ShapeCreateCommand", "Box unknown exception.")},
                             Manner::Plain, nullptr, nullptr)
        , m_creator(std::move(creator))
    {
    }
    // Always accepts, so the manager reaches Execute and the creator runs.
    bool CanExecute() override { return true; }
    void Execute() override { RunCreator(true, m_creator); }

private:
    // Creator supplied per case; it may throw, or return a null label.
    std::function<TDF_Label()> m_creator;
};

} // namespace

TEST(CreateCommands, WhatEscapesACreatorAbortsAndIsReported)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    // Each row says what the creator throws after building a box, and the messages expected in
    // order. A kernel or std exception gives its own text, then the matching constructor text. A
    // non-exception throw gives only the unknown text. A creator that just returns a null label
    // gives no message.
    const struct
    {
        const char* what;
        std::function<void()> raise;
        std::vector<std::string> texts;
    } cases[] = {
        {"kernel", [] { throw Standard_DomainError("degenerate 100%"); }, {"degenerate 100%", "Box OCC exception."}},
        {"std", [] { throw std::range_error("out of range"); }, {"out of range", "Box std exception."}},
        {"other", [] { throw 3; }, {"Box unknown exception."}},
        {"null label", [] {}, {}},
    };
    for (const auto& c : cases) {
        // Taken per row, so each row is measured against what the previous one left behind.
        const int shapes = ShapeCount();
        const int undos = doc->GetAvailableUndos();
        auto* command = new FailingCreate([&c] {
            // A real box is built inside the frame before the throw. The checks below show that
            // this work is rolled back.
            BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
            c.raise();
            return TDF_Label();
        });
        MessageCapture capture;
        // Every row, the silent null label included, must end with manager status 1, no new shape,
        // no new undo step and no transaction left open.
        EXPECT_EQ(RunUICommand(command), 1) << c.what;
        EXPECT_EQ(ShapeCount(), shapes) << c.what;
        EXPECT_EQ(doc->GetAvailableUndos(), undos) << c.what;
        EXPECT_FALSE(doc->HasOpenCommand()) << c.what;
        // On a count mismatch the whole captured text is printed to help read the failure.
        ASSERT_EQ(capture.Messages().size(), c.texts.size()) << c.what << ": " << capture.Text().toStdString();
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(capture.Messages()[i].second.toStdString(), c.texts[i]) << c.what;
            EXPECT_EQ(capture.Messages()[i].first, 2) << c.what;
        }
    }
}

TEST(CreateCommands, UndoAndRedoMannersAndTraces)
{
    StartWithDocument();
    qputenv("OVRA_DUMP_MESSAGE", "1");
    CoreDocument* entities = CoreDocument::GetInstance();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // redisplays also sets the expectation after undo: box and cylinder must leave a viewer
    // refresh pending, while the others must not.
    const struct
    {
        const char* what;
        std::function<ShapeCreateCommand*()> make;
        const char* undoTrace; // null: none
        const char* redoTrace;
        bool redisplays; // the redo shows the result again (a new entity)
    } cases[] = {
        {"box", [] { return static_cast<ShapeCreateCommand*>(BoxOf(1, 1, 1)); }, "BoxCommand::Undo()",
         "BoxCommand::Redo()", false},
        {"cylinder", [] {
             auto* c = new CylinderCommand();
             c->m_radius = 1;
             c->m_height = 1;
             return c;
         }, "CylinderCommand::Undo()", "CylinderCommand::Redo()", false},
        {"cone", [] {
             auto* c = new ConeCommand();
             c->m_bottomRadius = 1;
             c->m_height = 1;
             return c;
         }, "ConeCommand::Undo()", "ConeCommand::Redo()", true},
        {"sphere", [] {
             auto* c = new SphereCommand();
             c->m_radius = 1;
             return c;
         }, "SphereCommand::Undo()", "SphereCommand::Redo()", true},
        {"torus", [] {
             auto* c = new TorusCommand();
             c->m_majorRadius = 3;
             c->m_minorRadius = 1;
             return c;
         }, "TorusCommand::Undo()", "TorusCommand::Redo()", true},
        {"circle", [] { return new CircleCommand(); }, nullptr, nullptr, true},
        {"rectangle", [] { return new RectangleCommand(); }, nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        ShapeCreateCommand* command = c.make();
        ASSERT_EQ(RunUICommand(command), 0) << c.what;
        const TDF_Label label = command->GetResultLabel();
        // Drains queued events before each step, so a refresh left from the previous step cannot
        // mask the one being checked.
        QCoreApplication::processEvents();

        MessageCapture undoCapture;
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success) << c.what;
        EXPECT_TRUE(ShapeAt(label).IsNull()) << c.what;
        // The generic ::Undo() search makes circle and rectangle prove they print no undo trace at
        // all, not merely none of their own.
        EXPECT_EQ(undoCapture.Contains(QStringLiteral("::Undo()")), c.undoTrace != nullptr) << c.what;
        if (c.undoTrace)
            EXPECT_TRUE(undoCapture.Contains(QString::fromUtf8(c.undoTrace))) << c.what;
        // The plain manner refreshes through the coalesced path; the hooked ones at once.
        EXPECT_EQ(gui->IsViewerRefreshPending(), !c.redisplays) << c.what;
        QCoreApplication::processEvents();

        // Entity count before redo. A redisplaying redo must add exactly one entity.
        const std::size_t before = entities->GetEntities().size();
        MessageCapture redoCapture;
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success) << c.what;
        EXPECT_FALSE(ShapeAt(label).IsNull()) << c.what;
        // Redo must restore the shape under the same label, so the stored result label stays
        // valid.
        EXPECT_EQ(command->GetResultLabel(), label) << c.what;
        if (c.redoTrace)
            EXPECT_TRUE(redoCapture.Contains(QString::fromUtf8(c.redoTrace))) << c.what;
        EXPECT_EQ(entities->GetEntities().size(), before + (c.redisplays ? 1u : 0u)) << c.what;
        QCoreApplication::processEvents();
    }
}

TEST(CreateCommands, CurveUndoWithoutAResultRefusesAndKeepsTheStatus)
{
    StartWithDocument();
    // Local subclass only to expose SetStatusCode.
    struct StatusArc : ArcCommand
    {
        using ArcCommand::SetStatusCode;
    } arc;
    // An arbitrary 7 shows that Undo and Redo, refused on an arc that never ran, leave the status
    // untouched.
    arc.SetStatusCode(7);
    EXPECT_FALSE(arc.Undo());
    EXPECT_FALSE(arc.Redo());
    EXPECT_EQ(arc.GetStatusCode(), 7);
}

// Box, cylinder and arc, then three undos and three redos, with the document checked after
// every step; at an undo limit of 3 a fourth command's steps push the first out.
TEST(CreateCommands, BoxCylinderArcUndoRedoMatrix)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    // A limit of 3 fits exactly the three commands below, since each takes one document step.
    doc->SetUndoLimit(3);
    auto* box = static_cast<BoxCommand*>(BoxOf(10, 5, 3));
    auto* cylinder = new CylinderCommand();
    cylinder->m_basePoint = gp_Pnt(20, 0, 0);
    cylinder->m_radius = 2;
    cylinder->m_height = 4;
    auto* arc = new ArcCommand();
    ASSERT_EQ(RunUICommand(box), 0);
    ASSERT_EQ(RunUICommand(cylinder), 0);
    ASSERT_EQ(RunUICommand(arc), 0);
    const TDF_Label labels[3] = {box->GetResultLabel(), cylinder->GetResultLabel(), arc->GetResultLabel()};

    // Presence as a string in box, cylinder, arc order. For example, "++-" after one undo has
    // removed the arc.
    auto present = [&] {
        std::string state;
        for (const TDF_Label& label : labels)
            state += ShapeAt(label).IsNull() ? '-' : '+';
        return state;
    };
    EXPECT_EQ(present(), "+++");
    const char* afterUndo[] = {"++-", "+--", "---"};
    for (const char* expected : afterUndo) {
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success) << expected;
        EXPECT_EQ(present(), expected);
        // The expected count is the index of the first '-': "+--" gives 1, "---" gives 0, and no
        // '-' (npos) gives 3.
        EXPECT_EQ(ShapeCount(), static_cast<int>(std::string(expected).find('-') == std::string::npos
                                                     ? 3
                                                     : std::string(expected).find('-')));
    }
    // Once all three are undone, a further undo must report StackEmpty rather than a failure.
    EXPECT_EQ(Manager()->Undo(), eStatusCode::StackEmpty);
    const char* afterRedo[] = {"+--", "++-", "+++"};
    for (const char* expected : afterRedo) {
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success) << expected;
        EXPECT_EQ(present(), expected);
    }
    // Redo must bring back the same geometry: 10 * 5 * 3 = 150 for the box and pi * 2^2 * 4 = 16
    // pi for the cylinder.
    EXPECT_NEAR(Volume(ShapeAt(labels[0])), 150.0, 1e-6);
    EXPECT_NEAR(Volume(ShapeAt(labels[1])), M_PI * 16.0, 1e-3);
    EXPECT_EQ(Manager()->Redo(), eStatusCode::StackEmpty);

    // A fourth command: the box's transaction leaves the document's undo list.
    auto* line = new LineCommand();
    // An end point 9 from the default start gives a nonzero length, so the line is accepted.
    line->m_endPoint = gp_Pnt(0, 0, 9);
    ASSERT_EQ(RunUICommand(line), 0);
    // Undoes line, arc and cylinder. The fourth step pushed the box's transaction past the limit,
    // so the box stays present.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success) << i;
    EXPECT_EQ(present(), "+--");
    MessageCapture capture;
    // The manager still holds the box, but the document has no step for it. The undo fails, the
    // box keeps status 1 and stays on the undo stack, and the other three remain redoable.
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Failed);
    EXPECT_EQ(present(), "+--");
    EXPECT_EQ(box->GetStatusCode(), 1);
    EXPECT_EQ(Manager()->GetUndoStack().size(), 1u);
    EXPECT_EQ(Manager()->GetRedoStack().size(), 3u);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].second, QStringLiteral("Undo failed: the document has nothing to undo."));
    EXPECT_EQ(capture.Messages()[0].first, 2);
    // Redo still brings the others back.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success) << i;
    EXPECT_EQ(present(), "+++");
}

} // namespace test_create_commands_cpp
