// The geometry edit entries of the main window: what each asks (title, label, value, range,
// decimals), which command then runs with which values, the warnings of an empty selection,
// cancelled and meaningless input, the Booleans' cleared selection, undo and redo.

#include "OvraModalAnswer.h"

#include "features/FeatureTestSupport.h"

#include "BooleanCommands.h"
#include "BooleanFeatureCommands.h"
#include "ChamferCommand.h"
#include "DraftCommand.h"
#include "ExtrudeOffsetCommands.h"
#include "FeatureHistoryItem.h"
#include "FilletCommand.h"
#include "LoftCommands.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "PatternCommands.h"
#include "RevolveCommand.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "ShellCommand.h"
#include "SliceSplitCommands.h"
#include "SurfaceEditCommands.h"
#include "SweepCommand.h"
#include "TransformCommands.h"

#include <QDoubleSpinBox>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace test_edit_slots_cpp {

using ovra_test::ClickMessageBoxButton;
using ovra_test::CloseWindow;
using ovra_test::FillAndOk;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;
using ovra_test::TypeNumber;
using Answer = ovra_test::ModalScript::Answer;
using Asked = ovra_test::SeenDialog;
using command_test::MessageCapture;
using edit_test::Bounds;
using edit_test::ShapeAt;
using edit_test::Volume;

namespace {

// A number prompt shows before it takes an answer, and an answer it refuses must not hang the
// case: only shown dialogs are answered, and one still up three seconds after its answer is
// rejected and counted.
ModalScript AnswerPrompts(std::vector<Answer> answers)
{
    ModalScript::Options options;
    options.visibleOnly = true;
    options.giveUpMs = 3000;
    return ModalScript(std::move(answers), options);
}

using Slot = void (SarnTopGUIManager::*)();

// The one manager whose slots every case calls through a Slot member pointer; being a single
// instance, the selection and stacks it works on carry over from one slot run to the next.
SarnTopGUIManager* Gui()
{
    return SarnTopGUIManager::GetInstance();
}

// Cases compare this stack's size before and after a slot to tell whether exactly one command was
// pushed, and read its back element as the latest command.
const std::vector<IUICommand*>& Undos()
{
    return OvraCommandManager::GetInstance()->GetUndoStack();
}

// Clearing first keeps shapes selected by an earlier case from mixing in; an empty vector leaves
// nothing selected, which the empty-selection warnings depend on.
void Select(const std::vector<TopoDS_Shape>& shapes)
{
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
}

// Read after each Boolean slot to check that the selection was emptied, whether the command ran or
// was refused.
std::vector<TopoDS_Shape> Selected()
{
    return OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

// The shape put into the document in a transaction of its own and shown.
TDF_Label Shown(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape)
{
    // The label is looked up inside the same committed transaction that added the shape, and only
    // then shown, so the slots find it both in the document and on screen.
    const TDF_Label label = edit_test::Committed(doc, [&] {
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
        return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    });
    edit_test::Show(label);
    return label;
}

// A closed wire made of one circular edge, centred on the Z axis at height z in a plane normal to
// Z; the loft uses two of these, with different radii and heights.
TopoDS_Shape Circle(double radius, double z)
{
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), radius));
    return BRepBuilderAPI_MakeWire(edge).Wire();
}

// A planar face bounded by the circle of the given radius at z = 0; it serves as the sweep
// section.
TopoDS_Shape Disk(double radius)
{
    return BRepBuilderAPI_MakeFace(TopoDS::Wire(Circle(radius, 0.0))).Face();
}

// A rectangle in the XZ plane, x from 5 to 10, z from 0 to 5: a profile to turn about Z.
TopoDS_Shape SideProfile()
{
    // The final true closes the polygon, so the wire has four edges and the face is the filled
    // rectangle.
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(5, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 0, 5), gp_Pnt(5, 0, 5), true);
    return BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
}

template <class C>
C* Top()
{
    // The result is null both when the stack is empty and when its last command is of another
    // class. An ASSERT_NE on it therefore checks that a command ran and that it was the expected
    // kind.
    return Undos().empty() ? nullptr : dynamic_cast<C*>(Undos().back());
}

void ExpectAsked(const std::vector<Asked>& actual, const std::vector<Asked>& expected, const char* name)
{
    // The sizes are asserted first, so the loop below never indexes past the end of either vector.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(name) + " prompt " + std::to_string(i));
        EXPECT_EQ(actual[i].title, expected[i].title);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].integer, expected[i].integer);
        EXPECT_DOUBLE_EQ(actual[i].value, expected[i].value);
        // The dialog's spin box rounds its limits to the decimals it shows: 0.0001 shows as 0.
        const double scale = expected[i].decimals >= 0 ? std::pow(10.0, expected[i].decimals) : 1.0;
        // With 3 decimals the scale is 1000, so 0.0001 becomes round(0.1) / 1000 = 0. An integer
        // prompt has decimals -1 and scale 1, so its minimum is compared unchanged. Only the
        // minimum is rounded; the maximum is compared exactly as given.
        EXPECT_DOUBLE_EQ(actual[i].minimum, std::round(expected[i].minimum * scale) / scale);
        EXPECT_DOUBLE_EQ(actual[i].maximum, expected[i].maximum);
        EXPECT_EQ(actual[i].decimals, expected[i].decimals);
    }
}

