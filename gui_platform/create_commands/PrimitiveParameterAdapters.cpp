/*
 * Builds, for each primitive type code, an adapter that moves a primitive's parameters between its
 * document label and a flat QVariant map. Each kind is described by a KindSpec: the grid names it
 * accepts with their map keys and rules, the expression keys paired with parameter label names,
 * the labels to mark dirty, and read and write functions that call the kind's creator. FromSpec
 * turns one spec into the four adapter functions, which all share that immutable spec. The command
 * is expected to call loadParams first, because write reads every key and a missing key reads as
 * zero or the origin. After that, applyParam edits one entry through ApplyRule, storeParams writes
 * the shape and then the expressions, and markParamsDirty marks the labels.
 */
#include "PrimitiveParameterAdapter.h"

#include "ArcShapeParaCreator.h"
#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "BoxShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "ExtrudeLoopParaCreator.h"
#include "ExtrudeShapeParaCreator.h"
#include "GlobalParaMeterMgr.h"
#include "IGeometryEditCommand.h"
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "ParameterDisplayNames.h"
#include "ParametricFeatureManager.h"
#include "RectangleShapeParaCreator.h"
#include "RevolveShapeParaCreator.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <QRegularExpression>
#include <QVector3D>

#include <TDF_ChildIterator.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include <map>
#include <memory>

namespace PDN = ParameterDisplayNames;

namespace {

using Map = PrimitiveParameterMap;

// ---- values in the map ------------------------------------------------------------------------

QVariant PointValue(const gp_XYZ& xyz)
{
    // Stored as a PrimitivePoint so the double coordinates survive; a QVector3D would narrow them
    // to float.
    return QVariant::fromValue(PrimitivePoint{xyz.X(), xyz.Y(), xyz.Z()});
}

// Matches only the exact metatype, so a QVector3D the grid sent is not a point value here, even
// though both read through XyzOf.
bool IsPointValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<PrimitivePoint>();
}

// A point kept by the map, or a vector the grid sent (widened); zero otherwise.
gp_XYZ XyzOf(const QVariant& value)
{
    // The map's own point is tested first so it is read back at full double precision before any
    // conversion to QVector3D is tried.
    if (IsPointValue(value)) {
        const PrimitivePoint p = value.value<PrimitivePoint>();
        return gp_XYZ(p.x, p.y, p.z);
    }
    if (value.canConvert<QVector3D>()) {
        const QVector3D v = value.value<QVector3D>();
        return gp_XYZ(v.x(), v.y(), v.z());
    }
    // Any other value, including the invalid QVariant that QMap::value returns for a missing key,
    // reads as the origin or zero vector.
    return gp_XYZ(0.0, 0.0, 0.0);
}

gp_Pnt PntOf(const Map& map, const char* key)
{
    // A missing key gives the origin, not an error.
    return gp_Pnt(XyzOf(map.value(QLatin1String(key))));
}

gp_Vec VecOf(const Map& map, const char* key)
{
    return gp_Vec(XyzOf(map.value(QLatin1String(key))));
}

// Normalised; a zero vector (only a map that lacks the key has one) reads as the reading
// default (1, 0, 0).
gp_Dir DirOf(const Map& map, const char* key)
{
    // Example: a missing "normal" gives (0, 0, 0), whose modulus is not above gp::Resolution, so
    // (1, 0, 0) is returned; (0, 0, 5) becomes (0, 0, 1). gp_Dir cannot be built from a null
    // vector, which is why this test comes first.
    const gp_XYZ xyz = XyzOf(map.value(QLatin1String(key)));
    if (xyz.Modulus() <= gp::Resolution())
        return gp_Dir(1.0, 0.0, 0.0);
    return gp_Dir(xyz);
}

double NumOf(const Map& map, const char* key)
{
    // An invalid value (missing key) converts to 0.0, so a kind written without loadParams gets
    // zero sizes.
    return map.value(QLatin1String(key)).toDouble();
}

void Put(Map& map, const char* key, const QVariant& value)
{
    // insert replaces any earlier value under the same key.
    map.insert(QLatin1String(key), value);
}

QVariant PointListValue(const std::vector<gp_Pnt>& points)
{
    // Each point keeps double precision. ApplyRule's ControlPoints case instead stores QVector3D
    // elements, and ParseControlPoints accepts either kind of element.
    QVariantList list;
    for (const gp_Pnt& p : points)
        list << PointValue(p.XYZ());
    return list;
}

