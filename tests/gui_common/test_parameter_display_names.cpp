// The display names shared by the property grid and the parameter-editing commands.

#include "GuiCommonTestSupport.h"
#include "ParameterDisplayNames.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace test_parameter_display_names_cpp {

namespace {

// Pairs a ParameterDisplayNames constant with the exact text it must hold.
struct Row
{
    // Holding a pointer means each check reads the constant itself at test time, instead of a copy
    // taken when the table was built.
    const QString* constant;
    const char* text;
};

// Every name, in table order, with the text the property grid shows.
const std::vector<Row>& Rows()
{
    // A function-local static built on the first call to Rows(). Every test and CountMatches then
    // share the same table without rebuilding it.
    static const std::vector<Row> rows = {
        {&ParameterDisplayNames::ArcEnd, "Arc End"},
        {&ParameterDisplayNames::ArcStart, "Arc Start"},
        {&ParameterDisplayNames::ArcThird, "Arc Third"},
        {&ParameterDisplayNames::BezierControlPoints, "Bezier Control Points"},
        {&ParameterDisplayNames::BoxHeight, "Height"},
        {&ParameterDisplayNames::BoxLength, "Length"},
        {&ParameterDisplayNames::BoxStartPoint, "StartPoint"},
        {&ParameterDisplayNames::BoxWidth, "Width"},
        {&ParameterDisplayNames::BSplineControlPoints, "BSpline Control Points"},
        {&ParameterDisplayNames::ChamferDistance, "Chamfer Distance"},
        {&ParameterDisplayNames::ChamferEdges, "Chamfer Edges"},
        {&ParameterDisplayNames::UseSelectedChamferEdges, "Use Selected Chamfer Edges"},
        {&ParameterDisplayNames::CircleCenter, "Circle Center"},
        {&ParameterDisplayNames::CircleRadius, "Circle Radius"},
        {&ParameterDisplayNames::Color, "Color"},
        {&ParameterDisplayNames::ConeBottomCenter, "Bottom Center"},
        {&ParameterDisplayNames::ConeBottomRadius, "Bottom Radius"},
        {&ParameterDisplayNames::ConeHeight, "Cone Height"},
        {&ParameterDisplayNames::ConeTopRadius, "Top Radius"},
        {&ParameterDisplayNames::CylinderBottomCenter, "Bottom Center"},
        {&ParameterDisplayNames::CylinderHeight, "Cylinder Height"},
        {&ParameterDisplayNames::CylinderRadius, "Cylinder Radius"},
        {&ParameterDisplayNames::DisplayMode, "Display Mode"},
        {&ParameterDisplayNames::DraftAngle, "Draft Angle"},
        {&ParameterDisplayNames::DraftBase, "Draft Base"},
        {&ParameterDisplayNames::DraftDirection, "Draft Direction"},
        {&ParameterDisplayNames::DraftFaces, "Draft Faces"},
        {&ParameterDisplayNames::UseSelectedDraftFaces, "Use Selected Draft Faces"},
        {&ParameterDisplayNames::EllipseCenter, "Ellipse Center"},
        {&ParameterDisplayNames::EllipseMajorRadius, "Ellipse Major Radius"},
        {&ParameterDisplayNames::EllipseMinorRadius, "Ellipse Minor Radius"},
        {&ParameterDisplayNames::Enabled, "Enabled"},
        {&ParameterDisplayNames::ExtrudeDirection, "Extrude Direction"},
        {&ParameterDisplayNames::ExtrudeLength, "Extrude Length"},
        {&ParameterDisplayNames::FaceVertices, "Face Vertices"},
        {&ParameterDisplayNames::FilletEdges, "Fillet Edges"},
        {&ParameterDisplayNames::UseSelectedFilletEdges, "Use Selected Fillet Edges"},
        {&ParameterDisplayNames::FilletRadius, "Fillet Radius"},
        {&ParameterDisplayNames::LineEnd, "Line End"},
        {&ParameterDisplayNames::LineStart, "Line Start"},
        {&ParameterDisplayNames::LoftCheckCompatibility, "Loft Check Compatibility"},
        {&ParameterDisplayNames::LoftMakeSolid, "Loft Make Solid"},
        {&ParameterDisplayNames::LoftRuled, "Loft Ruled"},
        {&ParameterDisplayNames::Material, "Material"},
        {&ParameterDisplayNames::Name, "Name"},
        {&ParameterDisplayNames::OffsetDistance, "Offset Distance"},
        {&ParameterDisplayNames::PointPosition, "Point Position"},
        {&ParameterDisplayNames::PolygonBase, "Polygon Base"},
        {&ParameterDisplayNames::PolygonEdges, "Polygon Edges"},
        {&ParameterDisplayNames::PolygonSecond, "Polygon Second"},
        {&ParameterDisplayNames::Angle1, "Angle1"},
        {&ParameterDisplayNames::Angle2, "Angle2"},
        {&ParameterDisplayNames::Angle3, "Angle3"},
        {&ParameterDisplayNames::Angle, "Angle"},
        {&ParameterDisplayNames::Normal, "Normal"},
        {&ParameterDisplayNames::RectangleBase, "Rectangle Base"},
        {&ParameterDisplayNames::RectangleLength, "Rectangle Length"},
        {&ParameterDisplayNames::RectangleWidth, "Rectangle Width"},
        {&ParameterDisplayNames::PolyhedronCenter, "Polyhedron Center"},
        {&ParameterDisplayNames::PolyhedronSegments, "Polyhedron Segments"},
        {&ParameterDisplayNames::RevolveAngle, "Revolve Angle"},
        {&ParameterDisplayNames::RevolveBase, "Revolve Base"},
        {&ParameterDisplayNames::RevolveNormal, "Revolve Normal"},
        {&ParameterDisplayNames::ShellRemovedFaces, "Shell Removed Faces"},
        {&ParameterDisplayNames::UseSelectedShellFaces, "Use Selected Shell Faces"},
        {&ParameterDisplayNames::ShellThickness, "Shell Thickness"},
        {&ParameterDisplayNames::SliceBase, "Slice Base"},
        {&ParameterDisplayNames::SliceNormal, "Slice Normal"},
        {&ParameterDisplayNames::SphereCenter, "Sphere Center"},
        {&ParameterDisplayNames::SphereRadius, "Sphere Radius"},
        {&ParameterDisplayNames::Sweep2Continuity, "Sweep2 Continuity"},
        {&ParameterDisplayNames::SweepScaleEnd, "Sweep Scale End"},
        {&ParameterDisplayNames::SweepScaleLaw, "Sweep Scale Law"},
        {&ParameterDisplayNames::SweepScaleStart, "Sweep Scale Start"},
        {&ParameterDisplayNames::SweepTwistAngle, "Sweep Twist Angle"},
        {&ParameterDisplayNames::TorusCenter, "Torus Center"},
        {&ParameterDisplayNames::TorusMajorRadius, "Torus Major Radius"},
        {&ParameterDisplayNames::TorusMinorRadius, "Torus Minor Radius"},
        {&ParameterDisplayNames::Transparent, "Transparent"},
        {&ParameterDisplayNames::Visible, "Visible"}};
    // Returned by const reference, so callers iterate the static table in place.
    return rows;
}

// Counts the rows whose constant equals the label under QString ==, which is exact in letter case
// and spacing. For example, "Bottom Center" gives 2 (cone and cylinder), "StartPoint" gives 1, and
// "startpoint" gives 0.
int CountMatches(const QString& label)
{
    // Starts at zero, so a label matching no row, the empty label included, returns 0.
    int n = 0;
    for (const Row& row : Rows())
        n += (*row.constant == label) ? 1 : 0;
    return n;
}

// Checks each constant's text against the expected literal.
TEST(ParameterDisplayNames, EveryConstantHoldsItsText)
{
    // Fails if rows are added to or removed from the table without updating this expected size.
    ASSERT_EQ(Rows().size(), 80u);
    for (const Row& row : Rows())
        EXPECT_EQ(*row.constant, QString::fromLatin1(row.text));
}

// Checks that no two constants share a text, apart from the one known pair.
TEST(ParameterDisplayNames, OnlyTheBottomCentreIsShared)
{
    // A std::set keeps one copy of each distinct text, using QString's ordering.
    std::set<QString> texts;
    for (const Row& row : Rows())
        texts.insert(*row.constant);
    // 80 rows but only 79 distinct texts, so exactly one text is repeated.
    EXPECT_EQ(texts.size(), 79u);
    // This is the repeated text: the cone and cylinder bottom centres hold the same string.
    EXPECT_EQ(ParameterDisplayNames::ConeBottomCenter, ParameterDisplayNames::CylinderBottomCenter);
    // Confirms that the shared text occurs in exactly two rows, not three or more.
    EXPECT_EQ(CountMatches(QStringLiteral("Bottom Center")), 2);
}

// Labels that differ from a constant in case, spacing or wording must match no row.
TEST(ParameterDisplayNames, ComparisonIsExact)
{
    // The document's own parameter names, other letter case or spacing: no row.
    for (const char* label : {"Start Point", "startpoint", "STARTPOINT", "Length ", " Length", "length",
                               "Bottom center", "BottomCenter", "Sphere  Radius", "Base Point", "Radius", ""})
        EXPECT_EQ(CountMatches(QString::fromLatin1(label)), 0) << label;
    // The exact spelling does match, which shows the zero counts above come from the differences
    // and not from a broken lookup.
    EXPECT_EQ(CountMatches(QStringLiteral("StartPoint")), 1);
}

} // namespace

} // namespace test_parameter_display_names_cpp
