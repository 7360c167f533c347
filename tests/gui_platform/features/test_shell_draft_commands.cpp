// Shell and draft through the command manager: refusals, per-shape failures, results, the
// recorded face lists, rebuilds, undo and redo.

#include "DressingTestSupport.h"

#include "DraftCommand.h"
#include "ShellCommand.h"
#include "SourceShapeText.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_shell_draft_commands_cpp {

using namespace command_test;
using namespace dressing_test;

namespace {

const double kFive = 5.0 * M_PI / 180.0;

ShellCommand* Shell(const std::vector<TopoDS_Shape>& shapes, double thickness, std::vector<int> faces = {})
{
    auto* command = new ShellCommand();
    command->SetShapes(shapes);
    command->SetThickness(thickness);
    command->SetFaceIndices(faces);
    return command;
}

DraftCommand* Draft(const std::vector<TopoDS_Shape>& shapes, double angle, const gp_Vec& pull,
                    std::vector<int> faces = {})
{
    auto* command = new DraftCommand();
    command->SetShapes(shapes);
    command->SetDraftParameters(angle, 0, 0, 0, pull.X(), pull.Y(), pull.Z());
    command->SetFaceIndices(faces);
    return command;
}

QVariantList Ints(std::initializer_list<int> values)
{
    QVariantList list;
    for (int v : values)
        list.append(v);
    return list;
}

} // namespace

TEST(ShellCommand, RefusalsResultsAndRecords)
{
    const auto doc = feature_test::StartFeatureDocument();
    {
        MessageCapture messages;
        // Status 3 is the refusal code, and the three refusals give exactly three messages: an
        // empty shape list, then a zero thickness, then the smallest positive double.
        EXPECT_EQ(RunUICommand(Shell({}, 1.0)), 3);
        EXPECT_TRUE(messages.Contains("No shape selected for shell."));
        const TDF_Label box = ShownBox(doc);
        EXPECT_EQ(RunUICommand(Shell({ShapeAt(box)}, 0.0)), 3);
        // denorm_min is above zero yet still refused, so the thickness check is more than a test
        // of the sign.
        EXPECT_EQ(RunUICommand(Shell({ShapeAt(box)}, std::numeric_limits<double>::denorm_min())), 3);
        EXPECT_TRUE(messages.Contains("Invalid shell thickness."));
        EXPECT_EQ(messages.Messages().size(), 3u);
    }
    // Each case holds the thickness, the face indices handed in, the expected absolute volume (a
    // negative value skips that check), the faceIndices list as recorded, and how many faceRefs
    // are recorded.
    const struct
    {
        double thickness;
        std::vector<int> faces;
        double volume;
        QVariantList indices;
        int refs;
    } cases[] = {
        {-1.0, {5, 5}, 1000.0 - 8.0 * 8.0 * 9.0, Ints({5}), 1},
        {-1.0, {}, 512.0, Ints({}), 0},
        {-1.0, {40, -2}, 512.0, Ints({-2, 40}), 0},
        {-1.0, {1, 0}, -1.0, Ints({0, 1}), 2},
    };
    // On the 10 box with thickness -1, removing one face leaves an 8 by 8 by 9 cavity, so the
    // volume is 1000 - 576 = 424, and the duplicate 5 is recorded once. With no faces the absolute
    // volume is 8^3 = 512. Indices 40 and -2 give the same 512, are recorded sorted as -2, 40, and
    // get no refs. The indices {1, 0} are recorded sorted, with two refs.
    for (const auto& c : cases) {
        // Each case gets a new box, so earlier shells never feed a later case.
        const TDF_Label box = ShownBox(doc);
        auto* command = Shell({ShapeAt(box)}, c.thickness, c.faces);
        ASSERT_EQ(RunUICommand(command), 0);
        // The shell replaces the shape on the box's own label, so that label is the only result.
        EXPECT_EQ(command->GetResultLabels(), (std::vector<TDF_Label>{box}));
        if (c.volume > 0)
            EXPECT_NEAR(std::fabs(Volume(ShapeAt(box))), c.volume, 1e-6);
        const FeatureHistoryItem* feature = FeatureOf(box);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Shell");
        EXPECT_EQ(feature->name, "Shell");
        EXPECT_EQ(feature->inputs, (std::vector<TDF_Label>{box}));
        // QVariantMap returns its keys sorted, so this compares the complete set of recorded keys,
        // not the order they were inserted in.
        EXPECT_EQ(feature->parameters.keys(), (QStringList{"faceIndices", "faceRefs", "sourceBrep", "thickness"}));
        EXPECT_DOUBLE_EQ(feature->parameters.value("thickness").toDouble(), c.thickness);
        EXPECT_EQ(feature->parameters.value("faceIndices").toList(), c.indices);
        EXPECT_EQ(feature->parameters.value("faceRefs").toList().size(), c.refs);
    }
}

