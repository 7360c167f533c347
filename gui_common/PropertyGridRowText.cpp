// The text forms and value readers of the property grid's feature and primitive rows.

#include "PropertyGridRows.h"

#include "FeatureDressingReferences.h"
#include "FeatureHistoryManager.h"
#include "GlobalParaMeterMgr.h"
#include "OvraSelectionMgr.h"
#include "ParameterDisplayNames.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <QRegularExpression>
#include <QStringList>

#include <unordered_map>

namespace PDN = ParameterDisplayNames;

namespace OvraPropertyGridRows {

namespace {

// Returns true only for a numeric value above zero. number is set even when the result is false,
// e.g. for 0 or "-2".
bool PositiveNumber(const QVariant& value, double& number)
{
    bool ok = false;
    number = value.toDouble(&ok);
    return ok && number > 0.0;
}

// Accepts plain digits only, so "-1", "+2" and " 3" fail. Text too large for an int fails through
// toInt.
bool NonNegativeInteger(const QString& text, int& number)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    number = text.toInt(&ok);
    return ok;
}

} // namespace

// Looks up by feature id first and accepts the result when no label is given or the label matches.
// Otherwise it falls back to a label lookup. With no usable id and a null label it returns
// nullptr.
const FeatureHistoryItem* findFeatureItem(const TDF_Label& label, int featureId)
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    if (featureId > 0) {
        const FeatureHistoryItem* feature = history.GetFeature(featureId);
        if (feature != nullptr && (label.IsNull() || label == feature->label))
            return feature;
    }
    if (label.IsNull())
        return nullptr;
    return history.GetFeatureByLabel(label);
}

// Picks the radius to display for a fillet: the first edge record with a positive constant radius
// or a positive start radius. Failing that, it uses the "radius" parameter, or 1.0 when that is
// missing or not numeric.
double filletDisplayRadius(const QVariantMap& parameters)
{
    const QVariantList specs = parameters.value(QStringLiteral("edgeRadiusSpecs")).toList();
    for (const QVariant& entry : specs) {
        const QVariantMap edgeRecord = entry.toMap();
        double radius = 0.0;
        if (PositiveNumber(edgeRecord.value(QStringLiteral("radius")), radius))
            return radius;
        if (PositiveNumber(edgeRecord.value(QStringLiteral("radiusStart")), radius))
            return radius;
    }
    bool ok = false;
    const double radius = parameters.value(QStringLiteral("radius"), 1.0).toDouble(&ok);
    return ok ? radius : 1.0;
}

// Formats one part per record, joined by "; ": "3:2.5" for a constant radius, "4:1->2" for a
// varying one, or just "7" when neither radius is positive. Records whose edgeIndex is missing or
// negative are dropped.
QString formatEdgeRadiusSpecs(const QVariantList& specs)
{
    QStringList parts;
    for (const QVariant& entry : specs) {
        const QVariantMap edgeRecord = entry.toMap();
        const int index = edgeRecord.value(QStringLiteral("edgeIndex"), -1).toInt();
        if (index < 0)
            continue;
        double radius = 0.0;
        double start = 0.0;
        double end = 0.0;
        if (PositiveNumber(edgeRecord.value(QStringLiteral("radius")), radius))
            parts << QStringLiteral("%1:%2").arg(index).arg(QString::number(radius, 'g', 12));
        else if (PositiveNumber(edgeRecord.value(QStringLiteral("radiusStart")), start)
                 && PositiveNumber(edgeRecord.value(QStringLiteral("radiusEnd")), end))
            parts << QStringLiteral("%1:%2->%3")
                         .arg(index)
                         .arg(QString::number(start, 'g', 12), QString::number(end, 'g', 12));
        else
            parts << QString::number(index);
    }
    return parts.join(QStringLiteral("; "));
}

