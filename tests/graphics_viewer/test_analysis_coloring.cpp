// False colours of surface analyses on a displayed shape: grid interpolation, the point
// scalars face by face, the colour map, clearing, and the shape manager's entry points.

#include "AnalysisColoringHelper.h"
#include "OvraShapeManager.h"
#include "ShapeActorStore.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkActor.h>
#include <vtkDataArray.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

#include <gtest/gtest.h>

namespace test_analysis_coloring_cpp {

namespace {

// A 2 x 2 grid over [0, 1] x [0, 1]: values (0,0)=0, (0,1)=10, (1,0)=20, (1,1)=30.
AnalysisColoringGrid SquareGrid(int faceIndex)
{
    // Values are laid out with u as the outer index, value[i * vCount + j] at u sample i and v
    // sample j. That is why (1,0) reads 20 and (0,1) reads 10.
    AnalysisColoringGrid grid;
    grid.faceIndex = faceIndex;
    grid.uMin = 0.0;
    grid.uMax = 1.0;
    grid.vMin = 0.0;
    grid.vMax = 1.0;
    grid.uCount = 2;
    grid.vCount = 2;
    grid.values = {0.0, 10.0, 20.0, 30.0};
    grid.minValue = 0.0;
    grid.maxValue = 30.0;
    return grid;
}

AnalysisColoringGrid ConstantGrid(int faceIndex, double value)
{
    // All four samples are equal, so any (u, v), whether inside the wide bounds or clamped to
    // them, interpolates to exactly the given value.
    AnalysisColoringGrid grid;
    grid.faceIndex = faceIndex;
    grid.uMin = -1e3;
    grid.uMax = 1e3;
    grid.vMin = -1e3;
    grid.vMax = 1e3;
    grid.uCount = 2;
    grid.vCount = 2;
    grid.values = {value, value, value, value};
    grid.minValue = value;
    grid.maxValue = value;
    return grid;
}

// A box shown by the shape manager: its shape, face poly data and face actor.
struct ShownBox
{
    // The box is shown through the manager first. The actor and the face poly data are then
    // fetched by the shape's id, so the tests read and change the manager's own entry.
    ShownBox()
    {
        manager.AddOccShape(shape);
        actor = manager.GetVtkActor(shape);
        poly = manager.Store().Entry(manager.getIdFromShape(shape))->facePolyData;
    }
    // Walks the faces in TopExp_Explorer order, counting from 1, and returns that face's
    // triangulation node count. An index below 1 or past the box's six faces returns 0. The face
    // must already be meshed, since its triangulation is dereferenced.
    int NodesOfFace(int faceIndex) const
    {
        int f = 0;
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            if (++f == faceIndex) {
                TopLoc_Location location;
                return BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location)->NbNodes();
            }
        }
        return 0;
    }
    // Null when the actor's mapper is not a vtkPolyDataMapper.
    vtkPolyDataMapper* Mapper() const { return vtkPolyDataMapper::SafeDownCast(actor->GetMapper()); }

    TopoDS_Shape shape = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    OvraShapeManager manager;
    vtkSmartPointer<vtkActor> actor;
    vtkSmartPointer<vtkPolyData> poly;
};