TEST(ShellCommand, OneFailingShapeAmongSeveralRebuildUndoRedo)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label a = ShownBox(doc);
    const TDF_Label b = ShownBox(doc, gp_Pnt(20, 0, 0));
    const TopoDS_Shape beforeA = ShapeAt(a);
    MessageCapture messages;
    // The first shape is a new box with no document label. It is reported and skipped while both
    // labelled boxes are still shelled, so the status stays 0 and the results are a and b in input
    // order.
    auto* command = Shell({BRepPrimAPI_MakeBox(2, 2, 2).Shape(), beforeA, ShapeAt(b)}, -1.0, {5});
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_TRUE(messages.Contains("Shell cannot find shape label.")) << messages.Text().toStdString();
    EXPECT_EQ(command->GetResultLabels(), (std::vector<TDF_Label>{a, b}));
    // Both shelled shapes end up selected.
    EXPECT_EQ(Selection().size(), 2u);
    const TopoDS_Shape afterA = ShapeAt(a);

    ASSERT_TRUE(UndoLast());
    // IsSame shows that undo puts back the very shape object that was there before, and that redo
    // puts back the shelled one.
    EXPECT_TRUE(ShapeAt(a).IsSame(beforeA));
    ASSERT_TRUE(RedoLast());
    EXPECT_TRUE(ShapeAt(a).IsSame(afterA));

    QVariantMap params = FeatureOf(a)->parameters;
    params.insert("thickness", -2.0);
    // Thickness -2 applied to the recorded source leaves a 6 by 6 by 8 cavity: 1000 - 288 = 712.
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(a, params));
    EXPECT_NEAR(std::fabs(Volume(ShapeAt(a))), 1000.0 - 6.0 * 6.0 * 8.0, 1e-6);
    // A second identical rebuild gives the same 712, so each rebuild starts from sourceBrep and
    // not from the shape already shelled.
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(a, params));
    EXPECT_NEAR(std::fabs(Volume(ShapeAt(a))), 1000.0 - 6.0 * 6.0 * 8.0, 1e-6);
    // No thickness means 1 (outward); no source, no rebuild.
    params.remove("thickness");
    ASSERT_TRUE(ShellCommand::RebuildFromParams(a, params));
    // The volume now differs from 712 by more than 1, so the missing thickness did not fall back
    // to the last one used.
    EXPECT_GT(std::fabs(std::fabs(Volume(ShapeAt(a))) - (1000.0 - 6.0 * 6.0 * 8.0)), 1.0);
    const TopoDS_Shape current = ShapeAt(a);
    params.remove("sourceBrep");
    EXPECT_FALSE(ShellCommand::RebuildFromParams(a, params));
    // The refused rebuild leaves the current shape untouched.
    EXPECT_TRUE(ShapeAt(a).IsSame(current));
    ShellCommand idle;
    // A shell command that was never run reports that it has nothing to undo.
    EXPECT_FALSE(idle.Undo());
}

TEST(DraftCommand, RefusalsResultsAndRecords)
{
    const auto doc = feature_test::StartFeatureDocument();
    {
        MessageCapture messages;
        // Draft refusals are no shapes, a zero angle and a zero pull vector; each gives status 3
        // and one message, three in all.
        EXPECT_EQ(RunUICommand(Draft({}, kFive, gp_Vec(0, 0, 1))), 3);
        EXPECT_TRUE(messages.Contains("No shape selected for draft."));
        const TDF_Label box = ShownBox(doc);
        EXPECT_EQ(RunUICommand(Draft({ShapeAt(box)}, 0.0, gp_Vec(0, 0, 1))), 3);
        EXPECT_EQ(RunUICommand(Draft({ShapeAt(box)}, kFive, gp_Vec(0, 0, 0))), 3);
        EXPECT_TRUE(messages.Contains("Invalid draft parameters."));
        EXPECT_EQ(messages.Messages().size(), 3u);
    }
    // The fields are the angle, the faces handed in, the expected status, and faceIndices as
    // recorded.
    const struct
    {
        double angle;
        std::vector<int> faces;
        int status;
        QVariantList indices;
    } cases[] = {
        {kFive, {}, 0, Ints({0, 1, 2, 3})},
        {-kFive, {-1, -4}, 0, Ints({0, 1, 2, 3})},
        {kFive, {2, 0, 2, -1}, 0, Ints({0, 2})},
        {kFive, {40}, 1, {}},
    };
    // With no faces, indices 0 to 3 are recorded. When every index is negative, the record is the
    // same as for no faces. In {2, 0, 2, -1} the duplicate and the negative index drop out,
    // leaving 0, 2 in sorted order. Index 40 fails with status 1.
    for (const auto& c : cases) {
        const TDF_Label box = ShownBox(doc);
        MessageCapture messages;
        auto* command = Draft({ShapeAt(box)}, c.angle, gp_Vec(0, 0, 1), c.faces);
        ASSERT_EQ(RunUICommand(command), c.status);
        if (c.status != 0) {
            EXPECT_TRUE(messages.Contains("Draft failed for a shape."));
            // A failed draft leaves the 1000 box, writes no Draft record and leaves no open
            // transaction.
            EXPECT_NEAR(Volume(ShapeAt(box)), 1000.0, 1e-9);
            EXPECT_NE(FeatureOf(box)->type, "Draft");
            EXPECT_FALSE(doc->HasOpenCommand());
            continue;
        }
        // Every side face drawn in (positive angle) or out with its neutral edge at z = 0.
        EXPECT_GT(std::fabs(Volume(ShapeAt(box)) - 1000.0), 1.0);
        const FeatureHistoryItem* feature = FeatureOf(box);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Draft");
        EXPECT_EQ(feature->name, "Draft");
        EXPECT_EQ(feature->inputs, (std::vector<TDF_Label>{box}));
        // The keys come back sorted because the container is a QVariantMap.
        EXPECT_EQ(feature->parameters.keys(),
                  (QStringList{"angleRad", "faceIndices", "faceRefs", "neutralX", "neutralY", "neutralZ", "pullDirX",
                               "pullDirY", "pullDirZ", "sourceBrep"}));
        EXPECT_DOUBLE_EQ(feature->parameters.value("angleRad").toDouble(), c.angle);
        EXPECT_DOUBLE_EQ(feature->parameters.value("pullDirZ").toDouble(), 1.0);
        EXPECT_EQ(feature->parameters.value("faceIndices").toList(), c.indices);
        EXPECT_EQ(feature->parameters.value("faceRefs").toList().size(), c.indices.size());
    }
}

