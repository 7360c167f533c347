// Signatures of chosen edges and faces, their matching against a rebuilt source shape,
// and the shape text that carries the source shape in a feature's parameters.

#include "FeatureDressingReferences.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <sstream>

namespace FeatureDressingRefs {

namespace {

// Parameter key holding the source shape as BRep text; without it, no reference is refreshed.
const QString kSourceBrep = QStringLiteral("sourceBrep");

double Num(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toDouble();
}

double Sq(double x)
{
    return x * x;
}

// Squared distance between two points whose coordinates sit under separate keys, which may be
// named differently in each map.
double PointDistSq(const QVariantMap& a, const char* ax, const char* ay, const char* az,
                   const QVariantMap& b, const char* bx, const char* by, const char* bz)
{
    return Sq(Num(a, ax) - Num(b, bx)) + Sq(Num(a, ay) - Num(b, by)) + Sq(Num(a, az) - Num(b, bz));
}

// Tells an absent key apart from a stored 0, which the matchers need to detect a missing index or
// type.
int IntOr(const QVariantMap& map, const char* key, int fallback)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() ? value.toInt() : fallback;
}

} // namespace

// ---- shape text -------------------------------------------------------------------------

std::string ShapeToText(const TopoDS_Shape& shape)
{
    // A null shape, or a write that throws, gives an empty string, which ShapeFromText reads back
    // as a null shape.
    if (shape.IsNull())
        return std::string();
    try {
        std::ostringstream stream;
        // Triangulation is written and normals are not, in format version 3.
        BRepTools::Write(shape, stream, Standard_True, Standard_False, TopTools_FormatVersion_VERSION_3);
        return stream.str();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    return std::string();
}

QString ShapeToTextString(const TopoDS_Shape& shape)
{
    const std::string text = ShapeToText(shape);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Callers test the result with IsNull: empty text and a failed read both give a null shape.
TopoDS_Shape ShapeFromText(const std::string& text)
{
    TopoDS_Shape shape;
    if (text.empty())
        return shape;
    try {
        std::istringstream stream(text);
        BRep_Builder builder;
        BRepTools::Read(shape, stream, builder);
    } catch (const Standard_Failure&) {
        shape.Nullify();
    } catch (const std::exception&) {
        shape.Nullify();
    }
    return shape;
}

TopoDS_Shape ShapeFromText(const QVariant& text)
{
    return ShapeFromText(text.toString().toStdString());
}

// ---- signatures -----------------------------------------------------------------------

bool CaptureEdgeSignature(const TopoDS_Edge& edge, QVariantMap& map)
{
    // Records the curve type, the arc length, the point at the middle parameter and both vertex
    // positions. Every value is computed before the first insert, so a false return leaves the map
    // as it was given, whether the cause is a missing vertex or an exception.
    if (edge.IsNull())
        return false;
    try {
        BRepAdaptor_Curve curve(edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        // This is the middle of the parameter range, which is not the arc-length middle on an
        // unevenly parametrised curve.
        const gp_Pnt mid = curve.Value(0.5 * (first + last));
        TopoDS_Vertex v1;
        TopoDS_Vertex v2;
        TopExp::Vertices(edge, v1, v2);
        if (v1.IsNull() || v2.IsNull())
            return false;
        BRepAdaptor_Curve lengthCurve(edge);
        // The length is integrated to a tolerance of 1e-7 over the same parameter range as the
        // midpoint.
        const double length = GCPnts_AbscissaPoint::Length(lengthCurve, first, last, 1e-7);
        const gp_Pnt start = BRep_Tool::Pnt(v1);
        const gp_Pnt end = BRep_Tool::Pnt(v2);
        map.insert(QStringLiteral("curveType"), static_cast<int>(curve.GetType()));
        map.insert(QStringLiteral("length"), length);
        map.insert(QStringLiteral("midX"), mid.X());
        map.insert(QStringLiteral("midY"), mid.Y());
        map.insert(QStringLiteral("midZ"), mid.Z());
        map.insert(QStringLiteral("startX"), start.X());
        map.insert(QStringLiteral("startY"), start.Y());
        map.insert(QStringLiteral("startZ"), start.Z());
        map.insert(QStringLiteral("endX"), end.X());
        map.insert(QStringLiteral("endY"), end.Y());
        map.insert(QStringLiteral("endZ"), end.Z());
        return true;
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    return false;
}

// Records the surface type, the area and the centroid of the face, plus the plane normal for
// planar faces.
bool CaptureFaceSignature(const TopoDS_Face& face, QVariantMap& map)
{
    if (face.IsNull())
        return false;
    try {
        BRepAdaptor_Surface surface(face, Standard_True);
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props, Standard_False, Standard_False);
        const int type = static_cast<int>(surface.GetType());
        const gp_Pnt center = props.CentreOfMass();
        map.insert(QStringLiteral("surfaceType"), type);
        // The Mass of surface properties is the face area, and CentreOfMass is its centroid.
        map.insert(QStringLiteral("area"), props.Mass());
        map.insert(QStringLiteral("centerX"), center.X());
        map.insert(QStringLiteral("centerY"), center.Y());
        map.insert(QStringLiteral("centerZ"), center.Z());
        // Type 0 is the plane in GeomAbs_SurfaceType. Other surfaces get no normal keys, and
        // FaceSignatureDistance compares normals only when both sides have them.
        if (type == 0) {
            const gp_Dir normal = surface.Plane().Axis().Direction();
            map.insert(QStringLiteral("normalX"), normal.X());
            map.insert(QStringLiteral("normalY"), normal.Y());
            map.insert(QStringLiteral("normalZ"), normal.Z());
        }
        return true;
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    return false;
}

// Lower means a closer match. A candidate whose signature cannot be captured scores the largest
// double, so it never beats another. A different curve type adds 1e9, which ranks every same-type
// edge first unless that edge's own distance exceeds 1e9.
double EdgeSignatureDistance(const TopoDS_Edge& edge, const QVariantMap& reference)
{
    QVariantMap c;
    if (!CaptureEdgeSignature(edge, c))
        return std::numeric_limits<double>::max();
    const double penalty =
        IntOr(reference, "curveType", -1) != c.value(QStringLiteral("curveType")).toInt() ? 1e9 : 0.0;
    // Endpoints are compared in both orders and the smaller sum is kept, so a reversed edge still
    // matches. A reference from (0,0,0) to (1,0,0) against a candidate from (1,0,0) to (0,0,0)
    // gives direct 2 and reversed 0.
    const double direct = PointDistSq(reference, "startX", "startY", "startZ", c, "startX", "startY", "startZ") +
                          PointDistSq(reference, "endX", "endY", "endZ", c, "endX", "endY", "endZ");
    const double reversed = PointDistSq(reference, "startX", "startY", "startZ", c, "endX", "endY", "endZ") +
                            PointDistSq(reference, "endX", "endY", "endZ", c, "startX", "startY", "startZ");
    const double mid = PointDistSq(reference, "midX", "midY", "midZ", c, "midX", "midY", "midZ");
    // Squared point distances are summed with the plain length difference, so the terms carry
    // different units.
    return penalty + std::min(direct, reversed) + mid + std::fabs(Num(reference, "length") - Num(c, "length"));
}

double FaceSignatureDistance(const TopoDS_Face& face, const QVariantMap& reference)
{
    QVariantMap c;
    if (!CaptureFaceSignature(face, c))
        return std::numeric_limits<double>::max();
    const double penalty =
        IntOr(reference, "surfaceType", -1) != IntOr(c, "surfaceType", -2) ? 1e9 : 0.0;
    double distance = penalty + std::fabs(Num(reference, "area") - Num(c, "area")) +
                      PointDistSq(reference, "centerX", "centerY", "centerZ", c, "centerX", "centerY", "centerZ");
    if (reference.contains(QStringLiteral("normalX")) && c.contains(QStringLiteral("normalX")))
        distance += PointDistSq(reference, "normalX", "normalY", "normalZ", c, "normalX", "normalY", "normalZ");
    return distance;
}

// ---- matching -------------------------------------------------------------------------

int MatchEdgeReference(const TopTools_IndexedMapOfShape& edges, const QVariantMap& reference)
{
    // Returns a 0-based index into edges, whose own indices start at 1. The stored edgeIndex is
    // returned when the reference lacks its midpoint or endpoints, or when no edge scores below
    // the largest double, as with an empty map. Ties go to the lowest index, since only a strictly
    // smaller distance replaces the best.
    const int fallback = IntOr(reference, "edgeIndex", -1);
    if (!reference.contains(QStringLiteral("midX")) || !reference.contains(QStringLiteral("startX")) ||
        !reference.contains(QStringLiteral("endX")))
        return fallback;
    double best = std::numeric_limits<double>::max();
    int bestIndex = -1;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const double distance = EdgeSignatureDistance(TopoDS::Edge(edges(i)), reference);
        if (distance < best) {
            best = distance;
            bestIndex = i - 1;
        }
    }
    return bestIndex >= 0 ? bestIndex : fallback;
}

int MatchFaceReference(const TopTools_IndexedMapOfShape& faces, const QVariantMap& reference)
{
    // Same rule as for edges, using faceIndex and requiring the centroid and area keys.
    const int fallback = IntOr(reference, "faceIndex", -1);
    if (!reference.contains(QStringLiteral("centerX")) || !reference.contains(QStringLiteral("area")))
        return fallback;
    double best = std::numeric_limits<double>::max();
    int bestIndex = -1;
    for (int i = 1; i <= faces.Extent(); ++i) {
        const double distance = FaceSignatureDistance(TopoDS::Face(faces(i)), reference);
        if (distance < best) {
            best = distance;
            bestIndex = i - 1;
        }
    }
    return bestIndex >= 0 ? bestIndex : fallback;
}

// ---- refreshes --------------------------------------------------------------------------

namespace {

// Chamfer edges and shell/draft faces share one rule; these name the difference.
struct SelectionKind
{
    // Per-kind settings: the subshape type to enumerate, the parameter keys of the index list and
    // the signature list, the index key written into each signature, and the matcher and capture
    // functions. capture takes a TopoDS_Shape so that edge and face capture share one pointer
    // type.
    TopAbs_ShapeEnum shapeType;
    const char* indicesKey;
    const char* refsKey;
    const char* indexKey;
    int (*match)(const TopTools_IndexedMapOfShape&, const QVariantMap&);
    bool (*capture)(const TopoDS_Shape&, QVariantMap&);
};

bool CaptureEdgeOf(const TopoDS_Shape& shape, QVariantMap& map)
{
    return CaptureEdgeSignature(TopoDS::Edge(shape), map);
}

bool CaptureFaceOf(const TopoDS_Shape& shape, QVariantMap& map)
{
    return CaptureFaceSignature(TopoDS::Face(shape), map);
}

// Rebuilds the index list and the signature list against source. A non-empty index list wins and
// its signatures are ignored; the stored signatures are matched only when the list is empty or
// absent. Negative and out-of-range indices are dropped, and the set sorts them and removes
// duplicates: [3, 1, 3, -1] on a source with 5 edges gives [1, 3]. Every other parameter is copied
// unchanged.
QVariantMap RefreshSelection(const QVariantMap& parameters, const TopoDS_Shape& source,
                             const SelectionKind& kind)
{
    QVariantMap output = parameters;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(source, kind.shapeType, map);

    std::set<int> indices;
    const QVariantList given = parameters.value(QLatin1String(kind.indicesKey)).toList();
    if (!given.isEmpty()) {
        for (const QVariant& value : given) {
            const int index = value.toInt();
            if (index >= 0)
                indices.insert(index);
        }
    } else {
        for (const QVariant& ref : parameters.value(QLatin1String(kind.refsKey)).toList()) {
            const int index = kind.match(map, ref.toMap());
            if (index >= 0)
                indices.insert(index);
        }
    }

    QVariantList newIndices;
    QVariantList newRefs;
    for (int index : indices) {
        if (index >= map.Extent())
            continue;
        newIndices.append(index);
        QVariantMap ref;
        ref.insert(QLatin1String(kind.indexKey), index);
        // The IndexedMap is 1-based. An index whose capture fails stays in the index list but gets
        // no signature.
        if (kind.capture(map(index + 1), ref))
            newRefs.append(ref);
    }
    output.insert(QLatin1String(kind.indicesKey), newIndices);
    output.insert(QLatin1String(kind.refsKey), newRefs);
    return output;
}

} // namespace

QVariantMap RefreshEdgeSelection(const QVariantMap& parameters, const TopoDS_Shape& source)
{
    // Built once on the first call and shared by later calls.
    static const SelectionKind kind{TopAbs_EDGE, "edgeIndices", "edgeRefs", "edgeIndex",
                                    &MatchEdgeReference, &CaptureEdgeOf};
    return RefreshSelection(parameters, source, kind);
}

QVariantMap RefreshFaceSelection(const QVariantMap& parameters, const TopoDS_Shape& source)
{
    static const SelectionKind kind{TopAbs_FACE, "faceIndices", "faceRefs", "faceIndex",
                                    &MatchFaceReference, &CaptureFaceOf};
    return RefreshSelection(parameters, source, kind);
}

// Each fillet spec carries its own index and signature. A stored edgeIndex of 0 or more is used as
// it is, and the signature is matched only when the index is missing or negative. Specs that
// resolve to nothing, or past the last edge, are dropped. In each kept spec, the fresh signature
// overwrites the stale signature keys while the spec's other keys stay.
QVariantMap RefreshEdgeRadiusSpecs(const QVariantMap& parameters, const TopoDS_Shape& source)
{
    QVariantMap output = parameters;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(source, TopAbs_EDGE, edges);
    QVariantList specs;
    for (const QVariant& value : parameters.value(QStringLiteral("edgeRadiusSpecs")).toList()) {
        QVariantMap radiusEntry = value.toMap();
        int index = IntOr(radiusEntry, "edgeIndex", -1);
        if (index < 0) {
            index = MatchEdgeReference(edges, radiusEntry);
            if (index < 0)
                continue;
        }
        if (index >= edges.Extent())
            continue;
        radiusEntry.insert(QStringLiteral("edgeIndex"), index);
        QVariantMap signature;
        signature.insert(QStringLiteral("edgeIndex"), index);
        if (CaptureEdgeSignature(TopoDS::Edge(edges(index + 1)), signature)) {
            for (auto it = signature.constBegin(); it != signature.constEnd(); ++it)
                radiusEntry.insert(it.key(), it.value());
        }
        specs.append(radiusEntry);
    }
    output.insert(QStringLiteral("edgeRadiusSpecs"), specs);
    return output;
}

// Refreshes only Fillet, Chamfer, Shell and Draft parameters. It returns them unchanged when the
// source text is absent or does not read back as a shape. Fillet goes to the radius specs, Chamfer
// to edges, and Shell and Draft to faces.
QVariantMap RefreshDressingReferences(const std::string& type, const QVariantMap& parameters)
{
    if (!parameters.contains(kSourceBrep))
        return parameters;
    const bool fillet = type == "Fillet";
    const bool chamfer = type == "Chamfer";
    const bool faces = type == "Shell" || type == "Draft";
    if (!fillet && !chamfer && !faces)
        return parameters;
    const TopoDS_Shape source = ShapeFromText(parameters.value(kSourceBrep));
    if (source.IsNull())
        return parameters;
    if (fillet)
        return RefreshEdgeRadiusSpecs(parameters, source);
    if (chamfer)
        return RefreshEdgeSelection(parameters, source);
    return RefreshFaceSelection(parameters, source);
}

} // namespace FeatureDressingRefs
