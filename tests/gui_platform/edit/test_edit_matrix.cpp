// A session through the command manager: two boxes, a length edit from the property grid, a
// move and a subtract, undone five times and redone five times, with bounding boxes,
// volumes, the edited length and the shape count checked after every step.

#include "edit/EditTestSupport.h"

#include "BooleanCommands.h"
#include "BoxShapeParaCreator.h"
#include "OvraCommandManager.h"
#include "ParameterDisplayNames.h"
#include "ParameterUpdateCommands.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveCreateCommands.h"
#include "ShapeLabelMgr.h"
#include "TransformCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_edit_matrix_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

// Record of one label's shape at one moment: whether a shape is there, the two corners of its
// bounding box and its volume. An absent shape keeps the default corners and a volume of 0.
struct ShapeState
{
    bool present = false;
    gp_Pnt low, high;
    double volume = 0.0;
};

struct State
{
    std::vector<ShapeState> shapes;
    double length = 0.0;
    int count = 0;
};

// A null label and a label with no shape both give an absent record, so that Bounds and Volume
// only ever see a real shape.
ShapeState StateOf(const TDF_Label& label)
{
    ShapeState s;
    const TopoDS_Shape shape = label.IsNull() ? TopoDS_Shape() : ShapeAt(label);
    if (shape.IsNull())
        return s;
    s.present = true;
    Bounds(shape, s.low, s.high);
    s.volume = Volume(shape);
    return s;
}

// Reads the box's stored parameters back through its creator and keeps only the length. The point,
// direction and other sizes are output arguments that are filled in and then dropped.
double LengthOf(const TDF_Label& box)
{
    gp_Pnt base;
    gp_Dir normal(1, 0, 0);
    double l = 0, w = 0, h = 0;
    BoxShapeParaCreator().GetParameter(box, base, normal, l, w, h);
    return l;
}

// Gives one record per label, in the order of the labels, and a null label still takes its place
// as an absent record. The length is read only when the first slot holds a shape; otherwise it is
// 0, as in the empty starting state.
State Snapshot(const std::vector<TDF_Label>& labels)
{
    State state;
    for (const TDF_Label& label : labels)
        state.shapes.push_back(StateOf(label));
    state.length = (!labels.empty() && state.shapes[0].present) ? LengthOf(labels[0]) : 0.0;
    state.count = ShapeCount();
    return state;
}

// The size check comes first, so the loop below can index both vectors. Corners are compared by
// distance within 1e-9 and volumes within 1e-6. The length and the shape count must match exactly.
void ExpectSame(const State& actual, const State& expected, const std::string& when)
{
    ASSERT_EQ(actual.shapes.size(), expected.shapes.size()) << when;
    for (std::size_t i = 0; i < actual.shapes.size(); ++i) {
        const ShapeState& a = actual.shapes[i];
        const ShapeState& e = expected.shapes[i];
        ASSERT_EQ(a.present, e.present) << when << " shape " << i;
        if (!a.present)
            continue;
        EXPECT_NEAR(a.low.Distance(e.low), 0.0, 1e-9) << when << " shape " << i;
        EXPECT_NEAR(a.high.Distance(e.high), 0.0, 1e-9) << when << " shape " << i;
        EXPECT_NEAR(a.volume, e.volume, 1e-6) << when << " shape " << i;
    }
    EXPECT_EQ(actual.length, expected.length) << when;
    EXPECT_EQ(actual.count, expected.count) << when;
}

// Same read as LengthOf, but this one returns the base point, which the test compares bit for bit.
gp_Pnt BaseOf(const TDF_Label& box)
{
    gp_Pnt base;
    gp_Dir normal(1, 0, 0);
    double l = 0, w = 0, h = 0;
    BoxShapeParaCreator().GetParameter(box, base, normal, l, w, h);
    return base;
}

} // namespace

