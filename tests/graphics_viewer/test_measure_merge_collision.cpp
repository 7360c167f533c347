// The measures, actor merging, the collision result display and the pick-object operation.

#include "DrawOpMgr.h"
#include "DrawerOutput.h"
#include "OvraCollisionResultVisualizer.h"
#include "OvraSelectionMgr.h"
#include "PickPointGeneral.h"
#include "TirvelMeasure.h"
#include "ViewerTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopExp_Explorer.hxx>

#include <vtkActorCollection.h>
#include <vtkPropCollection.h>
#include <vtkNew.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_measure_merge_collision_cpp {

namespace {

using viewer_test::MakeBox;

TopoDS_Shape Segment(const gp_Pnt& a, const gp_Pnt& b)
{
    // A single straight edge between the two points.
    return BRepBuilderAPI_MakeEdge(a, b).Shape();
}

// Messages delivered to the panel while the object lives.
class Messages
{
public:
    Messages()
    {
        // The connection has m_listening as its context object. It is dropped when the Messages
        // object is destroyed, so the lambda never runs on a dead `this`, and only messages sent
        // during this object's life are recorded as (level, text).
        QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, &m_listening,
            [this](int level, const QString& text) { lines.push_back({level, text.toStdString()}); });
    }
    std::vector<std::pair<int, std::string>> lines;

private:
    QObject m_listening;
};

void Select(const std::vector<TopoDS_Shape>& shapes)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // The selection manager is a singleton, so it is cleared first so that each case holds exactly
    // the given shapes.
    selection->ClearSelList();
    for (const TopoDS_Shape& s : shapes)
        selection->AddToSelectionList(s);
}

// ---- measures ----------------------------------------------------------------------------