// ---- rules of applyParam ----------------------------------------------------------------------

enum class Rule
{
    // Point and Vector store any value convertible to QVector3D. Direction also rejects near-zero
    // vectors. Scalar needs a parameter-name format for text, while BoxScalar takes any non-empty
    // text. EdgeCount stores an int, and ControlPoints stores a parsed list.
    Point,
    Direction,
    Vector,
    Scalar,
    BoxScalar,
    EdgeCount,
    ControlPoints
};

// One property the kind accepts: the display name the grid sends, the map key, the expression key
// and the rule. The expression key is read only by the Scalar and BoxScalar cases, which is why
// the other rows pass nullptr.
struct Accept
{
    QString name;
    const char* key;
    const char* exprKey;
    Rule rule;
};

bool ApplyScalar(const QVariant& value, const QString& valueKey, const QString& exprKey, Map& map,
                 bool needsParameterName)
{
    // A number, including text that parses as one, sets the value and clears the expression.
    // Example: "12.5" sets the value to 12.5 and the expression to empty text, which storeParams
    // later writes to the parameter label.
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber) {
        map.insert(valueKey, number);
        map.insert(exprKey, QString());
        return true;
    }
    // Empty or blank text is refused and leaves the map unchanged.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    // Only the Scalar rule asks for this; BoxScalar stores any text as the expression.
    if (needsParameterName && !GlobalParaMeterMgr::IsValidParaNameFormat(text))
        return false;
    // The expression is kept even when no global parameter of that name is found; the value then
    // stays as it was.
    map.insert(exprKey, text);
    // The value follows the parameter only when its raw value parses to a number above zero.
    // Example: "W" with raw value 40 sets the expression to "W" and the value to 40. With raw
    // value 0 or -3, only the expression changes.
    if (GlobalParaMeterMgr::IsValidParaName(text)) {
        bool ok = false;
        const double current = GlobalParaMeterMgr::GetParameterRawValue(text).toDouble(&ok);
        if (ok && current > 0.0)
            map.insert(valueKey, current);
    }
    return true;
}

bool ApplyRule(const Accept& row, const QVariant& value, Map& map)
{
    // Built from row.key only; the expression key is converted later, and only in the scalar
    // cases.
    const QString key = QLatin1String(row.key);
    switch (row.rule) {
    case Rule::Point:
    case Rule::Vector:
        if (!value.canConvert<QVector3D>())
            return false;
        // The variant is stored as sent (single precision); XyzOf widens it when the creator is
        // called.
        map.insert(key, value);
        return true;
    case Rule::Direction: {
        if (!value.canConvert<QVector3D>())
            return false;
        const QVector3D v = value.value<QVector3D>();
        // The squared length is compared against 1e-12, so any vector of length 1e-6 or less is
        // refused; (0, 0, 0) and (0, 0, 1e-7) are both refused. Normalising waits for DirOf at
        // write time.
        const float squared = v.x() * v.x() + v.y() * v.y() + v.z() * v.z();
        if (squared <= 1e-12f)
            return false;
        map.insert(key, value);
        return true;
    }
    case Rule::Scalar:
        return ApplyScalar(value, key, QLatin1String(row.exprKey), map, true);
    case Rule::BoxScalar:
        return ApplyScalar(value, key, QLatin1String(row.exprKey), map, false);
    case Rule::EdgeCount: {
        bool ok = false;
        int count = value.toInt(&ok);
        if (!ok) {
            const double number = value.toDouble(&ok);
            if (!ok)
                return false;
            count = static_cast<int>(number);
        }
        map.insert(key, count);
        return true;
    }
    case Rule::ControlPoints: {
        // The text or list is parsed into double points and then stored as QVector3D elements, so
        // the curve's write parses this list again before calling the creator.
        std::vector<gp_Pnt> points;
        if (!ParseControlPoints(value, points))
            return false;
        QVariantList list;
        for (const gp_Pnt& p : points)
            list << QVariant::fromValue(QVector3D(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                                  static_cast<float>(p.Z())));
        map.insert(key, list);
        return true;
    }
    }
    // Reached only by a rule value the switch does not list.
    return false;
}

// ---- one kind ---------------------------------------------------------------------------------

