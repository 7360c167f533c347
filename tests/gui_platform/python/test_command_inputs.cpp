// The input records the dispatcher fills start where a freshly built command of their kind
// starts, so an argument left out keeps the command's own default.

#include "CommandInputs.h"

#include "CurveCreateCommands.h"
#include "FilletCommand.h"
#include "OvraGeometryOp.h"
#include "PrimitiveCreateCommands.h"
#include "PythonCommandManager.h"
#include "ReferenceGeometryCommand.h"

#include "OvraGuiTestApplication.h"

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

namespace test_command_inputs_cpp {

namespace {

// EXPECT_EQ on doubles compares exactly, so each default must match bit for bit, not within a
// tolerance.
void ExpectPoint(const gp_Pnt& point, double x, double y, double z)
{
    EXPECT_EQ(point.X(), x);
    EXPECT_EQ(point.Y(), y);
    EXPECT_EQ(point.Z(), z);
}

} // namespace

TEST(CommandInputs, RecordsStartWhereTheirCommandsStart)
{
    // The command objects below are built only after this call.
    ovra_test::GuiApplication();
    const ArcParams arc;
    const ArcCommand arcCommand;
    // Each freshly built Params record is compared field by field with the command of its kind,
    // both built with no arguments.
    ExpectPoint(arcCommand.m_firstPoint, arc.startX, arc.startY, arc.startZ);
    ExpectPoint(arcCommand.m_secondPoint, arc.endX, arc.endY, arc.endZ);
    ExpectPoint(arcCommand.m_thirdPoint, arc.thirdX, arc.thirdY, arc.thirdZ);
    // Pinning absolute values as well catches a change made to both the record and the command at
    // once.
    ExpectPoint(arcCommand.m_secondPoint, 10.0, 0.0, 0.0);
    ExpectPoint(arcCommand.m_thirdPoint, 5.0, 5.0, 0.0);

    const CircleParams circle;
    const CircleCommand circleCommand;
    ExpectPoint(circleCommand.m_center, circle.centerX, circle.centerY, circle.centerZ);
    // The record's size field is what the command holds as m_radius. Both start at 10.
    EXPECT_EQ(circle.size, 10.0);
    EXPECT_EQ(circleCommand.m_radius, circle.size);

    const CylinderParams cylinder;
    const CylinderCommand cylinderCommand;
    // Only the angle is compared with the command. The record's radius and height are pinned at 0
    // on their own.
    EXPECT_EQ(cylinder.angle, 360.0);
    EXPECT_EQ(cylinderCommand.m_angle, cylinder.angle);
    EXPECT_EQ(cylinder.radius, 0.0);
    EXPECT_EQ(cylinder.height, 0.0);

    const EllipseParams ellipse;
    const EllipseCommand ellipseCommand;
    ExpectPoint(ellipseCommand.m_center, ellipse.centerX, ellipse.centerY, ellipse.centerZ);
    EXPECT_EQ(ellipse.majorRadius, 10.0);
    EXPECT_EQ(ellipse.minorRadius, 5.0);
    EXPECT_EQ(ellipseCommand.m_majorRadius, ellipse.majorRadius);
    EXPECT_EQ(ellipseCommand.m_minorRadius, ellipse.minorRadius);

    const LineParams line;
    const LineCommand lineCommand;
    ExpectPoint(lineCommand.m_startPoint, line.x1, line.y1, line.z1);
    ExpectPoint(lineCommand.m_endPoint, line.x2, line.y2, line.z2);

    const PolygonParams polygon;
    const PolygonCommand polygonCommand;
    ExpectPoint(polygonCommand.m_center, polygon.baseX, polygon.baseY, polygon.baseZ);
    ExpectPoint(polygonCommand.m_secondPoint, polygon.secondX, polygon.secondY, polygon.secondZ);
    ExpectPoint(polygonCommand.m_secondPoint, 10.0, 0.0, 0.0);
    // Polygons start with 6 edges in both the record and the command.
    EXPECT_EQ(polygon.numEdge, 6);
    EXPECT_EQ(polygonCommand.m_edgeCount, polygon.numEdge);

    const RectangleParams rectangle;
    const RectangleCommand rectangleCommand;
    ExpectPoint(rectangleCommand.m_basePoint, rectangle.originX, rectangle.originY, rectangle.originZ);
    EXPECT_EQ(rectangle.length, 10.0);
    EXPECT_EQ(rectangle.width, 10.0);
    EXPECT_EQ(rectangleCommand.m_length, rectangle.length);
    EXPECT_EQ(rectangleCommand.m_width, rectangle.width);
}

TEST(CommandInputs, UntouchedFilletEntriesAndOffsetOptions)
{
    // Every field of an untouched edge entry starts at -1.
    const FilletEdgeSpec edge;
    EXPECT_EQ(edge.edgeIndex, -1);
    EXPECT_EQ(edge.radius, -1.0);
    EXPECT_EQ(edge.radiusStart, -1.0);
    EXPECT_EQ(edge.radiusEnd, -1.0);

    const sOffsetParameter offset;
    EXPECT_EQ(offset.distance, 0.0);
    EXPECT_EQ(offset.offsetMode, 0);
    EXPECT_EQ(offset.joinType, 0);
    // The offset options default to a tolerance of 1e-6, with the intersection and
    // self-intersection flags on and fill off.
    EXPECT_EQ(offset.tolerance, 1e-6);
    EXPECT_TRUE(offset.isIntersection);
    EXPECT_TRUE(offset.isSelfInter);
    EXPECT_FALSE(offset.isFill);

    // The fill flag travels with the options but leaves the offset shape alone.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
    // filled and plain differ only in isFill. Both offset the 2 x 3 x 4 box by 0.5.
    sOffsetParameter filled = offset;
    filled.distance = 0.5;
    filled.isFill = true;
    sOffsetParameter plain = filled;
    plain.isFill = false;
    const TopoDS_Shape withFill = OvraGeometryOp::OffsetObject(box, filled);
    const TopoDS_Shape withoutFill = OvraGeometryOp::OffsetObject(box, plain);
    ASSERT_FALSE(withFill.IsNull());
    ASSERT_FALSE(withoutFill.IsNull());
    GProp_GProps first;
    GProp_GProps second;
    BRepGProp::VolumeProperties(withFill, first);
    BRepGProp::VolumeProperties(withoutFill, second);
    // The box alone holds 2 * 3 * 4 = 24, so a larger volume shows that the offset grew it. Equal
    // volumes, within a few ULPs, show that isFill did not change the shape.
    EXPECT_GT(first.Mass(), 24.0);
    EXPECT_DOUBLE_EQ(first.Mass(), second.Mass());
}

TEST(CommandInputs, AReferenceAxisKeepsItsLengthUntilTwoPointsReplaceIt)
{
    ovra_test::GuiApplication();
    PythonCommandManager manager;
    // Built through the name registry, the same path a script takes.
    std::unique_ptr<IUICommand> command = manager.createCommand(QStringLiteral("RefAxis"));
    auto* axis = dynamic_cast<ReferenceGeometryCommand*>(command.get());
    ASSERT_NE(axis, nullptr);
    // A new axis starts in mode 1 with length 200.
    EXPECT_EQ(axis->GetMode(), 1);
    EXPECT_EQ(axis->GetAxisLength(), 200.0);
    // The points (1,1,1) and (4,5,1) are sqrt(3² + 4² + 0²) = 5 apart, so the length becomes 5
    // while the mode stays 1.
    axis->SetAxisByTwoPoints(gp_Pnt(1, 1, 1), gp_Pnt(4, 5, 1));
    EXPECT_EQ(axis->GetMode(), 1);
    EXPECT_DOUBLE_EQ(axis->GetAxisLength(), 5.0);
    // The plane setters switch the mode.
    axis->SetPoint(gp_Pnt(0, 0, 0));
    // SetPoint moves the command to mode 2, and SetPlaneByPointNormal then moves it to mode 0.
    EXPECT_EQ(axis->GetMode(), 2);
    axis->SetPlaneByPointNormal(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 50.0);
    EXPECT_EQ(axis->GetMode(), 0);
}

} // namespace test_command_inputs_cpp