TEST(Measure, AnglesDistancesAndMassProperties)
{
    const TopoDS_Shape x = Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    const TopoDS_Shape y = Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 2, 0));
    const TopoDS_Shape back = Segment(gp_Pnt(5, 1, 0), gp_Pnt(3, 1, 0));
    EXPECT_NEAR(TirvelMeasure::ComputeAngle(x, y), 90.0, 1e-9);
    // The angle depends on edge direction, not only on the line: `back` runs from x = 5 to x = 3,
    // opposite to `x`, giving 180 rather than 0.
    EXPECT_NEAR(TirvelMeasure::ComputeAngle(x, back), 180.0, 1e-9);
    const TopoDS_Shape cube = MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    // A face in place of an edge is reported as -1.
    EXPECT_EQ(TirvelMeasure::ComputeAngle(x, TopExp_Explorer(cube, TopAbs_FACE).Current()), -1.0);

    EXPECT_NEAR(TirvelMeasure::ComputeDistance(cube, MakeBox(gp_Pnt(1, 0, 0), 1, 1, 1)), 0.0, 1e-9);
    // The boxes span x 0–1 and 3–4, so the gap is 3 - 1 = 2. Touching boxes give 0, and a null
    // shape gives -1.
    EXPECT_NEAR(TirvelMeasure::ComputeDistance(cube, MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1)), 2.0, 1e-9);
    EXPECT_EQ(TirvelMeasure::ComputeDistance(cube, TopoDS_Shape()), -1.0);

    const QMap<QString, QVariant> m = TirvelMeasure::ComputeMassProperties(cube);
    EXPECT_NEAR(m["volume"].toDouble(), 1.0, 1e-9);
    EXPECT_NEAR(m["centerOfMassX"].toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(m["centerOfMassY"].toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(m["centerOfMassZ"].toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(m["surfaceArea"].toDouble(), 6.0, 1e-9);
    // The unit cube has twelve edges of length 1, so the total edge length is 12.
    EXPECT_NEAR(m["linearMass"].toDouble(), 12.0, 1e-9);
    const QVariantList rows = m["inertiaMatrix"].toList();
    ASSERT_EQ(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        const QVariantList row = rows[r].toList();
        ASSERT_EQ(row.size(), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(row[c].toDouble(), r == c ? 1.0 / 6.0 : 0.0, 1e-9) << r << c;
    }
    // A null shape yields an empty map rather than zeros.
    EXPECT_TRUE(TirvelMeasure::ComputeMassProperties(TopoDS_Shape()).isEmpty());
}

TEST(Measure, InteractiveMeasuresReportOneLine)
{
    viewer_test::Application();
    const TopoDS_Shape x = Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    const TopoDS_Shape y = Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 2, 0));
    const TopoDS_Shape cube = MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape big = MakeBox(gp_Pnt(5, 0, 0), 2, 1, 1);
    struct Case
    {
        void (*measure)();
        std::vector<TopoDS_Shape> selection;
        int level;
        std::string text;
    };
    const Case cases[] = {
        {&TirvelMeasure::MeasureAngle, {x, y}, 0, " Angle: 90.0000 degrees"},
        {&TirvelMeasure::MeasureAngle, {x}, 2, "Select two edges to measure angle"},
        {&TirvelMeasure::MeasureAngle, {x, cube}, 2, "Both selections must be edges"},
        {&TirvelMeasure::MeasureArea, {cube}, 0, " Area is: 6"},
        {&TirvelMeasure::MeasureArea, {}, 0, "Select Faces first"},
        {&TirvelMeasure::MeasureDistance, {cube, big}, 0, " Minimum Distance: 4"},
        {&TirvelMeasure::MeasureDistance, {cube}, 2, "Select at least two shapes/faces/edges to measure distance"},
        {&TirvelMeasure::MeasureDistance, {cube, TopoDS_Shape()}, 2, "Distance cannot be measured for the selected shapes."},
        {&TirvelMeasure::MeasureLineLength, {y}, 0, " Length is: 2"},
        {&TirvelMeasure::MeasureLineLength, {x, y}, 1, "Select only one Line first"},
        {&TirvelMeasure::MeasureVolume, {cube, big}, 0, " Mass is: 3"},
        {&TirvelMeasure::MeasureVolume, {}, 2, "Select solid object first"},
    };
    for (const Case& c : cases) {
        Select(c.selection);
        // A null shape cannot enter the selection list: put it there directly.
        if (c.selection.size() == 2 && c.selection[1].IsNull())
            OvraSelectionMgr::GetInstance()->GetshapeListNoptr().push_back(TopoDS_Shape());
        // Made after Select so that only the measure's own message is counted. Exactly one line
        // must arrive, with the exact level and text, leading space included.
        Messages messages;
        c.measure();
        ASSERT_EQ(messages.lines.size(), 1u) << c.text;
        EXPECT_EQ(messages.lines[0].first, c.level) << c.text;
        EXPECT_EQ(messages.lines[0].second, c.text);
    }
    // The singleton selection is left empty so that later tests do not inherit these shapes.
    OvraSelectionMgr::GetInstance()->ClearSelList();
}

// ---- merging -----------------------------------------------------------------------------

class MergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh document, then every actor is removed, so that the renderer holds nothing but
        // what this fixture adds back.
        viewer_test::NewDocument();
        renderer = viewer.GetRenderer();
        // Start from a renderer holding only our actors (and the text actors, which stay).
        for (const auto& actor : Actors())
            renderer->RemoveActor(actor);
        std::vector<TopoDS_Shape> boxes;
        for (int i = 0; i < 7; ++i) {
            boxes.push_back(MakeBox(gp_Pnt(3 * i, 0, 0), 1, 1, 1));
            // Adding a shape may create several actors. The loop that follows throws them all away
            // again and keeps only the face actors.
            viewer.AddShapeToViewer_Raw(boxes.back());
        }
        // Only the seven face actors stay, in the order the boxes came.
        for (const auto& actor : Actors())
            renderer->RemoveActor(actor);
        for (const TopoDS_Shape& box : boxes) {
            // The face actor is found through the viewer's map, keyed by the box's TShape, and
            // added back in box order so that index i in `faces` matches box i.
            faces.push_back(viewer.GetTopoDSShapeToActorMap().at(box.TShape()).actor);
            renderer->AddActor(faces.back());
        }
        for (int i = 0; i < 7; ++i)
            faces[i]->GetProperty()->SetColor(0.1 * i, 0.5, 0.5);
    }
    // The actors the renderer holds itself (the centre axes are no actor).
    std::vector<vtkSmartPointer<vtkActor>> Actors()
    {
        std::vector<vtkSmartPointer<vtkActor>> list;
        vtkPropCollection* props = renderer->GetViewProps();
        vtkCollectionSimpleIterator it;
        props->InitTraversal(it);
        while (vtkProp* prop = props->GetNextProp(it)) {
            // Only vtkActor props are collected. The title text is a vtkTextActor, which is not a
            // vtkActor, so it never shows up here. The smart pointers keep removed actors alive.
            if (vtkActor* actor = vtkActor::SafeDownCast(prop))
                list.emplace_back(actor);
        }
        return list;
    }

    viewer_test::SizedViewer sized;
    viewer_test::TestViewer& viewer = sized.viewer;
    vtkRenderer* renderer = nullptr;
    std::vector<vtkSmartPointer<vtkActor>> faces;
};