// Describes an expected real-valued prompt. It shows three decimals unless the caller passes
// another count, as the offset prompt does with 2.
Asked Number(const char* title, const char* label, double value, double minimum, double maximum, int decimals = 3)
{
    Asked a;
    a.title = QString::fromLatin1(title);
    a.text = QString::fromLatin1(label);
    a.value = value;
    a.minimum = minimum;
    a.maximum = maximum;
    a.decimals = decimals;
    return a;
}

Asked Integer(const char* title, const char* label, int value, int minimum, int maximum)
{
    // Built as a number prompt with decimals -1, which ExpectAsked reads as "no rounding", then
    // flagged as integer.
    Asked a = Number(title, label, value, minimum, maximum, -1);
    a.integer = true;
    return a;
}

double FeatureValue(const TDF_Label& label, const char* key)
{
    const FeatureHistoryItem* feature = feature_test::FeatureAt(label);
    // Returns NaN when the label has no feature, so any EXPECT_DOUBLE_EQ or EXPECT_NEAR on the
    // result fails instead of passing on a default zero.
    return feature ? feature->parameters.value(QLatin1String(key)).toDouble() : std::nan("");
}

class MainWindowEditSlots : public ::testing::Test
{
protected:
    // Each test gets its document from StartFeatureDocument. The later checks that the undo stack
    // is empty assume no command is left on it from before.
    void SetUp() override { doc = feature_test::StartFeatureDocument(); }
    Handle(TDocStd_Document) doc;
};

} // namespace