// Bilinear interpolation is checked against SquareGrid. The centre (0.5, 0.5) averages the four
// values to 15, and (0.25, 0) lies a quarter of the way from 0 to 20, giving 5. Points outside the
// grid are clamped first, so (-3, 0.5) becomes (0, 0.5), halfway between 0 and 10.
TEST(AnalysisColoring, GridInterpolation)
{
    // A single u sample is too few to interpolate, so this grid must fall back to its minimum, -5.
    // The next grid has no values and must fall back to 7.
    AnalysisColoringGrid single = SquareGrid(1);
    single.uCount = 1;
    single.minValue = -5.0;
    AnalysisColoringGrid empty = SquareGrid(1);
    empty.values.clear();
    empty.minValue = 7.0;
    const struct
    {
        AnalysisColoringGrid grid;
        double u, v, expected;
    } cases[] = {
        {SquareGrid(1), 0.0, 0.0, 0.0},
        {SquareGrid(1), 1.0, 1.0, 30.0},
        {SquareGrid(1), 0.5, 0.5, 15.0},
        {SquareGrid(1), 0.0, 1.0, 10.0},
        {SquareGrid(1), 1.0, 0.0, 20.0},
        {SquareGrid(1), 0.25, 0.0, 5.0},
        // Outside the grid: clamped to its nearest edge.
        {SquareGrid(1), -3.0, 0.5, 5.0},
        {SquareGrid(1), 4.0, 9.0, 30.0},
        // Too few samples or no values: the grid's minimum.
        {single, 0.5, 0.5, -5.0},
        {empty, 0.5, 0.5, 7.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AnalysisColoringHelper::InterpolateGrid(c.grid, c.u, c.v), c.expected, 1e-9) << c.u << " " << c.v;
}

// ConstantGrid(99, ...) names a face the box does not have, so no face gets a grid: every point
// gets 0, and the lookup table keeps a default range of 0 to 90 for draft or 0 to 1 for thickness.
// In both cases the mapper is switched to colour by point scalars through a 256-entry table whose
// hue runs from 0.667 down to 0.
TEST(AnalysisColoring, GridsOfNoFaceColourEveryPointZeroOverTheDefaultRange)
{
    const struct
    {
        bool draft;
        const char* name;
        double rangeMax;
    } cases[] = {{true, "DraftAngle", 90.0}, {false, "Thickness", 1.0}};
    for (const auto& c : cases) {
        ShownBox box;
        const std::vector<AnalysisColoringGrid> grids{ConstantGrid(99, 5.0)};
        const bool applied = c.draft
            ? AnalysisColoringHelper::ApplyDraftColoring(box.shape, box.poly, box.actor, grids)
            : AnalysisColoringHelper::ApplyThicknessColoring(box.shape, box.poly, box.actor, grids);
        ASSERT_TRUE(applied);
        vtkDataArray* scalars = box.poly->GetPointData()->GetScalars();
        ASSERT_NE(scalars, nullptr);
        EXPECT_STREQ(scalars->GetName(), c.name);
        // One scalar per mesh point, so no point is left without a value.
        ASSERT_EQ(scalars->GetNumberOfTuples(), box.poly->GetNumberOfPoints());
        for (vtkIdType i = 0; i < scalars->GetNumberOfTuples(); ++i)
            ASSERT_EQ(scalars->GetTuple1(i), 0.0) << i;
        vtkPolyDataMapper* mapper = box.Mapper();
        ASSERT_NE(mapper, nullptr);
        EXPECT_TRUE(mapper->GetScalarVisibility());
        EXPECT_EQ(mapper->GetScalarMode(), VTK_SCALAR_MODE_USE_POINT_DATA);
        EXPECT_EQ(mapper->GetColorMode(), VTK_COLOR_MODE_MAP_SCALARS);
        EXPECT_TRUE(mapper->GetUseLookupTableScalarRange());
        auto* table = vtkLookupTable::SafeDownCast(mapper->GetLookupTable());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetNumberOfTableValues(), 256);
        EXPECT_DOUBLE_EQ(table->GetRange()[0], 0.0);
        EXPECT_DOUBLE_EQ(table->GetRange()[1], c.rangeMax);
        EXPECT_DOUBLE_EQ(table->GetHueRange()[0], 0.667);
        EXPECT_DOUBLE_EQ(table->GetHueRange()[1], 0.0);
    }
}

// The poly data holds the faces' nodes back to back in explorer order. Walking faces 1 to 6 and
// advancing k by each face's node count therefore visits every scalar once, and k ending at the
// point count shows that no point lies outside a face's block.
TEST(AnalysisColoring, EachFaceTakesItsOwnGridInMeshOrder)
{
    for (const bool draft : {true, false}) {
        ShownBox box;
        // Face 2 reads 5 everywhere, face 4 reads 8; the others have no grid.
        const std::vector<AnalysisColoringGrid> grids{ConstantGrid(2, 5.0), ConstantGrid(4, 8.0)};
        ASSERT_TRUE(draft ? AnalysisColoringHelper::ApplyDraftColoring(box.shape, box.poly, box.actor, grids)
                          : AnalysisColoringHelper::ApplyThicknessColoring(box.shape, box.poly, box.actor, grids));
        vtkDataArray* scalars = box.poly->GetPointData()->GetScalars();
        vtkIdType k = 0;
        for (int face = 1; face <= 6; ++face) {
            const double expected = face == 2 ? 5.0 : face == 4 ? 8.0 : 0.0;
            // Compared as floats, so the check still holds if the scalar array keeps single
            // precision.
            for (int n = 0; n < box.NodesOfFace(face); ++n, ++k)
                ASSERT_FLOAT_EQ(static_cast<float>(scalars->GetTuple1(k)), static_cast<float>(expected)) << face;
        }
        EXPECT_EQ(k, box.poly->GetNumberOfPoints());
        // The range spans the interpolated values only.
        auto* table = vtkLookupTable::SafeDownCast(box.Mapper()->GetLookupTable());
        // Here the range is 5 from face 2 and 8 from face 4; the zeros of the other four faces do
        // not pull the low end down to 0.
        EXPECT_DOUBLE_EQ(table->GetRange()[0], 5.0);
        EXPECT_DOUBLE_EQ(table->GetRange()[1], 8.0);
    }
}

