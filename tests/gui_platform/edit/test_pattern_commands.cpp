// Linear, circular and curve-driven arrays and the fill pattern: placement, names, records,
// their checks, the parameter dialogs, and one undo per run.

#include "edit/EditTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "PatternCommands.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TDataStd_AsciiString.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_pattern_commands_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

// Shortcut to the shape label manager singleton, which reads and writes names, display modes and
// the document labels of shapes.
ShapeLabelMgr* Labels()
{
    return ShapeLabelMgr::GetInstance();
}

// Shortcut to the command manager singleton; its Undo and Redo are what show that one command run
// makes one undo step.
OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

// The minimum corner of the shape's bounding box; for an unrotated box this equals its base point,
// so a cube built at the origin and moved by (10, 0, 0) reports (10, 0, 0).
gp_Pnt LowCorner(const TopoDS_Shape& shape)
{
    gp_Pnt low, high;
    Bounds(shape, low, high);
    return low;
}

// The midpoint of the bounding box. The circular array test uses it because rotating a cube keeps
// its centre on the rotated point, while the low corner switches to another vertex.
gp_Pnt Centre(const TopoDS_Shape& shape)
{
    gp_Pnt low, high;
    Bounds(shape, low, high);
    return gp_Pnt((low.XYZ() + high.XYZ()) / 2.0);
}

// The feature history record for a label, or null when none was written; callers assert non-null
// before they read the type, inputs or parameters.
const FeatureHistoryItem* FeatureOf(const TDF_Label& label)
{
    return FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
}

// Makes a cube with edge length size at base and, when name is given, writes the name in a
// transaction of its own, separate from the box's. A null name leaves whatever name MakeBox gave
// the label.
TDF_Label NamedBox(const Handle(TDocStd_Document)& doc, const gp_Pnt& base, double size, const char* name)
{
    const TDF_Label label = MakeBox(doc, base, size, size, size);
    if (name) {
        const TopoDS_Shape shape = ShapeAt(label);
        doc->NewCommand();
        Labels()->SetShapeName(&shape, name);
        doc->CommitCommand();
    }
    return label;
}

// Answers every modal dialog while it lives: a number dialog with the count, any other with
// the texts in its line edits; accepted, or rejected when asked.
class DialogAnswers
{
public:
    // A 20 ms timer polls for the active modal dialog. A modal dialog runs its own event loop, so
    // the timer fires inside it and answers each dialog opened while this object lives. Line edits
    // are filled in findChildren order; texts beyond the number of edits are ignored, and edits
    // beyond the texts keep their values.
    DialogAnswers(int count, std::vector<QString> texts, bool accept = true)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [count, texts, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
                input->setIntValue(count);
            } else {
                const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
                for (int i = 0; i < edits.size() && i < static_cast<int>(texts.size()); ++i)
                    edits[i]->setText(texts[static_cast<std::size_t>(i)]);
            }
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        m_timer.start();
    }

private:
    // Destroying the object destroys the timer, which ends the answering; tests open a brace scope
    // so that no later dialog is answered.
    QTimer m_timer;
};

} // namespace

// Three copies with a step of 10 along x: copy i lands at 10 * (i + 1), so the source itself is
// not among the results, and each record lists the source label as its only input.
TEST(PatternCommands, LinearArrayTranslatesAndRecordsArray)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const int before = ShapeCount();
    auto* array = new ArrayObjectCommand();
    array->SetShapes({ShapeAt(box)});
    array->SetArrayParameters(3, 10, 0, 0);
    ASSERT_EQ(RunUICommand(array), 0);
    ASSERT_EQ(array->GetResultShapes().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(LowCorner(array->GetResultShapes()[i]).Distance(gp_Pnt(10.0 * (i + 1), 0, 0)), 0.0, 1e-6);
        const FeatureHistoryItem* feature = FeatureOf(array->GetResultLabels()[i]);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Array");
        ASSERT_EQ(feature->inputs.size(), 1u);
        EXPECT_TRUE(feature->inputs.front().IsEqual(box));
    }
    EXPECT_EQ(ShapeCount(), before + 3);
    // A single Undo removes all three copies, and a single Redo brings all three back.
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), before);
    EXPECT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), before + 3);
}