// Every number prompt of the edit entries, answered, and the command that ran with the answers.
TEST_F(MainWindowEditSlots, NumberPromptsAndTheCommandsTheyFill)
{
    // The symmetric range that most prompts offer; prompts that accept only positive values start
    // at 0.0001 instead.
    const double kRange = 1e6;
    struct Case
    {
        const char* name;
        Slot slot;
        std::vector<Asked> prompts;
        std::vector<double> answers;
        // Given the box (or the faces) that was selected; checks the command on top of the stack.
        std::function<void(const std::vector<TDF_Label>&)> check;
        // When set, the case selects two squares instead of one box, so the surface-extend entry
        // receives faces.
        bool faces = false;
    };
    const std::vector<Case> cases = {
        {"fillet", &SarnTopGUIManager::m_Slot_Fillet, {Number("Fillet", "Radius:", 1.0, 0.0001, kRange)}, {1.5},
         [](const std::vector<TDF_Label>&) {
             // The answer 1.5 replaces the default of 1.0, and the single selected box is the one
             // shape handed to the command.
             auto* c = Top<FilletCommand>();
             ASSERT_NE(c, nullptr);
             EXPECT_DOUBLE_EQ(c->GetRadius(), 1.5);
             EXPECT_EQ(c->GetShapes().size(), 1u);
         }},
        {"chamfer", &SarnTopGUIManager::m_Slot_Chamfer, {Number("Chamfer", "Distance:", 1.0, 0.0001, kRange)}, {0.5},
         [](const std::vector<TDF_Label>&) {
             auto* c = Top<ChamferCommand>();
             ASSERT_NE(c, nullptr);
             EXPECT_DOUBLE_EQ(c->GetDistance(), 0.5);
         }},
        {"shell", &SarnTopGUIManager::m_Slot_Shell, {Number("Shell", "Thickness:", 1.0, -kRange, kRange)}, {-1.0},
         [](const std::vector<TDF_Label>& labels) {
             // The thickness is read back from the box's feature history, not from the command,
             // and the box label then holds the shelled solid.
             ASSERT_NE(Top<ShellCommand>(), nullptr);
             EXPECT_DOUBLE_EQ(FeatureValue(labels[0], "thickness"), -1.0);
             EXPECT_NEAR(Volume(ShapeAt(labels[0])), 512.0, 1e-6);
         }},
        {"offset", &SarnTopGUIManager::m_Slot_Offset, {Number("Offset", "Distance:", 1.0, -1e9, 1e9, 2)}, {-0.5},
         [](const std::vector<TDF_Label>&) {
             // Only the distance comes from the prompt. The other fields are the values the slot
             // fills in by itself: mode 0, join 0, tolerance 1e-6, intersection and
             // self-intersection on, fill off.
             auto* c = Top<OffsetCommand>();
             ASSERT_NE(c, nullptr);
             const sOffsetParameter& p = c->GetOffsetParameters();
             EXPECT_DOUBLE_EQ(p.distance, -0.5);
             EXPECT_EQ(p.offsetMode, 0);
             EXPECT_EQ(p.joinType, 0);
             EXPECT_DOUBLE_EQ(p.tolerance, 1e-6);
             EXPECT_TRUE(p.isIntersection);
             EXPECT_TRUE(p.isSelfInter);
             EXPECT_FALSE(p.isFill);
         }},
        {"draft",
         &SarnTopGUIManager::m_Slot_DraftShape,
         {Number("Draft", "Angle (deg):", 3.0, -360, 360), Number("Draft", "Neutral point X:", 0, -kRange, kRange),
          Number("Draft", "Neutral point Y:", 0, -kRange, kRange),
          Number("Draft", "Neutral point Z:", 0, -kRange, kRange), Number("Draft", "Pull Dir X:", 0, -kRange, kRange),
          Number("Draft", "Pull Dir Y:", 0, -kRange, kRange), Number("Draft", "Pull Dir Z:", 1, -kRange, kRange)},
         {5, 1, 2, 3, 0, 0, 2},
         [](const std::vector<TDF_Label>& labels) {
             // The answers are angle 5, neutral point (1, 2, 3) and pull direction (0, 0, 2). The
             // pull direction is stored with unit length, so its Z reads 1, not 2.
             ASSERT_NE(Top<DraftCommand>(), nullptr);
             // The answer in degrees is stored in radians: 5 × π / 180 ≈ 0.0873.
             EXPECT_NEAR(FeatureValue(labels[0], "angleRad"), 5.0 * M_PI / 180.0, 1e-15);
             EXPECT_DOUBLE_EQ(FeatureValue(labels[0], "neutralX"), 1.0);
             EXPECT_DOUBLE_EQ(FeatureValue(labels[0], "neutralY"), 2.0);
             EXPECT_DOUBLE_EQ(FeatureValue(labels[0], "neutralZ"), 3.0);
             EXPECT_DOUBLE_EQ(FeatureValue(labels[0], "pullDirZ"), 1.0); // normalised
             EXPECT_DOUBLE_EQ(FeatureValue(labels[0], "pullDirX"), 0.0);
         }},
        {"extend",
         &SarnTopGUIManager::m_Slot_Extend,
         {Number("Extend Surface", "Extension distance:", 1.0, 0.0001, kRange),
          Integer("Extend Surface", "Edge index (1=Umin, 2=Umax, 3=Vmin, 4=Vmax):", 2, 1, 4)},
         {2.5, 3},
         [](const std::vector<TDF_Label>& labels) {
             // The distance 2.5 and the edge index 3 answer the two prompts in order. The integer
             // prompt offers 1 to 4 and defaults to 2.
             auto* c = Top<ExtendSurfaceCommand>();
             ASSERT_NE(c, nullptr);
             // Two faces selected: only the first is extended.
             EXPECT_TRUE(c->GetFace().IsSame(ShapeAt(labels[0])));
             EXPECT_DOUBLE_EQ(c->GetDistance(), 2.5);
             EXPECT_EQ(c->GetEdgeIndex(), 3);
         },
         true},
        {"split",
         &SarnTopGUIManager::m_Slot_SplitShape,
         {Number("Split", "Base X:", 0, -kRange, kRange), Number("Split", "Base Y:", 0, -kRange, kRange),
          Number("Split", "Base Z:", 0, -kRange, kRange), Number("Split", "Normal X:", 0, -kRange, kRange),
          Number("Split", "Normal Y:", 0, -kRange, kRange), Number("Split", "Normal Z:", 1, -kRange, kRange)},
         {4, 0, 0, 2, 0, 0},
         [](const std::vector<TDF_Label>& labels) {
             // Base (4, 0, 0) with normal (2, 0, 0) cuts the box at x = 4. The piece kept on the
             // box's label runs from x = 4 to 10, so its volume is 6 × 10 × 10 = 600.
             auto* c = Top<SplitObjectCommand>();
             ASSERT_NE(c, nullptr);
             ASSERT_EQ(c->GetFrontPieces().size(), 1u);
             gp_Pnt low, high;
             Bounds(ShapeAt(labels[0]), low, high);
             EXPECT_NEAR(low.X(), 4.0, 1e-6);
             EXPECT_NEAR(Volume(ShapeAt(labels[0])), 600.0, 1e-6);
         }},
        {"scale",
         &SarnTopGUIManager::m_Slot_ScaleShape,
         {Number("Scale", "Factor:", 1.0, -kRange, kRange), Number("Scale", "Base X:", 0, -kRange, kRange),
          Number("Scale", "Base Y:", 0, -kRange, kRange), Number("Scale", "Base Z:", 0, -kRange, kRange)},
         {2, 10, 0, 0},
         [](const std::vector<TDF_Label>& labels) {
             // A factor of 2 about base (10, 0, 0) maps the box's x range 0..10 through 10 + 2(x −
             // 10) to −10..10. The volume grows eightfold, from 1000 to 8000.
             ASSERT_NE(Top<ScaleObjectCommand>(), nullptr);
             gp_Pnt low, high;
             Bounds(ShapeAt(labels[0]), low, high);
             EXPECT_NEAR(low.X(), -10.0, 1e-6);
             EXPECT_NEAR(high.X(), 10.0, 1e-6);
             EXPECT_NEAR(Volume(ShapeAt(labels[0])), 8000.0, 1e-6);
         }},
    };
    // Each case builds and selects fresh shapes. Shapes from earlier cases stay in the document
    // but are no longer selected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TDF_Label> labels;
        if (c.faces) {
            labels.push_back(feature_test::ShownSquare(doc, 10.0, 0.0));
            labels.push_back(feature_test::ShownSquare(doc, 10.0, 5.0));
        } else {
            labels.push_back(feature_test::ShownBox(doc, 0, 0, 0));
        }
        std::vector<TopoDS_Shape> shapes;
        for (const TDF_Label& label : labels)
            shapes.push_back(ShapeAt(label));
        Select(shapes);
        // The size is taken as a snapshot, so the check below demands exactly one new command no
        // matter what earlier cases pushed.
        const std::size_t before = Undos().size();
        std::vector<Answer> answers;
        // One TypeNumber per prompt, given in the order in which the slot asks.
        for (double value : c.answers)
            answers.push_back(TypeNumber(value));
        {
            // The script lives only inside this block. Its recorded prompts are checked while it
            // exists, and the stack is checked after it is gone.
            ModalScript script = AnswerPrompts(answers);
            (Gui()->*c.slot)();
            ExpectAsked(script.Seen(), c.prompts, c.name);
            EXPECT_EQ(script.Extra(), 0);
        }
        // Asserted, so that check never inspects a stack top left over from a previous case.
        ASSERT_EQ(Undos().size(), before + 1);
        c.check(labels);
    }
}