// A second analysis replaces the active scalars: after thickness and then draft, the active array
// is DraftAngle. Clearing removes both named arrays, turns scalar colouring off, and also accepts
// null poly data and a null actor.
TEST(AnalysisColoring, DraftAfterThicknessReplacesTheScalarsAndClearRemovesBoth)
{
    ShownBox box;
    const std::vector<AnalysisColoringGrid> grids{ConstantGrid(1, 2.0)};
    ASSERT_TRUE(AnalysisColoringHelper::ApplyThicknessColoring(box.shape, box.poly, box.actor, grids));
    ASSERT_TRUE(AnalysisColoringHelper::ApplyDraftColoring(box.shape, box.poly, box.actor, grids));
    EXPECT_STREQ(box.poly->GetPointData()->GetScalars()->GetName(), "DraftAngle");

    AnalysisColoringHelper::ClearAnalysisColoring(box.poly, box.actor);
    EXPECT_EQ(box.poly->GetPointData()->GetArray("DraftAngle"), nullptr);
    EXPECT_EQ(box.poly->GetPointData()->GetArray("Thickness"), nullptr);
    EXPECT_FALSE(box.Mapper()->GetScalarVisibility());
    AnalysisColoringHelper::ClearAnalysisColoring(nullptr, nullptr); // nothing to clear
}

// Each refused input (an empty grid list, a null shape, null poly data, a null actor, or poly data
// with no points) returns false. The box is left without scalars and with its scalar visibility as
// before.
TEST(AnalysisColoring, RefusedInputsChangeNothing)
{
    ShownBox box;
    const bool visibleBefore = box.Mapper()->GetScalarVisibility();
    const std::vector<AnalysisColoringGrid> none;
    const std::vector<AnalysisColoringGrid> grids{ConstantGrid(1, 2.0)};
    vtkNew<vtkPolyData> pointless;
    EXPECT_FALSE(AnalysisColoringHelper::ApplyDraftColoring(box.shape, box.poly, box.actor, none));
    EXPECT_FALSE(AnalysisColoringHelper::ApplyThicknessColoring(box.shape, box.poly, box.actor, none));
    EXPECT_FALSE(AnalysisColoringHelper::ApplyDraftColoring(TopoDS_Shape(), box.poly, box.actor, grids));
    EXPECT_FALSE(AnalysisColoringHelper::ApplyDraftColoring(box.shape, nullptr, box.actor, grids));
    EXPECT_FALSE(AnalysisColoringHelper::ApplyDraftColoring(box.shape, box.poly, nullptr, grids));
    EXPECT_FALSE(AnalysisColoringHelper::ApplyDraftColoring(box.shape, pointless, box.actor, grids));
    EXPECT_EQ(box.poly->GetPointData()->GetScalars(), nullptr);
    EXPECT_EQ(box.Mapper()->GetScalarVisibility(), visibleBefore);
}

// The box's faces together have more nodes than these three points, so faces that would run past
// the end are skipped. The call still succeeds, and the scalar array is sized to the mesh's own
// three points.
TEST(AnalysisColoring, MeshShorterThanTheShapesNodesIsNeverWrittenPast)
{
    ShownBox box;
    // A mesh of three points only: the faces whose nodes it cannot hold are left out.
    vtkNew<vtkPolyData> small;
    vtkNew<vtkPoints> points;
    for (int i = 0; i < 3; ++i)
        points->InsertNextPoint(i, 0, 0);
    small->SetPoints(points);
    const std::vector<AnalysisColoringGrid> grids{ConstantGrid(1, 2.0)};
    ASSERT_TRUE(AnalysisColoringHelper::ApplyThicknessColoring(box.shape, small, box.actor, grids));
    EXPECT_EQ(small->GetPointData()->GetScalars()->GetNumberOfTuples(), 3);
}

// The kind string is matched exactly: "draft" and "thickness" apply their arrays, while
// "curvature" and the capitalised "Draft" apply nothing. After a successful apply, the manager's
// clear removes the array and turns scalar colouring off.
TEST(AnalysisColoring, ShapeManagerAppliesByKindAndClears)
{
    const std::vector<AnalysisColoringGrid> grids{ConstantGrid(1, 2.0)};
    const struct
    {
        const char* kind;
        const char* array; // nullptr: nothing applied
    } cases[] = {{"draft", "DraftAngle"}, {"thickness", "Thickness"}, {"curvature", nullptr}, {"Draft", nullptr}};
    for (const auto& c : cases) {
        ShownBox box;
        box.manager.ApplyAnalysisColoring(box.shape, c.kind, grids);
        vtkDataArray* scalars = box.poly->GetPointData()->GetScalars();
        if (!c.array) {
            EXPECT_EQ(scalars, nullptr) << c.kind;
            continue;
        }
        ASSERT_NE(scalars, nullptr) << c.kind;
        EXPECT_STREQ(scalars->GetName(), c.array);
        box.manager.ClearAnalysisColoring(box.shape);
        EXPECT_EQ(box.poly->GetPointData()->GetArray(c.array), nullptr);
        EXPECT_FALSE(box.Mapper()->GetScalarVisibility());
    }

    // An empty list or a shape the manager does not show: nothing.
    ShownBox box;
    box.manager.ApplyAnalysisColoring(box.shape, "draft", {});
    // A freshly made box is a different shape from the shown one, so the manager finds no entry
    // for it. Neither this apply nor the clear below touches the shown box.
    box.manager.ApplyAnalysisColoring(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), "draft", grids);
    box.manager.ClearAnalysisColoring(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
    EXPECT_EQ(box.poly->GetPointData()->GetScalars(), nullptr);
}

} // namespace

} // namespace test_analysis_coloring_cpp
