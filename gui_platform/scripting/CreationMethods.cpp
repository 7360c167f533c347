// The creation slots of the scripting object: each packs its arguments, runs one named command
// and reports the name of what it made.

#include "PythonCommandManager.h"

#include "PythonCommandManagerPrivate.h"
#include "ShapeLabelSnapshot.h"

namespace {

// The given name, else the one the command gave its shape, else the slot's fallback text.
QString storedName(PythonCommandManager& manager, bool ok, const QString& name, const char* fallback)
{
    // A failed command gives an empty string whatever name was asked for, which is how a script
    // sees the failure.
    if (!ok)
        return QString();
    // A given name is returned as it is, without checking what the command stored.
    if (!name.isEmpty())
        return name;
    // Without a given name the record's last created shape name is used, and when that is empty
    // too the slot's text such as "Box_created" is returned instead of a shape name.
    const QString created = manager.record().m_lastCreatedShapeName;
    return created.isEmpty() ? QString::fromLatin1(fallback) : created;
}

} // namespace

QString PythonCommandManager::createBox(QString name, double length, double width, double height)
{
    // createBox always places the box at the origin; the keys must match the ones boxBlock reads,
    // or its defaults apply.
    const QVariantMap args{{"name", name},     {"x", 0.0},        {"y", 0.0},          {"z", 0.0},
                           {"length", length}, {"width", width}, {"height", height}};
    return storedName(*this, executeCommand(QStringLiteral("Box"), args), name, "Box_created");
}

QString PythonCommandManager::createBoxAt(QString name, double x, double y, double z, double length, double width,
                                          double height)
{
    const QVariantMap args{{"name", name},     {"x", x},         {"y", y},           {"z", z},
                           {"length", length}, {"width", width}, {"height", height}};
    return storedName(*this, executeCommand(QStringLiteral("Box"), args), name, "Box_created");
}

QString PythonCommandManager::createCylinder(QString name, double radius, double height)
{
    // Delegates with the origin and a 360 angle, so both cylinder slots share one argument map and
    // one command run.
    return createCylinderAt(name, 0.0, 0.0, 0.0, radius, height, 360.0);
}

QString PythonCommandManager::createCylinderAt(QString name, double x, double y, double z, double radius,
                                               double height, double angle)
{
    const QVariantMap args{{"name", name},     {"x", x},           {"y", y},         {"z", z},
                           {"radius", radius}, {"height", height}, {"angle", angle}};
    return storedName(*this, executeCommand(QStringLiteral("Cylinder"), args), name, "Cylinder_created");
}

QString PythonCommandManager::createSphere(QString name, double radius)
{
    return createSphereAt(name, 0.0, 0.0, 0.0, radius);
}

QString PythonCommandManager::createSphereAt(QString name, double x, double y, double z, double radius)
{
    const QVariantMap args{{"name", name}, {"x", x}, {"y", y}, {"z", z}, {"radius", radius}};
    return storedName(*this, executeCommand(QStringLiteral("Sphere"), args), name, "Sphere_created");
}

QString PythonCommandManager::createCone(QString name, double radius1, double radius2, double height)
{
    return createConeAt(name, 0.0, 0.0, 0.0, radius1, radius2, height);
}

QString PythonCommandManager::createConeAt(QString name, double x, double y, double z, double radius1, double radius2,
                                           double height)
{
    const QVariantMap args{{"name", name},       {"x", x},           {"y", y},          {"z", z},
                           {"radius1", radius1}, {"radius2", radius2}, {"height", height}};
    return storedName(*this, executeCommand(QStringLiteral("Cone"), args), name, "Cone_created");
}

QString PythonCommandManager::createTorus(QString name, double radius, double sweepRadius)
{
    // The angles passed are the torus block's own defaults.
    return createTorusAt(name, 0.0, 0.0, 0.0, radius, sweepRadius, -180.0, 180.0, 360.0);
}

