#pragma once
// The arguments of the solid and planar-curve creation actions as their handlers use them,
// read as a pure step (arguments in, parameters or the refusal out) that the handlers and the
// request fuzz target share. Numbers read as the value's conversion (0 when it does not
// convert); a default applies only to an absent key.

#include <QString>
#include <QVariantMap>

namespace TirvelCreation {

enum class SolidKind
{
    Box,
    Cylinder,
    Sphere,
    Cone,
    Torus,
};

struct SolidParameters
{
    QString name;
    // The kind's "_at" form: the solid goes at (x, y, z), else at the origin.
    bool placed = false;
    double x = 0.0, y = 0.0, z = 0.0;
    double length = 0.0, width = 0.0, height = 0.0; // box; height also cylinder and cone
    double radius = 0.0;                            // cylinder, sphere; torus: major radius
    double angle = 360.0;                           // placed cylinder
    double radius1 = 0.0, radius2 = 0.0;            // cone
    double sweepRadius = 0.0;                       // torus: minor radius
    double angle1 = -180.0, angle2 = 180.0, angle3 = 360.0; // torus
};

// The kind's parameters; false with the refusal when the name is missing. The torus's ranges
// are the shape document's rule, which the handler applies next.
bool readSolidParameters(SolidKind kind, const QString& action, const QVariantMap& args, SolidParameters& out,
                         QString* refusal);

enum class CurveKind
{
    Line,
    Circle,
    Rectangle,
    Arc,
    Ellipse,
    Polygon,
};

struct CurveParameters
{
    QString name;
    // Line: p1, p2; arc: p1, p2, p3; polygon: p1 the base point, p2 the second point.
    double p1[3] = {0.0, 0.0, 0.0};
    double p2[3] = {0.0, 0.0, 0.0};
    double p3[3] = {0.0, 0.0, 0.0};
    // Circle and ellipse centre, rectangle corner.
    double x = 0.0, y = 0.0, z = 0.0;
    double radius = 0.0;                      // circle
    double length = 0.0, width = 0.0;         // rectangle
    double majorRadius = 0.0, minorRadius = 0.0; // ellipse
    int edgeCount = 0;                        // polygon
};

// The fewest edges of a polygon.
constexpr int kMinimumPolygonEdges = 3;

// The kind's parameters (both forms of a curve read the same); false with the refusal when the
// name is missing or a polygon has fewer than three edges.
bool readCurveParameters(CurveKind kind, const QVariantMap& args, CurveParameters& out, QString* refusal);

} // namespace TirvelCreation