// Parses the text written by formatEdgeRadiusSpecs, also treating newlines as separators. With
// default radius 1, "3:2.5; 4:1->2\n7" gives edge 3 with radius 2.5, edge 4 from 1 to 2, and edge
// 7 with radius 1. Any malformed part returns false and leaves specs empty. Blank text is a valid
// empty list.
bool parseEdgeRadiusSpecs(const QVariant& value, double defaultRadius, QVariantList& specs)
{
    specs.clear();
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    text.replace(QLatin1Char('\n'), QLatin1Char(';'));
    QVariantList parsed;
    for (QString part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        QVariantMap edgeRecord;
        const int colon = part.indexOf(QLatin1Char(':'));
        int index = 0;
        if (colon >= 0) {
            if (!NonNegativeInteger(part.left(colon).trimmed(), index))
                return false;
            const QString rest = part.mid(colon + 1).trimmed();
            edgeRecord.insert(QStringLiteral("edgeIndex"), index);
            const int arrow = rest.indexOf(QStringLiteral("->"));
            if (arrow >= 0) {
                double start = 0.0;
                double end = 0.0;
                if (!PositiveNumber(rest.left(arrow).trimmed(), start)
                    || !PositiveNumber(rest.mid(arrow + 2).trimmed(), end))
                    return false;
                edgeRecord.insert(QStringLiteral("radiusStart"), start);
                edgeRecord.insert(QStringLiteral("radiusEnd"), end);
            } else {
                double radius = 0.0;
                if (!PositiveNumber(rest, radius))
                    return false;
                edgeRecord.insert(QStringLiteral("radius"), radius);
            }
        } else {
            if (!NonNegativeInteger(part, index))
                return false;
            edgeRecord.insert(QStringLiteral("edgeIndex"), index);
            edgeRecord.insert(QStringLiteral("radius"), defaultRadius);
        }
        parsed << edgeRecord;
    }
    specs = parsed;
    return true;
}

// Joins the indices with ", ", so {1, 4} gives "1, 4".
QString formatIndexList(const QVariantList& indices)
{
    QStringList parts;
    for (const QVariant& index : indices)
        parts << QString::number(index.toInt());
    return parts.join(QStringLiteral(", "));
}

// Accepts commas, semicolons, newlines and tabs as separators and ignores empty parts, so
// "1;;2\n3" gives [1, 2, 3]. Any part that is not plain digits fails the whole parse and leaves
// indices empty.
bool parseIndexList(const QVariant& value, QVariantList& indices)
{
    indices.clear();
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    text.replace(QLatin1Char('\n'), QLatin1Char(','));
    text.replace(QLatin1Char('\t'), QLatin1Char(','));
    QVariantList parsed;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int index = 0;
        if (!NonNegativeInteger(part.trimmed(), index))
            return false;
        parsed << index;
    }
    indices = parsed;
    return true;
}

// Takes the value as a number if it is one. Otherwise it treats the value as the name of a global
// parameter whose raw value must convert to a number.
bool resolveNumber(const QVariant& value, double& number)
{
    bool ok = false;
    number = value.toDouble(&ok);
    if (ok)
        return true;
    const QString name = value.toString().trimmed();
    if (name.isEmpty() || !GlobalParaMeterMgr::IsValidParaName(name))
        return false;
    number = GlobalParaMeterMgr::GetParameterRawValue(name).toDouble(&ok);
    return ok;
}

// Accepts a QVector3D or anything QVariant can convert to one.
bool toVector3D(const QVariant& value, QVector3D& vector)
{
    if (value.userType() != QMetaType::QVector3D && !value.canConvert<QVector3D>())
        return false;
    vector = value.value<QVector3D>();
    return true;
}

// Matches "selected", "@selected" or "selection", case-insensitive and after trimming.
bool isSelectionKeyword(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("selected") || text == QLatin1String("@selected")
           || text == QLatin1String("selection");
}

// Returns true when name is one of the feature-parameter display names listed here. The list is
// built once, on first call.
bool isFeatureParameterRow(const QString& name)
{
    static const QStringList rows = {
        PDN::ExtrudeLength,        PDN::ExtrudeDirection,        PDN::RevolveBase,
        PDN::RevolveNormal,        PDN::RevolveAngle,            PDN::OffsetDistance,
        PDN::FilletRadius,         PDN::FilletEdges,             PDN::UseSelectedFilletEdges,
        PDN::ChamferDistance,      PDN::ChamferEdges,            PDN::UseSelectedChamferEdges,
        PDN::ShellThickness,       PDN::ShellRemovedFaces,       PDN::UseSelectedShellFaces,
        PDN::DraftAngle,           PDN::DraftBase,               PDN::DraftDirection,
        PDN::DraftFaces,           PDN::UseSelectedDraftFaces,   PDN::LoftMakeSolid,
        PDN::LoftRuled,            PDN::LoftCheckCompatibility,  PDN::SweepTwistAngle,
        PDN::SweepScaleLaw,        PDN::SweepScaleStart,         PDN::SweepScaleEnd,
        PDN::Sweep2Continuity};
    return rows.contains(name);
}