TEST(EditSession, FiveCommandsUndoneAndRedoneThroughTheManager)
{
    StartWithDocument();
    // Parametric features are switched off before any command runs, so every step below goes
    // through the plain path.
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    std::vector<State> states;
    // Slot 0 is the first box, slot 1 the second box and slot 2 the subtract result. All three
    // start null, so state 0 records three absent shapes.
    std::vector<TDF_Label> labels(3);
    // states[k] is the document after k commands, for k from 0 (empty) to 5 (after the subtract).
    states.push_back(Snapshot(labels));

    auto* first = new BoxCommand();
    // Base point (0.1, 0.2, 0.3) with all three sizes 10, so the first snapshot shows a volume of
    // 1000.
    const double a[6] = {0.1, 0.2, 0.3, 10, 10, 10};
    first->SetParameters(a);
    ASSERT_EQ(RunUICommand(first), 0);
    labels[0] = first->GetResultLabel();
    states.push_back(Snapshot(labels));

    auto* second = new BoxCommand();
    const double b[6] = {5, 0, 0, 10, 10, 10};
    second->SetParameters(b);
    ASSERT_EQ(RunUICommand(second), 0);
    labels[1] = second->GetResultLabel();
    states.push_back(Snapshot(labels));

    // Goes through the same display name the property grid uses. Status 0 means the command ran.
    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(labels[0]), ParameterDisplayNames::BoxLength,
                                                               20.0)),
              0);
    states.push_back(Snapshot(labels));
    EXPECT_EQ(states.back().length, 20.0);
    // Compared with EXPECT_EQ rather than EXPECT_NEAR, because changing the length must not move
    // the base by even one bit. 0.1, 0.2 and 0.3 have no exact binary form, so any round trip
    // through a narrower type would show here.
    const gp_Pnt exactBase(0.1, 0.2, 0.3);
    EXPECT_EQ(BaseOf(labels[0]).X(), exactBase.X());
    EXPECT_EQ(BaseOf(labels[0]).Y(), exactBase.Y());
    EXPECT_EQ(BaseOf(labels[0]).Z(), exactBase.Z());

    // Box 2 goes from z 0..10 to z 5..15, which is the placement the subtract's expected volume
    // assumes.
    auto* move = new MoveObjectCommand();
    move->SetShapes({ShapeAt(labels[1])});
    move->SetOffset(0, 0, 5);
    ASSERT_EQ(RunUICommand(move), 0);
    states.push_back(Snapshot(labels));

    // The first candidate is the box that is cut from and the second is the cutter. The result
    // gets its own label in slot 2.
    auto* subtract = new SubtractCommand();
    subtract->SetSubtractCandidates({ShapeAt(labels[0]), ShapeAt(labels[1])});
    ASSERT_EQ(RunUICommand(subtract), 0);
    labels[2] = subtract->GetResultLabel();
    states.push_back(Snapshot(labels));
    // Box 1 is 20 x 10 x 10 at (0.1, 0.2, 0.3); box 2 (5..15, 0..10, 5..15) takes a 10 x 9.8 x
    // 5.3 block out of it.
    EXPECT_NEAR(states.back().shapes[2].volume, 2000.0 - 10.0 * 9.8 * 5.3, 1e-6);
    // The count is 1 after the subtract even though the labels of both boxes are still held and
    // snapshotted. The expected volume works out to 2000 - 519.4 = 1480.6.
    EXPECT_EQ(states.back().count, 1);

    // Every state again on the way down, with the result's label kept in view.
    for (int step = 5; step >= 1; --step) {
        // The loop goes from state 5 down to state 1, and each undo must land exactly on the saved
        // state for one step earlier.
        ASSERT_EQ(manager->Undo(), eStatusCode::Success) << "undo to state " << step - 1;
        // The expected state is a copy of the saved one for step - 1, taken from the same three
        // labels, so a shape brought back on a different label would show up as absent.
        ExpectSame(Snapshot(labels), [&] {
            State expected = states[static_cast<std::size_t>(step - 1)];
            expected.shapes.resize(3);
            return expected;
        }(), "after undo to state " + std::to_string(step - 1));
        // State 0 has no box, so the base is checked only where box 1 exists. That includes states
        // 1 and 2, before the length edit.
        if (step - 1 >= 1) {
            EXPECT_EQ(BaseOf(labels[0]).X(), exactBase.X());
            EXPECT_EQ(BaseOf(labels[0]).Z(), exactBase.Z());
        }
    }
    // The five commands were the whole undo stack, so a sixth undo reports an empty stack rather
    // than a failure.
    EXPECT_EQ(manager->Undo(), eStatusCode::StackEmpty);
    // Redo replays in the original order, and after each step the state must match the one saved
    // when that command first ran.
    for (int step = 1; step <= 5; ++step) {
        ASSERT_EQ(manager->Redo(), eStatusCode::Success) << "redo to state " << step;
        ExpectSame(Snapshot(labels), states[static_cast<std::size_t>(step)],
                   "after redo to state " + std::to_string(step));
    }
    EXPECT_EQ(manager->Redo(), eStatusCode::StackEmpty);
}

} // namespace test_edit_matrix_cpp