// Our own input dialogs: extrude, revolve, mirror, rotate and slice.
TEST_F(MainWindowEditSlots, ParameterDialogsAndTheCommandsTheyFill)
{
    {
        // A square face is extruded 4 along (0, 0, 2). The command keeps a unit direction, so its
        // Z reads 1.
        const TDF_Label square = feature_test::ShownSquare(doc, 10.0);
        Select({ShapeAt(square)});
        ModalScript script = AnswerPrompts({FillAndOk({{"lineEdit_Height", "4"}, {"lineEdit_XDir", "0"}, {"lineEdit_YDir", "0"},
                                   {"lineEdit_ZDir", "2"}})});
        Gui()->m_Slot_Extrude();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].title, "Extrude Parameters");
        auto* c = Top<ExtrudeCommand>();
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->GetLength(), 4.0);
        EXPECT_DOUBLE_EQ(c->GetDirZ(), 1.0);
        EXPECT_TRUE(c->GetInputs().at(0).IsSame(ShapeAt(square)));
    }
    {
        // The rectangle is turned 180 degrees about the default Z axis, which the command stores
        // as π radians.
        const TDF_Label profile = Shown(doc, SideProfile());
        Select({ShapeAt(profile)});
        ModalScript script = AnswerPrompts({FillAndOk({{"lineEdit_Degree", "180"}})});
        Gui()->m_Slot_Revolve();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].title, "Rotate Parameters");
        auto* c = Top<RevolveCommand>();
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->GetAngle(), M_PI, 1e-12);
        EXPECT_NEAR(c->GetDirection().Z(), 1.0, 1e-12);
    }
    // One box is shared by mirror, rotate and slice. Rotate and slice change it in place, so each
    // step starts from the shape the previous step left.
    const TDF_Label box = feature_test::ShownBox(doc, 0, 0, 0);
    {
        // The default axis mirror: a half turn about Z through the origin, as a copy.
        Select({ShapeAt(box)});
        // FillAndOk with no fields accepts the defaults. A half turn maps (x, y) to (−x, −y), so
        // the copy of the 0..10 box spans x −10..0 and y −10..0: low X is −10 and high Y is 0.
        ModalScript script = AnswerPrompts({FillAndOk({})});
        Gui()->m_Slot_MirrorShape();
        EXPECT_EQ(script.Seen().at(0).title, "Mirror");
        auto* c = Top<MirrorCommand>();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->GetResultShapes().size(), 1u);
        gp_Pnt low, high;
        Bounds(c->GetResultShapes()[0], low, high);
        EXPECT_NEAR(low.X(), -10.0, 1e-6);
        EXPECT_NEAR(high.Y(), 0.0, 1e-6);
    }
    {
        Select({ShapeAt(box)});
        ModalScript script = AnswerPrompts({FillAndOk({})}); // a quarter turn about Z
        Gui()->m_Slot_RotateShape();
        ASSERT_NE(Top<RotateObjectCommand>(), nullptr);
        gp_Pnt low, high;
        // A quarter turn maps (x, y) to (−y, x), so the box now spans x −10..0 and y 0..10 on its
        // own label.
        Bounds(ShapeAt(box), low, high);
        EXPECT_NEAR(low.X(), -10.0, 1e-6);
        EXPECT_NEAR(low.Y(), 0.0, 1e-6);
    }
    {
        Select({ShapeAt(box)});
        // The slice dialog uses spin boxes rather than line edits, so the answer sets the spin box
        // named baseZ directly and then accepts the dialog.
        ModalScript script = AnswerPrompts({[](QWidget* w) {
            for (QDoubleSpinBox* spin : w->findChildren<QDoubleSpinBox*>()) {
                if (spin->objectName() == "baseZ")
                    spin->setValue(5.0);
            }
            qobject_cast<QDialog*>(w)->accept();
        }});
        Gui()->m_Slot_SliceShape();
        EXPECT_EQ(script.Seen().at(0).title, "Slice");
        ASSERT_NE(Top<SliceObjectCommand>(), nullptr);
        EXPECT_DOUBLE_EQ(FeatureValue(box, "baseZ"), 5.0);
        // Cutting the 10-high box at z = 5 leaves half of its volume of 1000 on the box's label.
        EXPECT_NEAR(Volume(ShapeAt(box)), 500.0, 1e-6);
    }
    // A cancelled dialog builds nothing.
    const std::size_t before = Undos().size();
    // The box is still selected from the slice step, so every slot gets past its selection check;
    // Seen() of size 1 confirms that each one showed its dialog.
    for (Slot slot : {&SarnTopGUIManager::m_Slot_Extrude, &SarnTopGUIManager::m_Slot_Revolve,
                      &SarnTopGUIManager::m_Slot_MirrorShape, &SarnTopGUIManager::m_Slot_RotateShape,
                      &SarnTopGUIManager::m_Slot_SliceShape}) {
        MessageCapture messages;
        ModalScript script = AnswerPrompts({RejectDialog()});
        (Gui()->*slot)();
        EXPECT_EQ(script.Seen().size(), 1u);
        // A cancel writes no message at all, not even a warning.
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
    }
    EXPECT_EQ(Undos().size(), before);
}