// A count of 0 succeeds with status 0 and adds nothing. A run with no shapes fails with 3, and a
// rejected dialog gives 4.
TEST(PatternCommands, LinearArrayWithNoCopiesStillSucceedsAndDialogsCanCancel)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const int before = ShapeCount();
    ArrayObjectCommand none;
    none.SetShapes({ShapeAt(box)});
    none.SetArrayParameters(0, 1, 0, 0);
    EXPECT_EQ(Dispatch(none), 0);
    EXPECT_EQ(ShapeCount(), before);

    ArrayObjectCommand empty;
    empty.SetArrayParameters(2, 1, 0, 0);
    // Execute is called directly here rather than through Dispatch, so the status is reset first
    // by hand.
    empty.ResetStatus();
    empty.Execute();
    EXPECT_EQ(empty.GetStatusCode(), 3);

    {
        ArrayObjectCommand cancelled;
        cancelled.SetShapes({ShapeAt(box)});
        DialogAnswers cancel(2, {}, false);
        EXPECT_EQ(Dispatch(cancelled), 4);
    }
    // The count, then the offset dialog.
    ArrayObjectCommand asked;
    asked.SetShapes({ShapeAt(box)});
    {
        // The count dialog gets 2 and the offset dialog gets (0, 5, 0); the second copy then sits
        // at 2 * 5 = 10 along y.
        DialogAnswers answers(2, {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0")});
        EXPECT_EQ(Dispatch(asked), 0);
    }
    ASSERT_EQ(asked.GetResultShapes().size(), 2u);
    EXPECT_NEAR(LowCorner(asked.GetResultShapes()[1]).Distance(gp_Pnt(0, 10, 0)), 0.0, 1e-6);
}

// Count 4 with a pi / 2 step about the z axis through the origin. The eight results are grouped by
// source: indices 0 to 3 are the Bolt copies, and 4 to 7 are copies of the source with the empty
// name.
TEST(PatternCommands, CircularArrayNamesCopiesAndEndsOnTheSource)
{
    const auto doc = StartWithDocument();
    const TDF_Label bolt = NamedBox(doc, gp_Pnt(10, 0, 0), 2, "Bolt");
    const TDF_Label plain = NamedBox(doc, gp_Pnt(20, 0, 0), 2, nullptr);
    doc->NewCommand();
    const TopoDS_Shape plainShape = ShapeAt(plain);
    // An empty name, not a missing one, so the copies are named "_arr" plus their index.
    Labels()->SetShapeName(&plainShape, "");
    doc->CommitCommand();
    auto* circular = new CircularArrayObjectCommand();
    circular->SetShapes({ShapeAt(bolt), plainShape});
    circular->SetArrayParameters(4, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2);
    ASSERT_EQ(RunUICommand(circular), 0);
    ASSERT_EQ(circular->GetResultShapes().size(), 8u);
    for (int i = 0; i < 4; ++i) {
        const TopoDS_Shape copy = circular->GetResultShapes()[i];
        const std::string expected = "Bolt_arr" + std::to_string(i + 1);
        EXPECT_EQ(Labels()->GetShapeName(&copy), expected);
        EXPECT_EQ(Labels()->GetShapeDisplayMode(copy), "surface");
        const FeatureHistoryItem* feature = FeatureOf(circular->GetResultLabels()[i]);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "CircularArray");
        EXPECT_EQ(feature->name, expected);
    }
    // Bolt spans 10..12 in x and 0..2 in y and z, with centre (11, 1, 1). A quarter turn about z
    // maps (x, y) to (-y, x), which gives (-1, 11, 1).
    EXPECT_NEAR(Centre(circular->GetResultShapes()[0]).Distance(gp_Pnt(-1, 11, 1)), 0.0, 1e-6);
    // The fourth copy has turned 4 * pi / 2, a full circle, so it lands back on the source.
    EXPECT_NEAR(Centre(circular->GetResultShapes()[3]).Distance(Centre(ShapeAt(bolt))), 0.0, 1e-6);
    const TopoDS_Shape unnamed = circular->GetResultShapes()[4];
    EXPECT_EQ(Labels()->GetShapeName(&unnamed), "_arr1");
    const int count = ShapeCount();
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
    // One undo removes all eight copies of the run.
    EXPECT_EQ(ShapeCount(), count - 8);
}