struct Expression
{
    // The map key that holds an expression text, and the name of the parameter label the text is
    // read from and written to.
    const char* key;
    const char* label;
};

struct KindSpec
{
    // Searched in order by display name; the first row with an equal name decides.
    std::vector<Accept> accepts;
    std::vector<Expression> expressions;
    // Parameter labels marked dirty; the curves mark their control points instead.
    std::vector<TCollection_AsciiString> dirty;
    // When set, markParamsDirty marks the control points and ignores `dirty`.
    bool controlPoints = false;
    // An expression on any size switches parametric mode on (the box).
    bool expressionsSwitchOn = false;
    // Puts only the values; FromSpec adds the expression texts after calling it.
    std::function<void(const TDF_Label&, Map&)> read;
    // SetShapeParameter and UpdateShape; false when the values are refused.
    std::function<bool(TDF_Label&, const Map&)> write;
};

PrimitiveParameterAdapter FromSpec(KindSpec rows)
{
    // The spec is held by a shared pointer to const, so every copy of the adapter, including the
    // one kept in the registry, shares one spec that lives as long as the last copy.
    const auto kind = std::make_shared<const KindSpec>(std::move(rows));
    PrimitiveParameterAdapter adapter;
    adapter.loadParams = [kind](const TDF_Label& label, Map& map) {
        kind->read(label, map);
        const ParametricFeatureManager& manager = ParametricFeatureManager::GetInstance();
        for (const Expression& e : kind->expressions) {
            // A kind without the label gets an empty text, so after loadParams every expression
            // key exists in the map.
            const TDF_Label param = FindParameterLabelByName(label, e.label);
            const std::string text = param.IsNull() ? std::string() : manager.GetParamExpression(param);
            Put(map, e.key, QString::fromStdString(text));
        }
        return true;
    };
    adapter.applyParam = [kind](const QString& name, const QVariant& value, Map& map) {
        for (const Accept& row : kind->accepts) {
            // A name no row accepts returns false below and leaves the map untouched.
            if (row.name == name)
                return ApplyRule(row, value, map);
        }
        return false;
    };
    adapter.storeParams = [kind](const TDF_Label& label, const Map& map) {
        // write takes a non-const label, so it gets a local TDF_Label for the same node.
        TDF_Label target = label;
        // A refusal (torus validation, a revolve or extrude creator returning false, control
        // points that do not parse) returns before the parametric switch and before any expression
        // is stored.
        if (!kind->write(target, map))
            return false;
        ParametricFeatureManager& manager = ParametricFeatureManager::GetInstance();
        // Only the box sets expressionsSwitchOn. One non-empty expression is enough to enable the
        // manager, and nothing here disables it.
        if (kind->expressionsSwitchOn) {
            for (const Expression& e : kind->expressions) {
                if (!map.value(QLatin1String(e.key)).toString().isEmpty()) {
                    manager.SetEnabled(true);
                    break;
                }
            }
        }
        // Every expression key is written, empty ones included, so a number typed into the grid
        // also clears the stored expression.
        for (const Expression& e : kind->expressions) {
            manager.SetParamExpressionRaw(FindParameterLabelByName(label, e.label),
                                          map.value(QLatin1String(e.key)).toString().toStdString());
        }
        return true;
    };
    adapter.markParamsDirty = [kind](const TDF_Label& label, ParametricFeatureManager& manager) {
        // Curves keep their parameters under the last child, so named lookup is not used for them.
        if (kind->controlPoints)
            MarkControlPointParamsDirty(label, manager);
        else
            MarkNamedParamsDirty(label, manager, kind->dirty);
    };
    return adapter;
}

// ---- the sixteen kinds ------------------------------------------------------------------------

