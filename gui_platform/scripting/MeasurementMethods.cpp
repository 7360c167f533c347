// The measurement and shape-query slots of the scripting object. They read the document only;
// the remembered measurements replace the last-measurement map when they succeed.

#include "PythonCommandManager.h"

#include "PythonCommandManagerPrivate.h"
#include "ReplayCodec.h"
#include "ShapeLabelMgr.h"
#include "TirvelMeasure.h"

#include <QDebug>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <exception>

namespace {

// Total surface area from OCCT's global surface properties, where Mass() holds the area; the
// volume and length helpers below read Mass() the same way, as volume and as curve length.
double areaOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

double lengthOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    return props.Mass();
}

// The summed measure of the named shapes (or the selected ones), remembered on success; -1
// for no names or a name that matches no shape.
double measureSum(PythonCommandManager& manager, const QStringList& shapes, const char* type,
                  double (*measure)(const TopoDS_Shape&))
{
    // An empty argument list means the current selection, so measureArea() with nothing given sums
    // the selected shapes.
    const QStringList names = shapes.isEmpty() ? manager.getSelectedShapeNames() : shapes;
    if (names.isEmpty())
        return -1.0;
    double total = 0.0;
    for (const QString& name : names) {
        const TopoDS_Shape shape = manager.getShapeByName(name);
        // One unknown name fails the whole call before m_lastMeasurement is touched, so the
        // previous measurement survives and no partial sum is returned.
        if (shape.IsNull())
            return -1.0;
        total += measure(shape);
    }
    // Written only after every name has resolved. Example: names A and B with areas 2.0 and 3.0
    // give value 5.0, shapeCount 2 and shapes [A, B].
    manager.record().m_lastMeasurement = QVariantMap{{"type", QString::fromLatin1(type)},
                                                     {"value", total},
                                                     {"ok", true},
                                                     {"shapeCount", int(names.size())},
                                                     {"shapes", names}};
    return total;
}

// Writes the face's surface type (the GeomAbs_SurfaceType value as an int), area and centre of
// mass into info, plus the plane normal for planar faces. Returns false for a null face or any
// exception, and info may already hold some keys by then.
bool describeFaceInfo(const TopoDS_Face& face, QVariantMap& info)
{
    if (face.IsNull())
        return false;
    try {
        // Standard_True restricts the adaptor to the face's parametric bounds.
        const BRepAdaptor_Surface surface(face, Standard_True);
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        const int type = int(surface.GetType());
        info.insert(QStringLiteral("surface_type"), type);
        info.insert(QStringLiteral("area"), props.Mass());
        const gp_Pnt centre = props.CentreOfMass();
        info.insert(QStringLiteral("center_x"), centre.X());
        info.insert(QStringLiteral("center_y"), centre.Y());
        info.insert(QStringLiteral("center_z"), centre.Z());
        if (surface.GetType() == GeomAbs_Plane) {
            // Taken from the axis of the underlying plane; no face orientation is applied in this
            // code.
            const gp_Dir normal = surface.Plane().Axis().Direction();
            info.insert(QStringLiteral("normal_x"), normal.X());
            info.insert(QStringLiteral("normal_y"), normal.Y());
            info.insert(QStringLiteral("normal_z"), normal.Z());
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

double PythonCommandManager::measureArea(QStringList shapes) { return measureSum(*this, shapes, "area", areaOf); }

double PythonCommandManager::measureVolume(QStringList shapes)
{
    return measureSum(*this, shapes, "volume", volumeOf);
}

// Unlike area and volume, length takes exactly one shape: two names, or two selected shapes,
// return -1 and nothing is recorded.
double PythonCommandManager::measureLength(QStringList shapes)
{
    const QStringList names = shapes.isEmpty() ? getSelectedShapeNames() : shapes;
    if (names.size() != 1)
        return -1.0;
    const TopoDS_Shape shape = getShapeByName(names.first());
    if (shape.IsNull())
        return -1.0;
    const double length = lengthOf(shape);
    // Adds a "shape" key with the single name, besides the list form that measureSum writes.
    record().m_lastMeasurement = QVariantMap{{"type", "length"}, {"value", length},  {"ok", true},
                                             {"shapeCount", 1},  {"shapes", names}, {"shape", names.first()}};
    return length;
}

double PythonCommandManager::shapeDistance(QString name1, QString name2)
{
    const TopoDS_Shape first = getShapeByName(name1);
    const TopoDS_Shape second = getShapeByName(name2);
    if (first.IsNull() || second.IsNull()) {
        qDebug() << "[PyCmd] shapeDistance: shape not found" << name1 << name2;
        return -1.0;
    }
    // A negative result from ComputeDistance counts as failure: it is passed back unchanged and
    // not recorded.
    const double value = TirvelMeasure::ComputeDistance(first, second);
    if (value >= 0.0) {
        record().m_lastMeasurement = QVariantMap{{"type", "distance"}, {"value", value},  {"ok", true},
                                                 {"shapeCount", 2},    {"shape1", name1}, {"shape2", name2}};
    }
    return value;
}

double PythonCommandManager::shapeAngle(QString edgeName1, QString edgeName2)
{
    const TopoDS_Shape first = getShapeByName(edgeName1);
    const TopoDS_Shape second = getShapeByName(edgeName2);
    if (first.IsNull() || second.IsNull()) {
        qDebug() << "[PyCmd] shapeAngle: shape not found" << edgeName1 << edgeName2;
        return -1.0;
    }
    // Same rule as distance: only a non-negative angle becomes the last measurement.
    const double value = TirvelMeasure::ComputeAngle(first, second);
    if (value >= 0.0) {
        record().m_lastMeasurement = QVariantMap{{"type", "angle"},  {"value", value},      {"ok", true},
                                                 {"shapeCount", 2}, {"shape1", edgeName1}, {"shape2", edgeName2}};
    }
    return value;
}

QVariantMap PythonCommandManager::shapeMassProperties(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeMassProperties: shape not found" << name;
        return QVariantMap();
    }
    // An empty map from ComputeMassProperties means failure. Otherwise the type, ok, shapeCount
    // and shape keys are added to that same map, replacing any keys of those names it returned,
    // and the whole map becomes the last measurement.
    QVariantMap props = TirvelMeasure::ComputeMassProperties(shape);
    if (!props.isEmpty()) {
        props.insert(QStringLiteral("type"), QStringLiteral("mass_properties"));
        props.insert(QStringLiteral("ok"), true);
        props.insert(QStringLiteral("shapeCount"), 1);
        props.insert(QStringLiteral("shape"), name);
        record().m_lastMeasurement = props;
    }
    return props;
}

// Returns a copy, so callers cannot change the stored map through it.
QVariantMap PythonCommandManager::getLastMeasurement() const { return record().m_lastMeasurement; }

// Unlike measureVolume, a missing shape gives 0.0 rather than -1, and nothing is recorded, so a
// result of 0 cannot tell a missing shape from one with no volume.
double PythonCommandManager::shapeVolume(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeVolume: shape not found" << name;
        return 0.0;
    }
    return volumeOf(shape);
}

double PythonCommandManager::shapeArea(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeArea: shape not found" << name;
        return 0.0;
    }
    return areaOf(shape);
}