TEST(PatternCommands, CurveDrivenArrayAlongALine)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = NamedBox(doc, gp_Pnt(0, 0, 0), 1, "Post");
    // A straight path of length 30; with count 3 the step is 30 / 3 = 10, and copies start one
    // step past the path start.
    const TopoDS_Shape path = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(30, 0, 0)).Shape();
    // On a straight line the tangent never changes, so both modes must place each copy at 10, 20
    // and 30.
    for (bool align : {false, true}) {
        auto* array = new CurveDrivenArrayCommand();
        array->SetShapes({ShapeAt(box)});
        array->SetPath(path);
        array->SetCount(3);
        array->SetAlignToTangent(align);
        ASSERT_EQ(RunUICommand(array), 0);
        ASSERT_EQ(array->GetResultShapes().size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const TopoDS_Shape copy = array->GetResultShapes()[k];
            EXPECT_NEAR(LowCorner(copy).Distance(gp_Pnt(10.0 * (k + 1), 0, 0)), 0.0, 1e-6) << align;
            EXPECT_EQ(Labels()->GetShapeName(&copy), "Post_cda" + std::to_string(k + 1));
            const FeatureHistoryItem* feature = FeatureOf(array->GetResultLabels()[k]);
            ASSERT_NE(feature, nullptr);
            EXPECT_EQ(feature->type, "CurveDrivenArray");
            // Each copy's record carries the run's count and alignment flag as parameters.
            EXPECT_EQ(feature->parameters.value(QStringLiteral("count")).toInt(), 3);
            EXPECT_EQ(feature->parameters.value(QStringLiteral("alignToTangent")).toBool(), align);
        }
    }
}

TEST(PatternCommands, CurveDrivenArrayOnAnArcTurnsWithTheTangent)
{
    const auto doc = StartWithDocument();
    // A 2 x 1 x 1 block at the start of a half circle of radius 10 about the origin, in XY.
    const TDF_Label block = Committed(doc, [&] {
        return Labels()->AddNewShapeToDocAndGetLabel(doc, BRepPrimAPI_MakeBox(gp_Pnt(9, -1, 0), 2, 1, 1).Shape());
    });
    // A half circle of radius 10 and length 10 pi; with count 2 the copies go to arc lengths 5 pi,
    // the point (0, 10, 0), and 10 pi, the point (-10, 0, 0).
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(-10, 0, 0)).Value();
    // The path is handed over as a wire, not as a bare edge.
    const TopoDS_Shape wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(arc).Edge()).Shape();

    CurveDrivenArrayCommand turned;
    turned.SetShapes({ShapeAt(block)});
    turned.SetPath(wire);
    turned.SetCount(2);
    turned.SetAlignToTangent(true);
    ASSERT_EQ(Dispatch(turned), 0);
    ASSERT_EQ(turned.GetResultShapes().size(), 2u);
    // A quarter turn about (10, 0, 0) then to (0, 10, 0): the block spans y 9..11 next to x 0..1.
    gp_Pnt low, high;
    Bounds(turned.GetResultShapes()[0], low, high);
    EXPECT_NEAR(low.Distance(gp_Pnt(0, 9, 0)), 0.0, 1e-6);
    // Relative to (10, 0, 0) the block spans dx -1..1 and dy -1..0. A quarter turn gives dx 0..1
    // and dy -1..1, and moving to (0, 10, 0) yields x 0..1 and y 9..11.
    EXPECT_NEAR(high.Distance(gp_Pnt(1, 11, 1)), 0.0, 1e-6);
    // Opposite tangents at the end: a half turn about the arc's plane normal.
    Bounds(turned.GetResultShapes()[1], low, high);
    EXPECT_NEAR(low.Distance(gp_Pnt(-11, 0, 0)), 0.0, 1e-6);
    // A half turn negates the offsets to dx -1..1 and dy 0..1; moved to (-10, 0, 0) that gives x
    // -11..-9 and y 0..1.
    EXPECT_NEAR(high.Distance(gp_Pnt(-9, 1, 1)), 0.0, 1e-6);

    CurveDrivenArrayCommand moved;
    moved.SetShapes({ShapeAt(block)});
    moved.SetPath(wire);
    moved.SetCount(2);
    moved.SetAlignToTangent(false);
    ASSERT_EQ(Dispatch(moved), 0);
    Bounds(moved.GetResultShapes()[0], low, high);
    // Without alignment the block is only moved by (0, 10, 0) - (10, 0, 0) = (-10, 10, 0), so its
    // low corner (9, -1, 0) goes to (-1, 9, 0).
    EXPECT_NEAR(low.Distance(gp_Pnt(-1, 9, 0)), 0.0, 1e-6);
}