// With nothing selected each entry writes its warning at level 2, asks nothing and runs nothing.
TEST_F(MainWindowEditSlots, EmptySelectionWarnings)
{
    // The box exists but is not selected in the first pass. It is selected only in the second pass
    // of the slots that need two shapes, where one shape must still be refused.
    const TDF_Label box = feature_test::ShownBox(doc, 0, 0, 0);
    const struct
    {
        Slot slot;
        const char* text;
        bool oneShape; // the warning of a slot that needs two
    } cases[] = {
        {&SarnTopGUIManager::m_Slot_Fillet, "No shape selected for fillet.", false},
        {&SarnTopGUIManager::m_Slot_Chamfer, "No shape selected for chamfer.", false},
        {&SarnTopGUIManager::m_Slot_Shell, "No shape selected for shell.", false},
        {&SarnTopGUIManager::m_Slot_Offset, "No shape selected for offset.", false},
        {&SarnTopGUIManager::m_Slot_DraftShape, "No shape selected for draft.", false},
        {&SarnTopGUIManager::m_Slot_Extrude, "No shape selected for extrude.", false},
        {&SarnTopGUIManager::m_Slot_Revolve, "No shape selected for revolve.", false},
        {&SarnTopGUIManager::m_Slot_Sweep, "Sweep requires at least two selections: section then path.", true},
        {&SarnTopGUIManager::m_Slot_Loft, "Loft requires at least two section profiles.", true},
        {&SarnTopGUIManager::m_Slot_Extend, "No shape selected for ExtendSurface.", false},
        {&SarnTopGUIManager::m_Slot_SliceShape, "No shape selected for slice.", false},
        {&SarnTopGUIManager::m_Slot_SplitShape, "No shape selected for split.", false},
        {&SarnTopGUIManager::m_Slot_MirrorShape, "No shape selected for mirror.", false},
        {&SarnTopGUIManager::m_Slot_RotateShape, "No shape selected for rotate.", false},
        {&SarnTopGUIManager::m_Slot_ScaleShape, "No shape selected for scale.", false},
        {&SarnTopGUIManager::m_Slot_ArrayShape, "No shape selected for array.", false},
        {&SarnTopGUIManager::m_Slot_CircularArrayShape, "No shape selected for circular array.", false},
        {&SarnTopGUIManager::m_Slot_CopyShape, "No Shape Selected!", false},
        {&SarnTopGUIManager::m_Slot_MoveShape, "No Shape Selected!", false},
        {&SarnTopGUIManager::m_Slot_DeleteShape, "No Shape Selected!", false},
    };
    // There are 20 entries, and the two entries that need two shapes run twice, so 22 runs in all.
    for (const auto& c : cases) {
        for (bool withOne : {false, true}) {
            if (withOne && !c.oneShape)
                continue;
            SCOPED_TRACE(std::string(c.text) + (withOne ? " (one shape)" : ""));
            Select(withOne ? std::vector<TopoDS_Shape>{ShapeAt(box)} : std::vector<TopoDS_Shape>{});
            MessageCapture messages;
            ModalScript script = AnswerPrompts({});
            (Gui()->*c.slot)();
            // Exactly one message is allowed: the warning itself, at level 2, with nothing else
            // beside it.
            ASSERT_EQ(messages.Messages().size(), 1u) << messages.Text().toStdString();
            EXPECT_EQ(messages.Messages()[0].first, 2);
            EXPECT_EQ(messages.Messages()[0].second, QString::fromLatin1(c.text));
            EXPECT_TRUE(script.Seen().empty());
        }
    }
    // After all 22 runs, no slot has pushed a command.
    EXPECT_TRUE(Undos().empty());
}