// Gives false both for an unknown name and for a hidden shape.
bool PythonCommandManager::shapeVisible(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeVisible: shape not found" << name;
        return false;
    }
    return ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape);
}

QVariantMap PythonCommandManager::shapeBoundingBox(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeBoundingBox: shape not found" << name;
        return QVariantMap();
    }
    try {
        Bnd_Box box;
        // Standard_True lets the box use triangulation where present. Resetting the gap afterwards
        // drops the tolerance enlargement that Add applied, so Get returns the bare extents.
        BRepBndLib::Add(shape, box, Standard_True);
        box.SetGap(0.0);
        // A shape with no geometry to bound leaves the box void, and that gives the same empty map
        // as a missing shape.
        if (box.IsVoid()) {
            qDebug() << "[PyCmd] shapeBoundingBox: void bounding box for" << name;
            return QVariantMap();
        }
        double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        return QVariantMap{{"xmin", xmin}, {"xmax", xmax}, {"ymin", ymin},
                           {"ymax", ymax}, {"zmin", zmin}, {"zmax", zmax}};
    } catch (const Standard_Failure& failure) {
        qDebug() << "[PyCmd] shapeBoundingBox OCC exception for" << name << ":" << failure.GetMessageString();
    } catch (const std::exception& error) {
        qDebug() << "[PyCmd] shapeBoundingBox std exception for" << name << ":" << error.what();
    } catch (...) {
        qDebug() << "[PyCmd] shapeBoundingBox unknown exception for" << name;
    }
    // Every caught exception falls through to here, so kernel failures and missing shapes both
    // give an empty map.
    return QVariantMap();
}

QVariantMap PythonCommandManager::shapeTopologyInfo(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeTopologyInfo: shape not found" << name;
        return QVariantMap();
    }
    // Standard_True adds geometric checks to the topological ones, so valid is also false for bad
    // geometry.
    const BRepCheck_Analyzer analyzer(shape, Standard_True);
    using Ovra::ReplayCodec::countSubShapes;
    // shapeType is the TopAbs_ShapeEnum value as an int.
    return QVariantMap{{"valid", bool(analyzer.IsValid())},
                       {"shapeType", int(shape.ShapeType())},
                       {"solidCount", countSubShapes(shape, TopAbs_SOLID)},
                       {"shellCount", countSubShapes(shape, TopAbs_SHELL)},
                       {"faceCount", countSubShapes(shape, TopAbs_FACE)},
                       {"edgeCount", countSubShapes(shape, TopAbs_EDGE)},
                       {"vertexCount", countSubShapes(shape, TopAbs_VERTEX)}};
}

QVariantList PythonCommandManager::shapeFaceInfo(QString name)
{
    const TopoDS_Shape shape = getShapeByName(name);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] shapeFaceInfo: shape not found" << name;
        return QVariantList();
    }
    // The indexed map holds each distinct face once and is 1-based, hence i runs from 1 to
    // Extent().
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    QVariantList list;
    for (int i = 1; i <= faces.Extent(); ++i) {
        // face_index is the 0-based position in the map. A face that describeFaceInfo rejects is
        // skipped, so the indices in the list can have gaps, for example 0, 1, 3.
        QVariantMap info{{"face_index", i - 1}};
        if (describeFaceInfo(TopoDS::Face(faces(i)), info))
            list.append(info);
    }
    return list;
}
