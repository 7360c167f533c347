#pragma once
// The reading of the surface construction transforms (curve projection, surface extension,
// sewing, hole filling, patches, intersections, blends, trims and surface networks), shared by
// their bodies and the pure parameter reading the request fuzz target drives. Texts trimmed,
// name lists cleaned of blanks, optional values at their defaults only when absent; the
// constraint and interior-point lists handed on element by element as given.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace TransformReadings {

struct SurfaceBuild
{
    // The operation's name in messages: "ProjectCurveToSurface", "ExtendSurface", "Sew",
    // "FillHole", "PatchSurface", "IntersectSurfaces", "BlendSurface", "TrimSurface",
    // "SurfaceNetwork".
    QString operation;
    QString name;
    // The input shapes by name; each action reads only its own.
    QString curve;
    QString surface;
    QString face;
    QString boundary;
    QString shape1;
    QString shape2;
    QString edge1;
    QString edge2;
    QString supportFace1;
    QString supportFace2;
    QStringList shapes;
    QStringList boundaries;
    double dirX = 0.0, dirY = 0.0, dirZ = 0.0;
    double distance = 0.0;
    int edgeIndex = 0;
    int continuity = 1;
    int continuityHint = 1;
    double tolerance = 1e-6;
    bool strictValidation = false;
    QVariantList constraints;
    QVariantList interiorPoints;
    double stiffness = 1.0;
    double influence = 1.0;
    bool projectCurve = true;
};

// False for an action that is not a surface construction. Otherwise true, with `refusal` the
// INVALID_ARGUMENT message of the first required argument that is blank (or of a name list
// with fewer than two names), in which case nothing further is read; empty when the required
// arguments are there and the optional ones were read.
bool readSurfaceBuild(const QString& action, const QVariantMap& args, SurfaceBuild& build, QString& refusal);

} // namespace TransformReadings