// A cancel at the fourth draft prompt ends it silently; a zero pull direction and a zero
// split normal are refused; a zero shell thickness and scale factor by their commands.
TEST_F(MainWindowEditSlots, CancelledAndMeaninglessInput)
{
    const TDF_Label box = feature_test::ShownBox(doc, 0, 0, 0);
    Select({ShapeAt(box)});
    // Taken before any attempt, so the final check shows that neither the cancel nor any refusal
    // altered the box.
    const double volume = Volume(ShapeAt(box));
    {
        MessageCapture messages;
        // The answers are angle 5, X 0 and Y 0, and then the prompt for Z is cancelled, so the
        // three later prompts are never shown.
        ModalScript script = AnswerPrompts({TypeNumber(5), TypeNumber(0), TypeNumber(0), RejectDialog()});
        Gui()->m_Slot_DraftShape();
        EXPECT_EQ(script.Seen().size(), 4u);
        EXPECT_EQ(script.Seen().back().text, "Neutral point Z:");
        EXPECT_EQ(script.Extra(), 0);
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
    }
    // The first draft row has angle 5 with pull direction (0, 0, 0); the second has angle 0 with
    // pull direction (0, 0, 1). Both get the same warning.
    const struct
    {
        Slot slot;
        std::vector<double> answers;
        const char* text;
    } refusals[] = {
        {&SarnTopGUIManager::m_Slot_DraftShape, {5, 0, 0, 0, 0, 0, 0}, "Invalid draft parameters."},
        {&SarnTopGUIManager::m_Slot_DraftShape, {0, 0, 0, 0, 0, 0, 1}, "Invalid draft parameters."},
        {&SarnTopGUIManager::m_Slot_SplitShape, {0, 0, 0, 0, 0, 0}, "Invalid split normal."},
        {&SarnTopGUIManager::m_Slot_Shell, {0}, "Invalid shell thickness."},
        {&SarnTopGUIManager::m_Slot_ScaleShape, {0, 0, 0, 0}, "Invalid scale factor."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        MessageCapture messages;
        std::vector<Answer> answers;
        for (double value : r.answers)
            answers.push_back(TypeNumber(value));
        ModalScript script = AnswerPrompts(answers);
        (Gui()->*r.slot)();
        // Every prompt is still shown before the refusal, so the input is judged only after the
        // last answer.
        EXPECT_EQ(script.Seen().size(), r.answers.size());
        ASSERT_EQ(messages.Messages().size(), 1u) << messages.Text().toStdString();
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second, QString::fromLatin1(r.text));
    }
    EXPECT_TRUE(Undos().empty());
    EXPECT_NEAR(Volume(ShapeAt(box)), volume, 1e-9);
}