TEST_F(MergeTest, SevenIntoThreeGivesGroupsOfThreeTwoAndTwo)
{
    ASSERT_EQ(faces.size(), 7u);
    const vtkIdType perBox = vtkPolyData::SafeDownCast(faces[0]->GetMapper()->GetInput())->GetNumberOfPolys();
    const std::vector<vtkSmartPointer<vtkActor>> merged = SarnBasicViewer::MergeActors(faces, 3);
    ASSERT_EQ(merged.size(), 3u);
    // Seven into three leaves a remainder of one, which goes to the first group: 3 + 2 + 2.
    const vtkIdType expected[3] = {3 * perBox, 2 * perBox, 2 * perBox};
    const double firstRed[3] = {0.0, 0.3, 0.5}; // groups start at 0, 3 and 5
    for (int g = 0; g < 3; ++g) {
        // The mapper is updated first so that its input holds the merged polygons before they are
        // counted.
        merged[g]->GetMapper()->Update();
        EXPECT_EQ(vtkPolyData::SafeDownCast(merged[g]->GetMapper()->GetInput())->GetNumberOfPolys(), expected[g]);
        EXPECT_NEAR(merged[g]->GetProperty()->GetColor()[0], firstRed[g], 1e-9);
    }
    EXPECT_THROW(SarnBasicViewer::MergeActors(faces, 0), std::invalid_argument);
    // Zero groups and more groups than actors (8 for 7) are rejected with invalid_argument.
    EXPECT_THROW(SarnBasicViewer::MergeActors(faces, 8), std::invalid_argument);
    // Asking for as many groups as there are actors gives one merged actor per original.
    EXPECT_EQ(SarnBasicViewer::MergeActors(faces, 7).size(), 7u);
}