PrimitiveParameterAdapter BuildLineAdapter()
{
    KindSpec k;
    // No expressions, so storeParams only rebuilds the shape for a line.
    k.accepts = {{PDN::LineStart, "start", nullptr, Rule::Point}, {PDN::LineEnd, "end", nullptr, Rule::Point}};
    // These names are looked up as parameter label names by FindParameterLabelByName, not as map
    // keys.
    k.dirty = {"Start Point", "End Point"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt start, end;
        LineShapeParaCreator().GetParameter(label, start, end);
        Put(map, "start", PointValue(start.XYZ()));
        Put(map, "end", PointValue(end.XYZ()));
    };
    k.write = [](TDF_Label& label, const Map& map) {
        LineShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "start"), PntOf(map, "end"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildRectangleAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::RectangleBase, "base", nullptr, Rule::Point},
                 {PDN::RectangleLength, "length", "exprLength", Rule::Scalar},
                 {PDN::RectangleWidth, "width", "exprWidth", Rule::Scalar}};
    // The label names match those in `dirty`, so the expression that is stored and the parameter
    // marked dirty are the same label.
    k.expressions = {{"exprLength", "Length"}, {"exprWidth", "Width"}};
    k.dirty = {"Base Point", "Length", "Width"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        double length = 0.0, width = 0.0;
        RectangleShapeParaCreator().GetParameter(label, base, length, width);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "length", length);
        Put(map, "width", width);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        RectangleShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), NumOf(map, "length"), NumOf(map, "width"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildPolygonAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::PolygonBase, "base", nullptr, Rule::Point},
                 {PDN::PolygonSecond, "end", nullptr, Rule::Point},
                 {PDN::PolygonEdges, "points", nullptr, Rule::EdgeCount}};
    // Here "points" holds the edge count. The curves use the same key for their point list, but
    // each adapter has its own map, so the two never meet.
    k.dirty = {"Base Point", "End Point", "Number Polygon"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base, end;
        int sides = 0;
        OrthPolygonShapeParaCreator().GetParameter(label, base, end, sides);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "end", PointValue(end.XYZ()));
        Put(map, "points", sides);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        OrthPolygonShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), PntOf(map, "end"),
                                  map.value(QStringLiteral("points")).toInt());
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildArcAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::ArcStart, "start", nullptr, Rule::Point},
                 {PDN::ArcEnd, "end", nullptr, Rule::Point},
                 {PDN::ArcThird, "third", nullptr, Rule::Point}};
    k.dirty = {"Start Point", "End Point", "Third Point"};
    // The creator takes the point the arc passes through between its two ends.
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt start, through, end;
        ArcShapeParaCreator().GetParameter(label, start, through, end);
        Put(map, "start", PointValue(start.XYZ()));
        Put(map, "end", PointValue(end.XYZ()));
        Put(map, "third", PointValue(through.XYZ()));
    };
    k.write = [](TDF_Label& label, const Map& map) {
        ArcShapeParaCreator creator;
        // The middle argument is the point kept under "third", the same order in which read took
        // it from the creator.
        creator.SetShapeParameter(label, PntOf(map, "start"), PntOf(map, "third"), PntOf(map, "end"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildCircleAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::CircleCenter, "base", nullptr, Rule::Point},
                 {PDN::CircleRadius, "radius", "exprRadius", Rule::Scalar}};
    k.expressions = {{"exprRadius", "Radius"}};
    k.dirty = {"Base Point", "Radius"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        double radius = 0.0;
        CircleShapeParaCreator().GetParameter(label, base, radius);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "radius", radius);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        CircleShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), NumOf(map, "radius"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildEllipseAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::EllipseCenter, "base", nullptr, Rule::Point},
                 {PDN::EllipseMajorRadius, "majorRadius", "exprRadius1", Rule::Scalar},
                 {PDN::EllipseMinorRadius, "minorRadius", "exprRadius2", Rule::Scalar}};
    // The map keys "exprRadius1" and "exprRadius2" pair with the labels "MajorRadius" and
    // "MinorRadius".
    k.expressions = {{"exprRadius1", "MajorRadius"}, {"exprRadius2", "MinorRadius"}};
    k.dirty = {"Base Point", "MajorRadius", "MinorRadius"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        double major = 0.0, minor = 0.0;
        EllipseShapeParaCreator().GetParameter(label, base, major, minor);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "majorRadius", major);
        Put(map, "minorRadius", minor);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        EllipseShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), NumOf(map, "majorRadius"), NumOf(map, "minorRadius"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

template <class Creator>
PrimitiveParameterAdapter BuildCurveAdapter(const QString& name)
{
    KindSpec k;
    k.accepts = {{name, "points", nullptr, Rule::ControlPoints}};
    k.controlPoints = true;
    k.read = [](const TDF_Label& label, Map& map) {
        std::vector<gp_Pnt> points;
        Creator().GetParameter(label, points);
        // Loaded points are kept as a PrimitivePoint list at double precision.
        Put(map, "points", PointListValue(points));
    };
    k.write = [](TDF_Label& label, const Map& map) {
        std::vector<gp_Pnt> points;
        // The map value is either the loaded PrimitivePoint list or the QVector3D list from
        // ApplyRule; both take the list branch. Fewer than two points makes storeParams return
        // false with nothing written.
        if (!ParseControlPoints(map.value(QStringLiteral("points")), points))
            return false;
        Creator creator;
        creator.SetShapeParameter(label, points);
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildBSplineAdapter()
{
    return BuildCurveAdapter<BSplineShapeParaCreator>(PDN::BSplineControlPoints);
}

PrimitiveParameterAdapter BuildBezierAdapter()
{
    return BuildCurveAdapter<BezierShapeParaCreator>(PDN::BezierControlPoints);
}

PrimitiveParameterAdapter BuildBoxAdapter()
{
    KindSpec k;
    // The sizes use BoxScalar, so any non-empty text is accepted as an expression, not only a
    // valid parameter name.
    k.accepts = {{PDN::BoxStartPoint, "base", nullptr, Rule::Point},
                 {PDN::Normal, "normal", nullptr, Rule::Direction},
                 {PDN::BoxLength, "length", "exprLength", Rule::BoxScalar},
                 {PDN::BoxWidth, "width", "exprWidth", Rule::BoxScalar},
                 {PDN::BoxHeight, "height", "exprHeight", Rule::BoxScalar}};
    k.expressions = {{"exprLength", "Length"}, {"exprWidth", "Width"}, {"exprHeight", "Height"}};
    k.dirty = {"Base Point", "Normal", "Length", "Width", "Height"};
    k.expressionsSwitchOn = true;
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        // Starts at (1, 0, 0), the value the map gets if the creator leaves it unchanged.
        gp_Dir normal(1.0, 0.0, 0.0);
        double length = 0.0, width = 0.0, height = 0.0;
        BoxShapeParaCreator().GetParameter(label, base, normal, length, width, height);
        Put(map, "base", PointValue(base.XYZ()));
        // Kept as a PrimitivePoint; it is a unit vector because it comes from a gp_Dir.
        Put(map, "normal", PointValue(normal.XYZ()));
        Put(map, "length", length);
        Put(map, "width", width);
        Put(map, "height", height);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        BoxShapeParaCreator creator;
        // DirOf normalises, so a grid vector such as (0, 0, 5) reaches the creator as (0, 0, 1).
        creator.SetShapeParameter(label, PntOf(map, "base"), DirOf(map, "normal"), NumOf(map, "length"),
                                  NumOf(map, "width"), NumOf(map, "height"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildCylinderAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::CylinderBottomCenter, "base", nullptr, Rule::Point},
                 {PDN::CylinderRadius, "radius", "exprRadius", Rule::Scalar},
                 {PDN::CylinderHeight, "height", "exprHeight", Rule::Scalar},
                 {PDN::Normal, "normal", nullptr, Rule::Direction},
                 {PDN::Angle, "angle", "exprAngle", Rule::Scalar}};
    // The radius's expression lives on the label "Bottom Radius", while the map key stays
    // "exprRadius".
    k.expressions = {{"exprRadius", "Bottom Radius"}, {"exprHeight", "Height"}, {"exprAngle", "Angle"}};
    k.dirty = {"Base Point", "Normal", "Bottom Radius", "Height", "Angle"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        gp_Dir normal(1.0, 0.0, 0.0);
        double radius = 0.0, height = 0.0, angle = 0.0;
        CylinderShapeParaCreator().GetParameter(label, base, normal, radius, height, angle);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "normal", PointValue(normal.XYZ()));
        Put(map, "radius", radius);
        Put(map, "height", height);
        Put(map, "angle", angle);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        CylinderShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), DirOf(map, "normal"), NumOf(map, "radius"),
                                  NumOf(map, "height"), NumOf(map, "angle"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildSphereAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::SphereCenter, "base", nullptr, Rule::Point},
                 {PDN::SphereRadius, "radius", "exprRadius", Rule::Scalar},
                 {PDN::Angle1, "angle1", "exprAngle1", Rule::Scalar},
                 {PDN::Angle2, "angle2", "exprAngle2", Rule::Scalar},
                 {PDN::Angle3, "angle3", "exprAngle3", Rule::Scalar}};
    k.expressions = {
        {"exprRadius", "Radius"}, {"exprAngle1", "Angle1"}, {"exprAngle2", "Angle2"}, {"exprAngle3", "Angle3"}};
    k.dirty = {"Base Point", "Radius", "Angle1", "Angle2", "Angle3"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        double radius = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        // The three angles are passed straight through under "angle1" to "angle3"; this adapter
        // does not check them.
        SphereShapeParaCreator().GetParameter(label, base, radius, a1, a2, a3);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "radius", radius);
        Put(map, "angle1", a1);
        Put(map, "angle2", a2);
        Put(map, "angle3", a3);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        SphereShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), NumOf(map, "radius"), NumOf(map, "angle1"),
                                  NumOf(map, "angle2"), NumOf(map, "angle3"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildConeAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::ConeBottomCenter, "base", nullptr, Rule::Point},
                 {PDN::ConeBottomRadius, "radius1", "exprRadius1", Rule::Scalar},
                 {PDN::ConeTopRadius, "radius2", "exprRadius2", Rule::Scalar},
                 {PDN::ConeHeight, "height", "exprHeight", Rule::Scalar},
                 {PDN::Normal, "normal", nullptr, Rule::Direction},
                 {PDN::Angle, "angle", "exprAngle", Rule::Scalar}};
    // The two radii of the cone pair with "Bottom Radius" and "Top Radius" in the same order as
    // radius1 and radius2.
    k.expressions = {{"exprRadius1", "Bottom Radius"},
                     {"exprRadius2", "Top Radius"},
                     {"exprHeight", "Height"},
                     {"exprAngle", "Angle"}};
    k.dirty = {"Base Point", "Normal", "Bottom Radius", "Top Radius", "Height", "Angle"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        gp_Dir normal(1.0, 0.0, 0.0);
        double r1 = 0.0, r2 = 0.0, height = 0.0, angle = 0.0;
        ConeShapeParaCreator().GetParameter(label, base, normal, r1, r2, height, angle);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "normal", PointValue(normal.XYZ()));
        Put(map, "radius1", r1);
        Put(map, "radius2", r2);
        Put(map, "height", height);
        Put(map, "angle", angle);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        ConeShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), DirOf(map, "normal"), NumOf(map, "radius1"),
                                  NumOf(map, "radius2"), NumOf(map, "height"), NumOf(map, "angle"));
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildTorusAdapter()
{
    KindSpec k;
    // The minor radius travels under "height"; the major radius's expression belongs to the
    // label "Bottom Radius" and the minor radius's to "Radius".
    k.accepts = {{PDN::TorusCenter, "base", nullptr, Rule::Point},
                 {PDN::TorusMajorRadius, "radius", "exprRadius", Rule::Scalar},
                 {PDN::TorusMinorRadius, "height", "exprRadius1", Rule::Scalar},
                 {PDN::Angle1, "angle1", "exprAngle1", Rule::Scalar},
                 {PDN::Angle2, "angle2", "exprAngle2", Rule::Scalar},
                 {PDN::Angle3, "angle3", "exprAngle3", Rule::Scalar}};
    k.expressions = {{"exprRadius", "Bottom Radius"},
                     {"exprRadius1", "Radius"},
                     {"exprAngle1", "Angle1"},
                     {"exprAngle2", "Angle2"},
                     {"exprAngle3", "Angle3"}};
    k.dirty = {"Base Point", "Bottom Radius", "Radius", "Angle1", "Angle2", "Angle3"};
    k.read = [](const TDF_Label& label, Map& map) {
        gp_Pnt base;
        double major = 0.0, minor = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        TorousShapeParaCreator().GetParameter(label, base, major, minor, a1, a2, a3);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "radius", major);
        Put(map, "height", minor);
        Put(map, "angle1", a1);
        Put(map, "angle2", a2);
        Put(map, "angle3", a3);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        const double major = NumOf(map, "radius");
        const double minor = NumOf(map, "height");
        const double a1 = NumOf(map, "angle1");
        const double a2 = NumOf(map, "angle2");
        const double a3 = NumOf(map, "angle3");
        // The values are checked before anything is set; on refusal the shape stays as it was and
        // no expression is stored.
        if (!TorousShapeParaCreator::ValidateParameters(major, minor, a1, a2, a3, nullptr))
            return false;
        TorousShapeParaCreator creator;
        creator.SetShapeParameter(label, PntOf(map, "base"), major, minor, a1, a2, a3);
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildRevolveAdapter()
{
    KindSpec k;
    k.accepts = {{PDN::RevolveBase, "base", nullptr, Rule::Point},
                 {PDN::RevolveNormal, "normal", nullptr, Rule::Direction},
                 {PDN::RevolveAngle, "angle", "exprAngle", Rule::Scalar}};
    k.expressions = {{"exprAngle", "Angle"}};
    k.dirty = {"Base Point", "Normal", "Angle"};
    k.read = [](const TDF_Label& label, Map& map) {
        TopoDS_Shape profile;
        gp_Pnt base;
        gp_Dir normal(1.0, 0.0, 0.0);
        double angle = 0.0;
        RevolveShapeParaCreator().GetParameter(label, profile, base, normal, angle);
        Put(map, "base", PointValue(base.XYZ()));
        Put(map, "normal", PointValue(normal.XYZ()));
        Put(map, "angle", angle);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        RevolveShapeParaCreator creator;
        TopoDS_Shape profile;
        gp_Pnt base;
        gp_Dir normal(1.0, 0.0, 0.0);
        double angle = 0.0;
        // The profile is not kept in the map, so it is read back from the label and passed on
        // unchanged; the base, normal and angle read here are replaced by the map's values.
        creator.GetParameter(label, profile, base, normal, angle);
        // The creator may refuse the values, and storeParams then returns false.
        if (!creator.SetShapeParameter(label, profile, PntOf(map, "base"), DirOf(map, "normal"), NumOf(map, "angle")))
            return false;
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildExtrudeAdapter()
{
    KindSpec k;
    // The Vector rule accepts a zero vector, and VecOf passes the vector on without normalising,
    // so its length reaches the creator. The loop extrusion below uses Direction instead.
    k.accepts = {{PDN::ExtrudeDirection, "direction", nullptr, Rule::Vector},
                 {PDN::ExtrudeLength, "length", "exprLength", Rule::Scalar}};
    k.expressions = {{"exprLength", "Length"}};
    k.dirty = {"Normal", "Length"};
    k.read = [](const TDF_Label& label, Map& map) {
        TopoDS_Shape profile;
        gp_Vec vector(0.0, 0.0, 0.0);
        double length = 0.0;
        ExtrudeShapeParaCreator().GetParameter(label, profile, vector, length);
        Put(map, "direction", PointValue(vector.XYZ()));
        Put(map, "length", length);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        ExtrudeShapeParaCreator creator;
        TopoDS_Shape profile;
        gp_Vec vector(0.0, 0.0, 0.0);
        double length = 0.0;
        creator.GetParameter(label, profile, vector, length);
        // A missing "direction" key reads as the zero vector.
        if (!creator.SetShapeParameter(label, profile, VecOf(map, "direction"), NumOf(map, "length")))
            return false;
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

PrimitiveParameterAdapter BuildExtrudeLoopAdapter()
{
    KindSpec k;
    // Unlike the plain extrusion, near-zero directions are refused here, and DirOf normalises the
    // direction before writing.
    k.accepts = {{PDN::ExtrudeDirection, "direction", nullptr, Rule::Direction},
                 {PDN::ExtrudeLength, "length", "exprLength", Rule::Scalar}};
    k.expressions = {{"exprLength", "Length"}};
    k.dirty = {"Normal", "Length"};
    k.read = [](const TDF_Label& label, Map& map) {
        TopoDS_Shape profile;
        gp_Dir direction(1.0, 0.0, 0.0);
        double length = 0.0;
        // As with revolve, the profile is read only so it can be handed back unchanged in write.
        ExtrudeLoopParaCreator().GetParameter(label, profile, direction, length);
        Put(map, "direction", PointValue(direction.XYZ()));
        Put(map, "length", length);
    };
    k.write = [](TDF_Label& label, const Map& map) {
        ExtrudeLoopParaCreator creator;
        TopoDS_Shape profile;
        gp_Dir direction(1.0, 0.0, 0.0);
        double length = 0.0;
        creator.GetParameter(label, profile, direction, length);
        if (!creator.SetShapeParameter(label, profile, DirOf(map, "direction"), NumOf(map, "length")))
            return false;
        creator.UpdateShape(label);
        return true;
    };
    return FromSpec(std::move(k));
}

} // namespace

const PrimitiveParameterAdapter* GetPrimitiveParameterAdapter(int typeCode)
{
    // A function-local static, so it is built once, on the first call, and initialised safely even
    // if two threads make that first call at once. Codes missing from the table return null.
    static const std::map<int, PrimitiveParameterAdapter> registry = {
        {2, BuildLineAdapter()},      {3, BuildRectangleAdapter()},  {4, BuildPolygonAdapter()},
        {5, BuildArcAdapter()},       {6, BuildCircleAdapter()},     {7, BuildEllipseAdapter()},
        {8, BuildBSplineAdapter()},   {9, BuildBezierAdapter()},     {10, BuildBoxAdapter()},
        {11, BuildCylinderAdapter()}, {12, BuildSphereAdapter()},    {13, BuildConeAdapter()},
        {14, BuildTorusAdapter()},    {18, BuildRevolveAdapter()},   {22, BuildExtrudeAdapter()},
        {23, BuildExtrudeLoopAdapter()}};
    const auto it = registry.find(typeCode);
    // The pointer stays valid for the life of the process, because the static map is never
    // changed.
    return it == registry.end() ? nullptr : &it->second;
}

bool ApplyScalarOrExpression(const QVariant& value, const QString& valueKey, const QString& exprKey,
                             PrimitiveParameterMap& map)
{
    // Uses the stricter Scalar path, so text must pass the parameter-name format check.
    return ApplyScalar(value, valueKey, exprKey, map, true);
}

bool ParseControlPoints(const QVariant& value, std::vector<gp_Pnt>& points)
{
    // A plain string is kept out of the list branch so that it goes to the text parsing below.
    if (value.canConvert<QVariantList>() && value.metaType() != QMetaType::fromType<QString>()) {
        std::vector<gp_Pnt> collected;
        for (const QVariant& element : value.toList()) {
            // One element that is neither a point nor a vector empties the collection, so the
            // whole value falls through to the text parsing.
            if (!IsPointValue(element) && !element.canConvert<QVector3D>()) {
                collected.clear();
                break;
            }
            collected.emplace_back(XyzOf(element));
        }
        // A list of fewer than two points also falls through instead of being accepted.
        if (collected.size() >= 2) {
            points = std::move(collected);
            return true;
        }
    }
    // Matches signed decimals with an optional exponent, and any other character separates
    // numbers. Example: "0 0 0, 10 0 0" gives six numbers and two points. "1.5.2" matches as 1.5
    // and .2.
    static const QRegularExpression number(QStringLiteral("[-+]?\\d*\\.?\\d+(?:[eE][-+]?\\d+)?"));
    std::vector<double> numbers;
    const QString text = value.toString();
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers.push_back(it.next().captured(0).toDouble());
    // Example: "1,2,3,4" gives four numbers and is refused; nine numbers give three points.
    if (numbers.size() < 6 || numbers.size() % 3 != 0)
        return false;
    // `points` is cleared only after the count has passed, so a refusal leaves it as it was.
    points.clear();
    for (std::size_t i = 0; i < numbers.size(); i += 3)
        points.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
    return true;
}

void MarkNamedParamsDirty(const TDF_Label& label, ParametricFeatureManager& manager,
                          const std::vector<TCollection_AsciiString>& names)
{
    // Names are marked in the order given.
    for (const TCollection_AsciiString& name : names)
        manager.MarkDirtyFromParam(FindParameterLabelByName(label, name));
}

void MarkControlPointParamsDirty(const TDF_Label& label, ParametricFeatureManager& manager)
{
    // A null or childless label has no place for control points, so nothing is marked.
    if (label.IsNull() || label.NbChildren() == 0)
        return;
    // Looks up, without creating, the child whose tag equals the child count, so the tags are
    // expected to run from 1 to n; if no child has that tag, the label is null and the return
    // below is taken.
    const TDF_Label last = label.FindChild(label.NbChildren(), false);
    if (last.IsNull())
        return;
    for (TDF_ChildIterator it(last); it.More(); it.Next()) {
        // Only children carrying a TDataStd_AsciiString attribute count as named parameters;
        // others are skipped.
        if (it.Value().IsAttribute(TDataStd_AsciiString::GetID()))
            manager.MarkDirtyFromParam(it.Value());
    }
}