// Turns the selected edges or faces that belong to shape into records, each holding a 0-based
// index in TopExp::MapShapes order plus a signature. Matching goes by the underlying TShape, so a
// selected sub-shape with a different orientation or location still maps to the same position.
// Each position is recorded at most once, in selection order.
QVariantList collectSelectedSubShapeRecords(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    QVariantList records;
    if (shape.IsNull())
        return records;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    if (map.IsEmpty())
        return records;
    // Underlying entity -> first map position.
    std::unordered_map<const TopoDS_TShape*, int> positions;
    for (int i = 1; i <= map.Extent(); ++i)
        positions.emplace(map(i).TShape().get(), i);

    // Indexed by 1-based map position, which is why there is one extra slot.
    std::vector<bool> taken(std::size_t(map.Extent()) + 1, false);
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (const TopoDS_Shape& entry : selection) {
        if (entry.IsNull() || entry.ShapeType() != kind)
            continue;
        const auto found = positions.find(entry.TShape().get());
        if (found == positions.end() || taken[std::size_t(found->second)])
            continue;
        const int position = found->second;
        QVariantMap record;
        // Map positions start at 1 and stored indices at 0, so position 1 becomes edgeIndex 0.
        // Edges whose signature cannot be captured are left out, while face records are always
        // kept.
        if (kind == TopAbs_EDGE) {
            record.insert(QStringLiteral("edgeIndex"), position - 1);
            if (!FeatureDressingRefs::CaptureEdgeSignature(TopoDS::Edge(map(position)), record))
                continue;
        } else {
            record.insert(QStringLiteral("faceIndex"), position - 1);
            FeatureDressingRefs::CaptureFaceSignature(TopoDS::Face(map(position)), record);
        }
        taken[std::size_t(position)] = true;
        records << record;
    }
    return records;
}

// Writes one "x, y, z" triple per point with 12 significant digits, joined by "; ".
QString formatPointList(const std::vector<gp_Pnt>& points)
{
    QStringList parts;
    for (const gp_Pnt& p : points)
        parts << QStringLiteral("%1, %2, %3")
                     .arg(QString::number(p.X(), 'g', 12), QString::number(p.Y(), 'g', 12),
                          QString::number(p.Z(), 'g', 12));
    return parts.join(QStringLiteral("; "));
}

// A list made entirely of 3D vectors, at least two of them, is taken as is. Otherwise every number
// in the value's text form is extracted and grouped in threes.
bool ParsePointList(const QVariant& value, std::vector<gp_Pnt>& points)
{
    points.clear();
    if (value.userType() == QMetaType::QVariantList) {
        std::vector<gp_Pnt> collected;
        bool all = true;
        for (const QVariant& element : value.toList()) {
            QVector3D v;
            if (!toVector3D(element, v)) {
                all = false;
                break;
            }
            collected.emplace_back(v.x(), v.y(), v.z());
        }
        if (all && collected.size() >= 2) {
            points = collected;
            return true;
        }
    }
    // Matches numbers with an optional sign, fraction and exponent. The characters between numbers
    // do not matter, so "0,0,0; 1,2,3" gives six numbers.
    static const QRegularExpression number(QStringLiteral("[-+]?\\d*\\.?\\d+(?:[eE][-+]?\\d+)?"));
    std::vector<double> numbers;
    auto matches = number.globalMatch(value.toString());
    while (matches.hasNext())
        numbers.push_back(matches.next().captured(0).toDouble());
    // At least two points are needed, so fewer than six numbers, or a count not divisible by three
    // such as five, is rejected.
    if (numbers.size() < 6 || numbers.size() % 3 != 0)
        return false;
    for (std::size_t i = 0; i < numbers.size(); i += 3)
        points.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
    return true;
}

// Returns true only for an edge that has a 3D curve and whose curve is a line.
bool IsStraightEdge(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return false;
    const TopoDS_Edge& edge = TopoDS::Edge(shape);
    if (!BRep_Tool::IsGeometric(edge))
        return false;
    BRepAdaptor_Curve curve(edge);
    return curve.GetType() == GeomAbs_Line;
}

// Collects the corners of a face whose outer wire is made only of straight edges, in wire
// connection order. Consecutive vertices within 1e-9 of each other are merged. A curved edge, a
// missing vertex or fewer than three corners makes it return false with points left empty.
bool CollectPolygonFaceVertices(const TopoDS_Shape& shape, std::vector<gp_Pnt>& points)
{
    points.clear();
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return false;
    const TopoDS_Face& face = TopoDS::Face(shape);
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    if (outer.IsNull())
        return false;
    std::vector<gp_Pnt> collected;
    for (BRepTools_WireExplorer explorer(outer, face); explorer.More(); explorer.Next()) {
        if (!IsStraightEdge(explorer.Current()))
            return false;
        const TopoDS_Vertex vertex = explorer.CurrentVertex();
        if (vertex.IsNull())
            return false;
        const gp_Pnt point = BRep_Tool::Pnt(vertex);
        if (!collected.empty() && collected.back().Distance(point) <= 1e-9)
            continue;
        collected.push_back(point);
    }
    if (collected.size() < 3)
        return false;
    points = collected;
    return true;
}

} // namespace OvraPropertyGridRows