QString PythonCommandManager::createTorusAt(QString name, double x, double y, double z, double radius,
                                            double sweepRadius, double angle1, double angle2, double angle3)
{
    // torusBlock checks the radii and angles before the command receives them, and returns false
    // on values it rejects.
    const QVariantMap args{{"name", name},     {"x", x},
                           {"y", y},           {"z", z},
                           {"radius", radius}, {"sweepRadius", sweepRadius},
                           {"angle1", angle1}, {"angle2", angle2},
                           {"angle3", angle3}};
    return storedName(*this, executeCommand(QStringLiteral("Torus"), args), name, "Torus_created");
}

QString PythonCommandManager::createLineAt(QString name, double x1, double y1, double z1, double x2, double y2,
                                           double z2)
{
    // The keys x1 to z2 are the ones lineBlock reads; a missing key would fall back to the block's
    // default.
    const QVariantMap args{{"name", name}, {"x1", x1}, {"y1", y1}, {"z1", z1}, {"x2", x2}, {"y2", y2}, {"z2", z2}};
    return storedName(*this, executeCommand(QStringLiteral("Line"), args), name, "Line_created");
}

QString PythonCommandManager::createCircleAt(QString name, double x, double y, double z, double radius)
{
    const QVariantMap args{{"name", name}, {"x", x}, {"y", y}, {"z", z}, {"radius", radius}};
    return storedName(*this, executeCommand(QStringLiteral("Circle"), args), name, "Circle_created");
}

QString PythonCommandManager::createRectangleAt(QString name, double x, double y, double z, double length,
                                                double width)
{
    const QVariantMap args{{"name", name}, {"x", x}, {"y", y}, {"z", z}, {"length", length}, {"width", width}};
    return storedName(*this, executeCommand(QStringLiteral("Rectangle"), args), name, "Rectangle_created");
}

QString PythonCommandManager::createArcAt(QString name, double x1, double y1, double z1, double x2, double y2,
                                          double z2, double x3, double y3, double z3)
{
    // The short keys are used, which arcBlock prefers over startX and its other long forms.
    const QVariantMap args{{"name", name}, {"x1", x1}, {"y1", y1}, {"z1", z1}, {"x2", x2},
                           {"y2", y2},     {"z2", z2}, {"x3", x3}, {"y3", y3}, {"z3", z3}};
    return storedName(*this, executeCommand(QStringLiteral("Arc"), args), name, "Arc_created");
}

QString PythonCommandManager::createEllipseAt(QString name, double x, double y, double z, double majorRadius,
                                              double minorRadius)
{
    const QVariantMap args{{"name", name}, {"x", x}, {"y", y}, {"z", z}, {"majorRadius", majorRadius},
                           {"minorRadius", minorRadius}};
    return storedName(*this, executeCommand(QStringLiteral("Ellipse"), args), name, "Ellipse_created");
}

QString PythonCommandManager::createBezierCurve(QString name, QVariantList points)
{
    // The points go as the list the script gave; the Bezier block refuses fewer than two.
    const QVariantMap args{{"name", name}, {"points", points}};
    return storedName(*this, executeCommand(QStringLiteral("Bezier"), args), name, "Bezier_created");
}

QString PythonCommandManager::createPolygonAt(QString name, double baseX, double baseY, double baseZ, double secondX,
                                              double secondY, double secondZ, int edgeCount)
{
    // "edgeCount" is the key polygonBlock prefers over "numEdge", so the given count always
    // decides.
    const QVariantMap args{{"name", name},       {"baseX", baseX},     {"baseY", baseY},     {"baseZ", baseZ},
                           {"secondX", secondX}, {"secondY", secondY}, {"secondZ", secondZ}, {"edgeCount", edgeCount}};
    return storedName(*this, executeCommand(QStringLiteral("Polygon"), args), name, "Polygon_created");
}

QString PythonCommandManager::createBSplineCurve(QString name, QVariantList points, int degree, bool periodic)
{
    const QVariantMap args{{"name", name}, {"points", points}, {"degree", degree}, {"periodic", periodic}};
    // Taken before the command runs, so the result name can be worked out against the labels that
    // existed beforehand.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    if (!executeCommand(QStringLiteral("CreateBSplineCurve"), args))
        return QString();
    // The name comes from the snapshot, the requested name and the fallback text, not from the
    // record's last created name as in storedName.
    return ShapeLabelSnapshots::resolveCommandResultName(before, name, QStringLiteral("CreateBSplineCurve_Success"));
}