// The Booleans leave the candidates to their commands and clear the selection either way.
TEST_F(MainWindowEditSlots, BooleansClearTheSelection)
{
    // The variable is set before any slot runs. Each case below expects the slot's own name as its
    // first message, at level 0.
    qputenv("OVRA_DUMP_MESSAGE", "1");
    // Boxes b and c are placed 5 along x and 5 along y from a.
    const TDF_Label a = feature_test::ShownBox(doc, 0, 0, 0);
    const TDF_Label b = feature_test::ShownBox(doc, 5, 0, 0);
    const TDF_Label c = feature_test::ShownBox(doc, 0, 5, 0);
    // The refusals cover one, three and zero selected shapes. Chop wants exactly two, so three are
    // refused, while the others want at least two. The last row unites a and b, and that command
    // runs.
    const struct
    {
        Slot slot;
        std::vector<TDF_Label> selected;
        const char* trace;
        const char* refusal; // null: the command runs
    } cases[] = {
        {&SarnTopGUIManager::m_Slot_Unite, {a}, "SarnTopGUIManager::m_Slot_Unite()",
         "Please select at least two shapes to unite."},
        {&SarnTopGUIManager::m_Slot_Chop, {a, b, c}, "SarnTopGUIManager::m_Slot_Chop()",
         "Please select exactly two shapes to chop."},
        {&SarnTopGUIManager::m_Slot_Subtract, {}, "SarnTopGUIManager::m_Slot_Subtract()",
         "Please select at least two shapes to subtract."},
        {&SarnTopGUIManager::m_Slot_Common, {a}, "SarnTopGUIManager::m_Slot_Common()",
         "Please select at least two shapes to intersect."},
        {&SarnTopGUIManager::m_Slot_Unite, {a, b}, "SarnTopGUIManager::m_Slot_Unite()", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.trace);
        std::vector<TopoDS_Shape> shapes;
        for (const TDF_Label& label : k.selected)
            shapes.push_back(ShapeAt(label));
        Select(shapes);
        const std::size_t before = Undos().size();
        MessageCapture messages;
        (Gui()->*k.slot)();
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages()[0], std::make_pair(0, QString::fromLatin1(k.trace)));
        if (k.refusal) {
            // Contains is used rather than a fixed position, because other messages may come
            // between the trace and the refusal.
            EXPECT_TRUE(messages.Contains(QString::fromLatin1(k.refusal))) << messages.Text().toStdString();
            EXPECT_EQ(Undos().size(), before);
        } else {
            ASSERT_EQ(Undos().size(), before + 1);
            EXPECT_NE(Top<UniteCommand>(), nullptr);
        }
        // The selection ends up empty both after a refusal and after a command that ran.
        EXPECT_TRUE(Selected().empty());
    }
}

// Sweep takes the first two selected shapes as section and path; Loft asks two questions.
TEST_F(MainWindowEditSlots, SweepAndLoft)
{
    // A disk of radius 2 at z = 0, a straight path up Z from 0 to 20, and a box far off at x = 50.
    const TDF_Label disk = Shown(doc, Disk(2.0));
    const TDF_Label path = Shown(doc, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 20)).Edge());
    const TDF_Label box = feature_test::ShownBox(doc, 50, 0, 0);
    {
        // Three shapes are selected, but only the first two are taken, in order as section and
        // path, and no prompt is shown.
        Select({ShapeAt(disk), ShapeAt(path), ShapeAt(box)});
        ModalScript script = AnswerPrompts({});
        Gui()->m_Slot_Sweep();
        EXPECT_TRUE(script.Seen().empty());
        auto* c = Top<SweepCommand>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->GetSectionShape().IsSame(ShapeAt(disk)));
        EXPECT_TRUE(c->GetPathShape().IsSame(ShapeAt(path)));
    }
    {
        // The slot counts only; the command judges the kinds.
        const std::size_t before = Undos().size();
        // With the box first, a solid becomes the section. The slot's count check passes, the
        // command refuses, and no command is pushed.
        Select({ShapeAt(box), ShapeAt(path)});
        MessageCapture messages;
        Gui()->m_Slot_Sweep();
        EXPECT_EQ(Undos().size(), before);
        EXPECT_TRUE(messages.Contains("Sweep section cannot be solid/shell.")) << messages.Text().toStdString();
    }
    // The loft sections are a circle of radius 3 at z = 0 and a circle of radius 2 at z = 10.
    const TDF_Label low = Shown(doc, Circle(3.0, 0.0));
    const TDF_Label high = Shown(doc, Circle(2.0, 10.0));
    // In the first row, Yes means solid and No means smooth. In the second row the first box is
    // closed without a button, which gives a non-solid loft, and Yes chooses ruled.
    const struct
    {
        Answer first;
        Answer second;
        bool solid;
        bool ruled;
    } answers[] = {
        {ClickMessageBoxButton(QMessageBox::Yes), ClickMessageBoxButton(QMessageBox::No), true, false},
        {CloseWindow(), ClickMessageBoxButton(QMessageBox::Yes), false, true},
    };
    for (const auto& k : answers) {
        // The selection is set again in each row, so both rows start from the same two circles in
        // the same order.
        Select({ShapeAt(low), ShapeAt(high)});
        const std::size_t before = Undos().size();
        ModalScript script = AnswerPrompts({k.first, k.second});
        Gui()->m_Slot_Loft();
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_EQ(script.Seen()[0].title, "Loft");
        EXPECT_EQ(script.Seen()[0].text, "Create solid?");
        // The solid question defaults to Yes and the ruled question to No.
        EXPECT_EQ(script.Seen()[0].defaultButton, QMessageBox::Yes);
        EXPECT_EQ(script.Seen()[1].title, "Loft");
        EXPECT_EQ(script.Seen()[1].text, "Use ruled loft? (Yes = ruled, No = smooth)");
        EXPECT_EQ(script.Seen()[1].defaultButton, QMessageBox::No);
        ASSERT_EQ(Undos().size(), before + 1);
        auto* c = Top<LoftCommand>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->IsSolid(), k.solid);
        EXPECT_EQ(c->IsRuled(), k.ruled);
        // The compatibility check is on whatever the two answers were.
        EXPECT_TRUE(c->IsCompatibilityChecked());
        EXPECT_EQ(c->GetSections().size(), 2u);
    }
}