TEST_F(MergeTest, MergeAsOneThenSeparateAndABadCountChangesNothing)
{
    Messages messages;
    viewer.MergeActorByNumber(9);
    ASSERT_EQ(messages.lines.size(), 1u);
    // 9 exceeds the seven actors, so the viewer reports it at level 2 instead of throwing, and the
    // renderer is untouched.
    EXPECT_EQ(messages.lines[0], (std::pair<int, std::string>{2, "Invalid number of actors to merge into."}));
    EXPECT_EQ(Actors().size(), 7u);

    // Separating before any merge does nothing.
    viewer.SeparateRenderActors();
    EXPECT_EQ(Actors().size(), 7u);

    viewer.MergeActorAsOne();
    std::vector<vtkSmartPointer<vtkActor>> now = Actors();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(now[0]->GetProperty()->GetColor()[0], 0.0, 1e-9); // the first actor's look
    EXPECT_TRUE(renderer->HasViewProp(viewer.GetTitleTextActor())); // not an actor: untouched

    viewer.SeparateRenderActors();
    now = Actors();
    ASSERT_EQ(now.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(now[i], faces[i]);
}

TEST_F(MergeTest, ActorsWithoutPolyDataStayUnmerged)
{
    vtkNew<vtkActor> bare; // no mapper
    renderer->AddActor(bare);
    viewer.MergeActorByNumber(2);
    const std::vector<vtkSmartPointer<vtkActor>> now = Actors();
    ASSERT_EQ(now.size(), 3u);
    // The mapper-less actor is kept as it is and placed first. The seven box faces become two
    // merged actors.
    EXPECT_EQ(now[0].GetPointer(), bare.GetPointer());
    viewer.SeparateRenderActors();
    // Separation returns the seven faces and still keeps the bare actor: 8.
    EXPECT_EQ(Actors().size(), 8u);
}

// ---- collision display -------------------------------------------------------------------

OvraCollisionResult Result(int a, int b, OvraCollisionResult::State state, double distance = 0.0)
{
    OvraCollisionResult r;
    r.firstIndex = a;
    r.secondIndex = b;
    r.state = state;
    r.minDistance = distance;
    return r;
}

std::array<double, 3> ColourOf(vtkActor* actor)
{
    double c[3];
    actor->GetProperty()->GetColor(c);
    // Copied into a std::array so that EXPECT_EQ can compare all three channels exactly.
    return {c[0], c[1], c[2]};
}

TEST(CollisionDisplay, ActorsByStateOrderAndOptions)
{
    // Part 2 at x = 0.5 overlaps part 0. Part 1 at x = 3 touches neither.
    const std::vector<TopoDS_Shape> parts{MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1), MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1),
        MakeBox(gp_Pnt(0.5, 0, 0), 1, 1, 1)};
    OvraCollisionResultVisualizer visualizer;

    // All clear, clear parts off: nothing.
    EXPECT_TRUE(visualizer.createActors({Result(0, 1, OvraCollisionResult::Clear, 5.0)}, parts).empty());

    // Intersecting 0 and 2 with an overlap solid.
    OvraCollisionResult hit = Result(0, 2, OvraCollisionResult::Intersect);
    hit.overlapShape = MakeBox(gp_Pnt(0.5, 0, 0), 0.5, 1, 1);
    // The overlap solid's actor comes first, followed by one actor for each of the two parts named
    // in the result.
    std::vector<vtkSmartPointer<vtkActor>> actors = visualizer.createActors({hit}, parts);
    ASSERT_EQ(actors.size(), 3u); // overlap, part 0, part 2
    EXPECT_EQ(ColourOf(actors[0]), (std::array<double, 3>{1.0, 0.2, 0.2}));
    EXPECT_NEAR(actors[0]->GetProperty()->GetOpacity(), 0.7, 1e-12);
    EXPECT_EQ(ColourOf(actors[1]), (std::array<double, 3>{1.0, 0.0, 0.0}));
    EXPECT_NEAR(actors[1]->GetProperty()->GetOpacity(), 0.9, 1e-12);
    // The part actors cannot be picked.
    EXPECT_FALSE(actors[1]->GetPickable());

    // Clear parts on: part 1 alone in green, last.
    OvraCollisionResultVisualizer::VisualizationOptions options;
    options.showClearParts = true;
    visualizer.setOptions(options);
    actors = visualizer.createActors({hit}, parts);
    ASSERT_EQ(actors.size(), 4u);
    EXPECT_EQ(ColourOf(actors[3]), (std::array<double, 3>{0.0, 0.8, 0.0}));
    double bounds[6];
    actors[3]->GetBounds(bounds);
    // A minimum x of 3 shows that the green actor is part 1, the one part in no result.
    EXPECT_NEAR(bounds[0], 3.0, 1e-6);

    // Contact at distance 0: no line; apart by 2 with closest points: a line first.
    visualizer.setOptions(OvraCollisionResultVisualizer::VisualizationOptions());
    // With distance 0 no connecting line is made: only the two part actors.
    EXPECT_EQ(visualizer.createActors({Result(0, 1, OvraCollisionResult::Contact)}, parts).size(), 2u);
    OvraCollisionResult apart = Result(0, 1, OvraCollisionResult::Contact, 2.0);
    apart.closestPointA = gp_Pnt(1, 0.5, 0.5);
    apart.closestPointB = gp_Pnt(3, 0.5, 0.5);
    actors = visualizer.createActors({apart}, parts);
    ASSERT_EQ(actors.size(), 3u);
    // The line between the closest points comes before the part actors, in light blue and 3 wide.
    // Contact parts are then tinted yellow.
    EXPECT_EQ(ColourOf(actors[0]), (std::array<double, 3>{0.0, 0.5, 1.0}));
    EXPECT_NEAR(actors[0]->GetProperty()->GetLineWidth(), 3.0, 1e-6);
    EXPECT_EQ(ColourOf(actors[1]), (std::array<double, 3>{1.0, 1.0, 0.0}));
    apart.closestPointB = gp_Pnt(1, 0.5, 0.5 + 1e-7);
    // Closest points only 1e-7 apart give no line.
    EXPECT_EQ(visualizer.createActors({apart}, parts).size(), 2u);

    // Part B -1 tints part A only.
    EXPECT_EQ(visualizer.createActors({Result(0, -1, OvraCollisionResult::Containment)}, parts).size(), 1u);

    double grey[3];
    // The test expects grey for a state value of 4.
    visualizer.getColorForState(4, grey);
    EXPECT_EQ(grey[0], 0.5);
    EXPECT_EQ(grey[2], 0.5);
}

