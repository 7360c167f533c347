#pragma once
// The display names of editable properties: the row labels of the property grid, and the
// texts the parameter-editing commands compare an edited row's label with. Both libraries
// include this one header so that neither spells a name on its own. Comparisons are exact and
// case-sensitive. These are not the names under which a primitive's parameters are stored in
// the document ("Base Point", "Radius", ...); the commands translate between the two.

#include <QString>

namespace ParameterDisplayNames
{
// Arc
inline const QString ArcEnd = QStringLiteral("Arc End");
inline const QString ArcStart = QStringLiteral("Arc Start");
inline const QString ArcThird = QStringLiteral("Arc Third");
// Bezier curve
inline const QString BezierControlPoints = QStringLiteral("Bezier Control Points");
// Box
inline const QString BoxHeight = QStringLiteral("Height");
inline const QString BoxLength = QStringLiteral("Length");
inline const QString BoxStartPoint = QStringLiteral("StartPoint");
inline const QString BoxWidth = QStringLiteral("Width");
// B-spline curve
inline const QString BSplineControlPoints = QStringLiteral("BSpline Control Points");
// Chamfer feature
inline const QString ChamferDistance = QStringLiteral("Chamfer Distance");
inline const QString ChamferEdges = QStringLiteral("Chamfer Edges");
inline const QString UseSelectedChamferEdges = QStringLiteral("Use Selected Chamfer Edges");
// Circle
inline const QString CircleCenter = QStringLiteral("Circle Center");
inline const QString CircleRadius = QStringLiteral("Circle Radius");
// Every shape
inline const QString Color = QStringLiteral("Color");
// Cone
inline const QString ConeBottomCenter = QStringLiteral("Bottom Center");
inline const QString ConeBottomRadius = QStringLiteral("Bottom Radius");
inline const QString ConeHeight = QStringLiteral("Cone Height");
inline const QString ConeTopRadius = QStringLiteral("Top Radius");
// Cylinder (its base centre has the cone's text: either constant matches either kind's row)
inline const QString CylinderBottomCenter = QStringLiteral("Bottom Center");
inline const QString CylinderHeight = QStringLiteral("Cylinder Height");
inline const QString CylinderRadius = QStringLiteral("Cylinder Radius");
// Every shape
inline const QString DisplayMode = QStringLiteral("Display Mode");
// Draft feature
inline const QString DraftAngle = QStringLiteral("Draft Angle");
inline const QString DraftBase = QStringLiteral("Draft Base");
inline const QString DraftDirection = QStringLiteral("Draft Direction");
inline const QString DraftFaces = QStringLiteral("Draft Faces");
inline const QString UseSelectedDraftFaces = QStringLiteral("Use Selected Draft Faces");
// Ellipse
inline const QString EllipseCenter = QStringLiteral("Ellipse Center");
inline const QString EllipseMajorRadius = QStringLiteral("Ellipse Major Radius");
inline const QString EllipseMinorRadius = QStringLiteral("Ellipse Minor Radius");
// Every shape
inline const QString Enabled = QStringLiteral("Enabled");
// Both extrusion primitives and the extrude feature
inline const QString ExtrudeDirection = QStringLiteral("Extrude Direction");
inline const QString ExtrudeLength = QStringLiteral("Extrude Length");
// A polygonal face (shown only)
inline const QString FaceVertices = QStringLiteral("Face Vertices");
// Fillet feature
inline const QString FilletEdges = QStringLiteral("Fillet Edges");
inline const QString UseSelectedFilletEdges = QStringLiteral("Use Selected Fillet Edges");
inline const QString FilletRadius = QStringLiteral("Fillet Radius");
// Line, and a straight edge in the property grid
inline const QString LineEnd = QStringLiteral("Line End");
inline const QString LineStart = QStringLiteral("Line Start");
// Loft feature
inline const QString LoftCheckCompatibility = QStringLiteral("Loft Check Compatibility");
inline const QString LoftMakeSolid = QStringLiteral("Loft Make Solid");
inline const QString LoftRuled = QStringLiteral("Loft Ruled");
// Every shape
inline const QString Material = QStringLiteral("Material");
inline const QString Name = QStringLiteral("Name");
// Offset feature
inline const QString OffsetDistance = QStringLiteral("Offset Distance");
// A vertex (shown only)
inline const QString PointPosition = QStringLiteral("Point Position");
// Regular polygon
inline const QString PolygonBase = QStringLiteral("Polygon Base");
inline const QString PolygonEdges = QStringLiteral("Polygon Edges");
inline const QString PolygonSecond = QStringLiteral("Polygon Second");
// Sphere and torus angles
inline const QString Angle1 = QStringLiteral("Angle1");
inline const QString Angle2 = QStringLiteral("Angle2");
inline const QString Angle3 = QStringLiteral("Angle3");
// Cone and cylinder sweep angle
inline const QString Angle = QStringLiteral("Angle");
// Box, cone and cylinder axis direction
inline const QString Normal = QStringLiteral("Normal");
// Rectangle
inline const QString RectangleBase = QStringLiteral("Rectangle Base");
inline const QString RectangleLength = QStringLiteral("Rectangle Length");
inline const QString RectangleWidth = QStringLiteral("Rectangle Width");
// Polyhedron (no command accepts these)
inline const QString PolyhedronCenter = QStringLiteral("Polyhedron Center");
inline const QString PolyhedronSegments = QStringLiteral("Polyhedron Segments");
// Revolution primitive and revolve feature
inline const QString RevolveAngle = QStringLiteral("Revolve Angle");
inline const QString RevolveBase = QStringLiteral("Revolve Base");
inline const QString RevolveNormal = QStringLiteral("Revolve Normal");
// Shell feature
inline const QString ShellRemovedFaces = QStringLiteral("Shell Removed Faces");
inline const QString UseSelectedShellFaces = QStringLiteral("Use Selected Shell Faces");
inline const QString ShellThickness = QStringLiteral("Shell Thickness");
// Slice feature
inline const QString SliceBase = QStringLiteral("Slice Base");
inline const QString SliceNormal = QStringLiteral("Slice Normal");
// Sphere
inline const QString SphereCenter = QStringLiteral("Sphere Center");
inline const QString SphereRadius = QStringLiteral("Sphere Radius");
// Sweep features
inline const QString Sweep2Continuity = QStringLiteral("Sweep2 Continuity");
inline const QString SweepScaleEnd = QStringLiteral("Sweep Scale End");
inline const QString SweepScaleLaw = QStringLiteral("Sweep Scale Law");
inline const QString SweepScaleStart = QStringLiteral("Sweep Scale Start");
inline const QString SweepTwistAngle = QStringLiteral("Sweep Twist Angle");
// Torus
inline const QString TorusCenter = QStringLiteral("Torus Center");
inline const QString TorusMajorRadius = QStringLiteral("Torus Major Radius");
inline const QString TorusMinorRadius = QStringLiteral("Torus Minor Radius");
// Every shape
inline const QString Transparent = QStringLiteral("Transparent");
inline const QString Visible = QStringLiteral("Visible");
} // namespace ParameterDisplayNames
