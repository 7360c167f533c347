#pragma once
// The parameters of the reference and free-form creation actions (point, axis, plane,
// polyhedron, B-spline, Bezier curve, NURBS surface) read from a checked argument map, as a
// pure step: each reading fills its parameters and answers the handler's "INVALID_ARGUMENT"
// message, or an empty text when the parameters are good. The handlers and the request fuzz
// target share them.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace TirvelFreeForm {

// A reference object made by a named command ("RefPoint", "RefAxis", "RefPlane").
struct ReferenceParameters
{
    QString name;
    // The command's parameter map: "name" and the coordinates under the command's keys.
    QVariantMap command;
};

struct PolyhedronParameters
{
    QString name;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double edgeLength = 10.0;
};

// The points of a B-spline or Bezier curve.
struct CurveParameters
{
    QString name;
    // Every point as [x, y, z]; an entry that is no point stays as it came (the command
    // skips it).
    QVariantList points;
    // Entries as passed, usable or not.
    qsizetype pointCount = 0;
    int degree = 3;
    bool periodic = false;
};

struct SurfaceParameters
{
    QString name;
    // Rows of control points, each point as [x, y, z] where it is one.
    QVariantList grid;
    qsizetype rowCount = 0;
    int degreeU = 3;
    int degreeV = 3;
};

QString readPoint(const QVariantMap& args, ReferenceParameters& out);
QString readAxis(const QVariantMap& args, ReferenceParameters& out);
QString readPlane(const QVariantMap& args, ReferenceParameters& out);
QString readPolyhedron(const QVariantMap& args, PolyhedronParameters& out);
QString readBSpline(const QVariantMap& args, CurveParameters& out);
QString readBezier(const QVariantMap& args, CurveParameters& out);
QString readSurface(const QVariantMap& args, SurfaceParameters& out);

} // namespace TirvelFreeForm
