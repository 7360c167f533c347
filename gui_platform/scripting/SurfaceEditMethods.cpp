// The curve and surface edit slots of the scripting object: six run a named command, the
// intersection adds its section curves itself in one document transaction, shown in
// wireframe.

#include "PythonCommandManager.h"

#include "AdvancedSurfaceOp.h"
#include "ScriptingDispatch.h"

#include <Standard_Failure.hxx>

#include <cmath>

using ScriptingDispatch::runSnapshotCommand;

// Packs the arguments under the keys the ExtendCurve command reads and hands them to
// runSnapshotCommand, passing name both inside the map and as its own argument; the slot returns
// whatever that call returns.
QString PythonCommandManager::extendCurve(QString name, QString curveShape, double distance, bool atEnd)
{
    // Distance and atEnd are passed through unchanged; no range check happens here, so a zero or
    // negative distance reaches the command as given.
    const QVariantMap args{{"name", name}, {"curve", curveShape}, {"distance", distance}, {"atEnd", atEnd}};
    return runSnapshotCommand(*this, QStringLiteral("ExtendCurve"), args, name, QStringLiteral("ExtendCurve_Success"),
                              false);
}

QString PythonCommandManager::offsetCurve(QString name, QString curveShape, double distance)
{
    const QVariantMap args{{"name", name}, {"curve", curveShape}, {"distance", distance}};
    return runSnapshotCommand(*this, QStringLiteral("OffsetCurve"), args, name, QStringLiteral("OffsetCurve_Success"),
                              false);
}

// The two parameters are passed in the order given; nothing here sorts them, so u1 greater than u2
// reaches the command as is.
QString PythonCommandManager::trimCurve(QString name, QString curveShape, double u1, double u2)
{
    const QVariantMap args{{"name", name}, {"curve", curveShape}, {"u1", u1}, {"u2", u2}};
    return runSnapshotCommand(*this, QStringLiteral("TrimCurve"), args, name, QStringLiteral("TrimCurve_Success"),
                              false);
}

QString PythonCommandManager::extendSurface(QString name, QString faceShape, double distance, int edgeIndex,
                                            int continuity)
{
    // Neither edgeIndex nor continuity is clamped here; both go to the command exactly as the
    // script passed them.
    const QVariantMap args{{"name", name},
                           {"face", faceShape},
                           {"distance", distance},
                           {"edgeIndex", edgeIndex},
                           {"continuity", continuity}};
    return runSnapshotCommand(*this, QStringLiteral("ExtendSurface"), args, name,
                              QStringLiteral("ExtendSurface_Success"), false);
}

QString PythonCommandManager::projectCurveToSurface(QString name, QString curveShape, QString surfaceShape, double dirX,
                                                    double dirY, double dirZ)
{
    QVariantMap args{{"name", name}, {"curve", curveShape}, {"surface", surfaceShape}};
    // Without a direction the command projects along the surface normal.
    constexpr double kNegligible = 1e-12;
    // A direction counts only when one component exceeds 1e-12 in magnitude: (0, 0, 1e-13) adds no
    // keys at all, while (0, 0, -2) adds all three, unnormalised.
    if (std::abs(dirX) > kNegligible || std::abs(dirY) > kNegligible || std::abs(dirZ) > kNegligible) {
        args.insert(QStringLiteral("dirX"), dirX);
        args.insert(QStringLiteral("dirY"), dirY);
        args.insert(QStringLiteral("dirZ"), dirZ);
    }
    return runSnapshotCommand(*this, QStringLiteral("ProjectCurveToSurface"), args, name,
                              QStringLiteral("ProjectCurveToSurface_Success"), false);
}

QString PythonCommandManager::trimSurfaceShape(QString name, QString faceName, QString trimmingCurveName,
                                               bool projectCurve)
{
    // The face and the trimming curve travel as names; projectCurve is passed as a flag beside
    // them.
    const QVariantMap args{
        {"name", name}, {"face", faceName}, {"trimmingCurve", trimmingCurveName}, {"projectCurve", projectCurve}};
    return runSnapshotCommand(*this, QStringLiteral("TrimSurface"), args, name, QStringLiteral("TrimSurface_Success"),
                              false);
}

// Unlike the other slots here, this one runs no named command and computes the section itself
// before adding it to the document.
QString PythonCommandManager::intersectSurfacesShape(QString name, QString shape1Name, QString shape2Name)
{
    // Empty names return an empty string before any shape lookup happens.
    if (shape1Name.isEmpty() || shape2Name.isEmpty())
        return QString();
    const TopoDS_Shape first = getShapeByName(shape1Name);
    const TopoDS_Shape second = getShapeByName(shape2Name);
    // A name that matches no shape yields a null shape, and either null one ends the slot with an
    // empty string.
    if (first.IsNull() || second.IsNull())
        return QString();
    TopoDS_Shape section;
    // Only a Standard_Failure from the kernel is turned into an empty result; any other exception
    // type leaves the slot.
    try {
        section = AdvancedSurfaceOp::IntersectSurfaces(first, second);
    } catch (const Standard_Failure&) {
        return QString();
    }
    // The section is stored under the requested name with the replay tag "Intersect" and the
    // display mode "wireframe", and its result is returned as the slot's result.
    return ScriptingDispatch::addReplayShapeToDocument(this, name, section, QStringLiteral("Intersect"),
                                                       QStringLiteral("wireframe"));
}