TEST(DraftCommand, RebuildUndoAndRedo)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    const TopoDS_Shape before = ShapeAt(box);
    ASSERT_EQ(RunUICommand(Draft({before}, kFive, gp_Vec(0, 0, 1))), 0);
    const TopoDS_Shape after = ShapeAt(box);
    const double drafted = Volume(after);
    ASSERT_TRUE(UndoLast());
    EXPECT_TRUE(ShapeAt(box).IsSame(before));
    // Undo also brings the selection back to the original shape alone.
    ASSERT_TRUE(Selection().size() == 1u && Selection()[0].IsSame(before));
    ASSERT_TRUE(RedoLast());
    EXPECT_TRUE(ShapeAt(box).IsSame(after));

    QVariantMap params = FeatureOf(box)->parameters;
    // Doubling five degrees to ten should move the volume further from 1000 than the first draft
    // did.
    params.insert("angleRad", 2.0 * kFive);
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(box, params));
    const double steeper = Volume(ShapeAt(box));
    EXPECT_GT(std::fabs(steeper - 1000.0), std::fabs(drafted - 1000.0));
    // The second rebuild gives the same volume, so the rebuild starts from the recorded source.
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(box, params));
    EXPECT_NEAR(Volume(ShapeAt(box)), steeper, 1e-9);

    const TopoDS_Shape current = ShapeAt(box);
    // The undo count lets the two refusals below show that they added no undo step.
    const int undos = doc->GetAvailableUndos();
    // No angle, a zero stored direction: refused before the document is touched.
    QVariantMap noAngle = params;
    noAngle.remove("angleRad");
    EXPECT_FALSE(DraftCommand::RebuildFromParams(box, noAngle));
    QVariantMap zero = params;
    zero.insert("pullDirX", 0.0);
    zero.insert("pullDirY", 0.0);
    zero.insert("pullDirZ", 0.0);
    EXPECT_FALSE(DraftCommand::RebuildFromParams(box, zero));
    EXPECT_TRUE(ShapeAt(box).IsSame(current));
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    // Without the direction keys it drafts along z, the faces picked again when none is recorded.
    QVariantMap alongZ = params;
    // Taking out the pull components and both face lists still gives the steeper volume. So the
    // default direction matches the recorded +z, and the faces picked again match the ones that
    // were recorded.
    for (const char* key : {"pullDirX", "pullDirY", "pullDirZ", "faceRefs", "faceIndices"})
        alongZ.remove(key);
    ASSERT_TRUE(DraftCommand::RebuildFromParams(box, alongZ));
    EXPECT_NEAR(Volume(ShapeAt(box)), steeper, 1e-6);
}

TEST(DraftCommand, OneFailingShapeAmongSeveral)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label a = ShownBox(doc);
    MessageCapture messages;
    // The unlabelled box is reported and skipped, while the labelled one is drafted and becomes
    // the only result and the only selected shape.
    auto* command = Draft({BRepPrimAPI_MakeBox(2, 2, 2).Shape(), ShapeAt(a)}, kFive, gp_Vec(0, 0, 1));
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_TRUE(messages.Contains("Draft cannot find shape label."));
    EXPECT_EQ(command->GetResultLabels(), (std::vector<TDF_Label>{a}));
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(ShapeAt(a)));
}

} // namespace test_shell_draft_commands_cpp