// Copy and move ask their offsets when they run; the arrays ask their counts; delete takes
// the shape away; undo and redo step over the last command without landing on a stack.
TEST_F(MainWindowEditSlots, CopyMoveDeleteArraysUndoAndRedo)
{
    qputenv("OVRA_DUMP_MESSAGE", "1");
    const TDF_Label box = feature_test::ShownBox(doc, 0, 0, 0);
    // The count is taken after the first box; every later count is expressed relative to it.
    const int shapes = command_test::ShapeCount();
    {
        Select({ShapeAt(box)});
        // The offset fields are filled with 0, 0 and 5. A Closed() count of 1 shows that one
        // offset dialog was answered, after which the box's low Z is 5.
        edit_test::DialogCloser offset(true, {"0", "0", "5"});
        MessageCapture messages;
        Gui()->m_Slot_MoveShape();
        EXPECT_EQ(offset.Closed(), 1);
        ASSERT_NE(Top<MoveObjectCommand>(), nullptr);
        EXPECT_EQ(messages.Messages().at(0), std::make_pair(0, QStringLiteral("SarnTopGUIManager::m_Slot_MoveShape()")));
        gp_Pnt low, high;
        Bounds(ShapeAt(box), low, high);
        EXPECT_NEAR(low.Z(), 5.0, 1e-6);
    }
    {
        Select({ShapeAt(box)});
        // Copying with offset (20, 0, 0) adds one shape, bringing the count to shapes + 1.
        edit_test::DialogCloser offset(true, {"20", "0", "0"});
        Gui()->m_Slot_CopyShape();
        ASSERT_NE(Top<CopyObjectCommand>(), nullptr);
        EXPECT_EQ(command_test::ShapeCount(), shapes + 1);
    }
    // Each array slot asks for its count first. Rejecting that prompt ends the slot with no
    // command pushed.
    for (Slot slot : {&SarnTopGUIManager::m_Slot_ArrayShape, &SarnTopGUIManager::m_Slot_CircularArrayShape}) {
        Select({ShapeAt(box)});
        const std::size_t before = Undos().size();
        ModalScript script = AnswerPrompts({RejectDialog()});
        (Gui()->*slot)();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].text, "Number of copies:");
        EXPECT_EQ(script.Seen()[0].title,
                  slot == &SarnTopGUIManager::m_Slot_ArrayShape ? "Array" : "Circular Array");
        EXPECT_EQ(Undos().size(), before);
    }
    // A second box raises the count to shapes + 2. Deleting it brings the count back to shapes + 1
    // and leaves its label empty.
    const TDF_Label other = feature_test::ShownBox(doc, 100, 0, 0);
    const std::size_t stacked = Undos().size();
    Select({ShapeAt(other)});
    Gui()->m_Slot_DeleteShape();
    EXPECT_EQ(Undos().size(), stacked + 1);
    EXPECT_EQ(command_test::ShapeCount(), shapes + 1);
    EXPECT_TRUE(ShapeAt(other).IsNull());

    MessageCapture messages;
    // Undo brings the deleted box back (shapes + 2) and moves the delete command from the undo
    // stack to the redo stack.
    Gui()->m_Slot_Undo();
    EXPECT_EQ(command_test::ShapeCount(), shapes + 2);
    EXPECT_EQ(Undos().size(), stacked);
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetRedoStack().size(), 1u);
    // Redo deletes the box again (shapes + 1) and returns the command to the undo stack, which
    // empties the redo stack.
    Gui()->m_Slot_Redo();
    EXPECT_EQ(command_test::ShapeCount(), shapes + 1);
    EXPECT_EQ(Undos().size(), stacked + 1);
    EXPECT_TRUE(OvraCommandManager::GetInstance()->GetRedoStack().empty());
    EXPECT_TRUE(messages.Contains("SarnTopGUIManager::m_Slot_Undo()"));
    EXPECT_TRUE(messages.Contains("SarnTopGUIManager::m_Slot_Redo()"));
}

// Undo with nothing to undo, and redo with nothing to redo, change nothing.
TEST_F(MainWindowEditSlots, UndoAndRedoWithEmptyStacks)
{
    // The box is added through the document, not by a command, so both stacks start empty. Undo
    // and redo find nothing to act on, and the volume stays the same.
    const TDF_Label box = feature_test::ShownBox(doc, 0, 0, 0);
    const double volume = Volume(ShapeAt(box));
    Gui()->m_Slot_Undo();
    Gui()->m_Slot_Redo();
    EXPECT_TRUE(Undos().empty());
    EXPECT_TRUE(OvraCommandManager::GetInstance()->GetRedoStack().empty());
    EXPECT_NEAR(Volume(ShapeAt(box)), volume, 1e-9);
}

} // namespace test_edit_slots_cpp