TEST(CollisionDisplay, TheSecondDisplayReplacesTheFirst)
{
    const std::vector<TopoDS_Shape> parts{MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1), MakeBox(gp_Pnt(0.5, 0, 0), 1, 1, 1)};
    vtkNew<vtkRenderer> renderer;
    OvraCollisionResultVisualizer visualizer;
    visualizer.addToRenderer(renderer, {Result(0, 1, OvraCollisionResult::Intersect)}, parts);
    // No overlap shape was set, so an intersect result gives the two part actors and nothing else.
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 2);
    visualizer.addToRenderer(renderer, {Result(0, 1, OvraCollisionResult::Contact)}, parts);
    // The second call takes out the first call's actors before adding its own, so the count stays
    // at 2 instead of reaching 4.
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 2);
    EXPECT_EQ(visualizer.actors().size(), 2u);
    // With a null renderer nothing is removed, and the visualizer keeps its actor list.
    visualizer.clearFromRenderer(nullptr); // nothing, the list stays
    EXPECT_EQ(visualizer.actors().size(), 2u);
    visualizer.clearFromRenderer(renderer);
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
}

// ---- pick-object operation ---------------------------------------------------------------

TEST(PickObjectOperation, AnnouncesItselfAndConsumesClicks)
{
    viewer_test::SizedViewer sized;
    // Made before StartOp so that the start announcement is caught.
    Messages messages;
    auto* op = new PickPointGeneral;
    DrawOpMgr* ops = DrawOpMgr::GetInstance();
    ops->StartOp(op, &sized.viewer);
    const double point[3] = {1, 2, 3};
    EXPECT_TRUE(ops->ProcessMouseEvent(&sized.viewer, DrawOpMgr::EnLButtonUp, point));
    EXPECT_TRUE(ops->ProcessMouseEvent(&sized.viewer, DrawOpMgr::EnMouseMove, point));
    // Left button up and mouse move are consumed (true). Left button down and right button up are
    // passed on (false). None of these ends the operation.
    EXPECT_FALSE(ops->ProcessMouseEvent(&sized.viewer, DrawOpMgr::EnLButtonDown, point));
    EXPECT_FALSE(ops->ProcessMouseEvent(&sized.viewer, DrawOpMgr::EnRButtonUp, point));
    EXPECT_FALSE(op->IsActionFinished());
    ops->EndOp(op, &sized.viewer);
    ASSERT_EQ(messages.lines.size(), 2u);
    EXPECT_EQ(messages.lines[0], (std::pair<int, std::string>{0, "Pick Object:"}));
    // The operation announces itself once when it starts and once when it ends, both at level 0.
    EXPECT_EQ(messages.lines[1], (std::pair<int, std::string>{0, "Pick Done:"}));
}

} // namespace

} // namespace test_measure_merge_collision_cpp