TEST(PatternCommands, CurveDrivenArrayChecksAndNames)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape shape = ShapeAt(box);
    const TopoDS_Shape line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(30, 0, 0)).Shape();
    struct Case
    {
        const char* what;
        std::vector<TopoDS_Shape> shapes;
        TopoDS_Shape path;
        int count;
    };
    // Each case breaks one precondition: no sources, a null path, a count of 0, or a solid given
    // as the path.
    const Case refused[] = {
        {"no shapes", {}, line, 3},
        {"no path", {shape}, TopoDS_Shape(), 3},
        {"zero count", {shape}, line, 0},
        {"a solid as path", {shape}, BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 3},
    };
    for (const Case& c : refused) {
        CurveDrivenArrayCommand command;
        command.SetShapes(c.shapes);
        command.SetPath(c.path);
        command.SetCount(c.count);
        EXPECT_FALSE(command.CanExecute()) << c.what;
    }
    // The shape has no name of its own: the copies take the global counter.
    Labels()->SetShapeName(&shape, "");
    CurveDrivenArrayCommand unnamed;
    unnamed.SetShapes({shape});
    unnamed.SetPath(line);
    unnamed.SetCount(2);
    ASSERT_EQ(Dispatch(unnamed), 0);
    ASSERT_EQ(unnamed.GetResultShapes().size(), 2u);
    const TopoDS_Shape first = unnamed.GetResultShapes()[0];
    const TopoDS_Shape second = unnamed.GetResultShapes()[1];
    const std::string a = Labels()->GetShapeName(&first);
    const std::string b = Labels()->GetShapeName(&second);
    ASSERT_EQ(a.rfind("CurveDrivenArray_", 0), 0u) << a;
    ASSERT_EQ(b.rfind("CurveDrivenArray_", 0), 0u) << b;
    // Seventeen is the length of "CurveDrivenArray_". The numbers that follow come from a counter
    // that grows between copies, so the second copy's number is the larger one.
    EXPECT_LT(std::stoi(a.substr(17)), std::stoi(b.substr(17)));

    // A target without a document label makes no copy: the run fails and leaves nothing.
    const int undos = doc->GetAvailableUndos();
    CurveDrivenArrayCommand stray;
    stray.SetShapes({BRepPrimAPI_MakeBox(1, 1, 1).Shape()});
    stray.SetPath(line);
    EXPECT_EQ(Dispatch(stray), 1);
    // The undo count is unchanged, so a failed run leaves no transaction behind.
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
}

// A source label with no stored name at all (not even an empty one) names its copies as an
// unnamed source does, never after the name reader's placeholder.
TEST(PatternCommands, CopiesOfASourceWithoutANameAttribute)
{
    const auto doc = StartWithDocument();
    const TopoDS_Shape line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(30, 0, 0)).Shape();
    // Each pass builds a fresh box, so the two name states never share a label.
    for (const bool emptyName : {true, false}) {
        SCOPED_TRACE(emptyName ? "empty name" : "no name attribute");
        const TDF_Label box = MakeBox(doc, gp_Pnt(40, 0, 0), 1, 1, 1);
        const TopoDS_Shape shape = ShapeAt(box);
        doc->NewCommand();
        if (emptyName)
            Labels()->SetShapeName(&shape, "");
        else
            box.ForgetAttribute(TDataStd_AsciiString::GetID());
        doc->CommitCommand();
        ASSERT_EQ(box.IsAttribute(TDataStd_AsciiString::GetID()), emptyName);

        auto* circular = new CircularArrayObjectCommand();
        circular->SetShapes({shape});
        circular->SetArrayParameters(2, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2);
        ASSERT_EQ(RunUICommand(circular), 0);
        ASSERT_EQ(circular->GetResultShapes().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const TopoDS_Shape copy = circular->GetResultShapes()[static_cast<std::size_t>(i)];
            // Both a missing name attribute and an empty name give "_arr1" and "_arr2".
            EXPECT_EQ(Labels()->GetShapeName(&copy), "_arr" + std::to_string(i + 1));
        }

        CurveDrivenArrayCommand along;
        along.SetShapes({shape});
        along.SetPath(line);
        along.SetCount(2);
        ASSERT_EQ(Dispatch(along), 0);
        ASSERT_EQ(along.GetResultShapes().size(), 2u);
        for (const TopoDS_Shape& copy : along.GetResultShapes()) {
            const std::string name = Labels()->GetShapeName(&copy);
            EXPECT_EQ(name.rfind("CurveDrivenArray_", 0), 0u) << name;
            EXPECT_EQ(name.find("Default_Name"), std::string::npos) << name;
        }
    }
}

TEST(PatternCommands, FillPatternVisitsTheInnerGridPoints)
{
    const auto doc = StartWithDocument();
    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TDF_Label b = MakeBox(doc, gp_Pnt(0, 0, 5), 1, 1, 1);
    // A 40 x 40 face in the XY plane; with spacing 20 the grid lines fall at 0, 20 and 40, and
    // only points strictly inside the face take copies.
    const TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 40, 0, 40).Shape();
    struct Case
    {
        int type;
        std::vector<gp_Pnt> offsets; // per grid point, in order
    };
    // Type 0 keeps only the centre (20, 20). Type 1 gives (20, 10) and (20, 30), a row shifted by
    // half a step.
    const Case cases[] = {
        {0, {gp_Pnt(20, 20, 0)}},
        {1, {gp_Pnt(20, 10, 0), gp_Pnt(20, 30, 0)}},
    };
    for (const Case& c : cases) {
        auto* fill = new FillPatternCommand();
        fill->SetShapes({ShapeAt(a), ShapeAt(b)});
        fill->SetFace(face);
        fill->SetSpacing(20, 20);
        fill->SetPatternType(c.type);
        ASSERT_EQ(RunUICommand(fill), 0);
        const auto& copies = fill->GetResultShapes();
        ASSERT_EQ(copies.size(), 2 * c.offsets.size()) << c.type;
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            const gp_Pnt& d = c.offsets[i];
            // Copies alternate by source for each grid point: index 2i comes from a and 2i + 1
            // from b. Each source is moved by the grid offset, so b keeps its height of 5.
            EXPECT_NEAR(LowCorner(copies[2 * i]).Distance(d), 0.0, 1e-6);
            EXPECT_NEAR(LowCorner(copies[2 * i + 1]).Distance(gp_Pnt(d.X(), d.Y(), 5)), 0.0, 1e-6);
        }
        const FeatureHistoryItem* feature = FeatureOf(fill->GetResultLabels().front());
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "FillPattern");
        EXPECT_EQ(feature->parameters.value(QStringLiteral("patternType")).toInt(), c.type);
        EXPECT_DOUBLE_EQ(feature->parameters.value(QStringLiteral("spacingX")).toDouble(), 20.0);
        const int count = ShapeCount();
        EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
        // A single undo removes every copy of that run before the next case.
        EXPECT_EQ(ShapeCount(), count - static_cast<int>(copies.size()));
    }

    FillPatternCommand notAFace;
    notAFace.SetShapes({ShapeAt(a)});
    // A solid box is given as the face, so the command refuses.
    notAFace.SetFace(ShapeAt(b));
    EXPECT_FALSE(notAFace.CanExecute());
    FillPatternCommand zeroSpacing;
    zeroSpacing.SetShapes({ShapeAt(a)});
    zeroSpacing.SetFace(face);
    zeroSpacing.SetSpacing(0.0, 20.0);
    EXPECT_FALSE(zeroSpacing.CanExecute());
    // A spacing wider than the face: only the boundary corner, which is not inside.
    FillPatternCommand wide;
    wide.SetShapes({ShapeAt(a)});
    wide.SetFace(face);
    wide.SetSpacing(100.0, 100.0);
    // With spacing 100 the only grid point is the corner (0, 0), which lies on the boundary, so no
    // copy is made and the status is 1.
    EXPECT_EQ(Dispatch(wide), 1);
}

} // namespace test_pattern_commands_cpp
