// The property grid's rows of a recorded feature: its parameters shown under their display
// names, and an edited row written into a copy of the parameter map that the rebuild runner
// then applies.

#include "OvraPropertyGrid.h"

#include "DrawerOutput.h"
#include "FeatureHistoryManager.h"
#include "ParameterDisplayNames.h"
#include "PropertyGridRows.h"
#include "ShapeLabelMgr.h"

#include <QVector3D>

namespace PDN = ParameterDisplayNames;
using namespace OvraPropertyGridRows;

namespace {

// Reads three components, each falling back on its own to the matching component of fallback, so a
// map holding only dirX = 1 with fallback (0, 0, 1) gives (1, 0, 1); the values pass through
// float, since QVector3D stores floats.
QVector3D StoredVector(const QVariantMap& map, const char* x, const char* y, const char* z, const QVector3D& fallback)
{
    return QVector3D(float(map.value(QLatin1String(x), fallback.x()).toDouble()),
                     float(map.value(QLatin1String(y), fallback.y()).toDouble()),
                     float(map.value(QLatin1String(z), fallback.z()).toDouble()));
}

// Writes the three components under the given keys as floats, overwriting any values already
// there, so an edited vector is kept at single precision even where the map held doubles.
void StoreVector(QVariantMap& map, const char* x, const char* y, const char* z, const QVector3D& v)
{
    map.insert(QLatin1String(x), v.x());
    map.insert(QLatin1String(y), v.y());
    map.insert(QLatin1String(z), v.z());
}

// Shows the stored continuity as text: 0 is G0, 2 is G2, and every other value is shown as G1,
// including 1 and anything out of range such as 5.
QString ContinuityText(const QVariant& stored)
{
    switch (stored.toInt()) {
    case 0:
        return QStringLiteral("G0");
    case 2:
        return QStringLiteral("G2");
    default:
        return QStringLiteral("G1");
    }
}

// Features that are applied in place to their own source: without the source kept in the
// map, a rebuild would apply them again to their own result.
bool NeedsSourceShape(const QString& type)
{
    return type == QLatin1String("Slice") || type == QLatin1String("Fillet") || type == QLatin1String("Chamfer")
           || type == QLatin1String("Shell") || type == QLatin1String("Draft");
}

} // namespace

// A row counts as absent when getPropertyValue returns an invalid QVariant, so a row already shown
// under the same display name keeps its value and is never overwritten, and running the fill twice
// adds no duplicate rows.
void OvraPropertyGrid::addPropertyIfAbsent(const QString& name, const QVariant& value, OvraPropertyType type,
                                           const QStringList& options)
{
    if (!getPropertyValue(name).isValid())
        addProperty(name, value, type, options);
}

// Adds no rows for a null label or when findFeatureItem finds no feature for this label and id;
// otherwise it adds the rows of the feature's type, and a type not listed here adds none.
void OvraPropertyGrid::addFeatureParameterRows(const TDF_Label& label, int featureId)
{
    if (label.IsNull())
        return;
    const FeatureHistoryItem* feature = findFeatureItem(label, featureId);
    if (feature == nullptr)
        return;
    // Reads from a copy of the parameter map; a missing key shows the fallback given for its row
    // rather than an empty cell.
    const QVariantMap p = feature->parameters;
    const QString type = QString::fromStdString(feature->type);
    // Returns the stored QVariant as it is, without converting it to double, so the cell shows
    // whatever type was stored; the fallback is used only when the key is absent.
    const auto number = [&p](const char* key, double fallback) { return p.value(QLatin1String(key), fallback); };
    const auto vector = [&p](const char* x, const char* y, const char* z, const QVector3D& fallback) {
        return QVariant::fromValue(StoredVector(p, x, y, z, fallback));
    };
    // Button rows show this text; an edit arriving under a button row's name is handled in
    // applyFeatureParameterEdit as a request to use the current selection instead of typed text.
    const QString useSelection = QStringLiteral("Use Selection");
    using T = OvraPropertyType;

    if (type == QLatin1String("Extrude")) {
        addPropertyIfAbsent(PDN::ExtrudeLength, number("length", 10.0), T::Double);
        addPropertyIfAbsent(PDN::ExtrudeDirection, vector("dirX", "dirY", "dirZ", {0, 0, 1}), T::Vector3D);
    } else if (type == QLatin1String("Revolve")) {
        addPropertyIfAbsent(PDN::RevolveBase, vector("baseX", "baseY", "baseZ", {0, 0, 0}), T::Vector3D);
        addPropertyIfAbsent(PDN::RevolveNormal, vector("normalX", "normalY", "normalZ", {0, 0, 1}), T::Vector3D);
        addPropertyIfAbsent(PDN::RevolveAngle, number("angle", 0.0), T::Double);
    } else if (type == QLatin1String("Offset")) {
        addPropertyIfAbsent(PDN::OffsetDistance, number("distance", 1.0), T::Double);
    } else if (type == QLatin1String("Slice")) {
        addPropertyIfAbsent(PDN::SliceBase, vector("baseX", "baseY", "baseZ", {0, 0, 0}), T::Vector3D);
        addPropertyIfAbsent(PDN::SliceNormal, vector("normalX", "normalY", "normalZ", {0, 0, 1}), T::Vector3D);
    } else if (type == QLatin1String("Fillet")) {
        // The radius cell is taken from filletDisplayRadius over the whole map rather than from
        // one key, because an edit may move the radius into per-edge specs and zero the top-level
        // key.
        addPropertyIfAbsent(PDN::FilletRadius, filletDisplayRadius(p), T::Double);
        addPropertyIfAbsent(PDN::FilletEdges, formatEdgeRadiusSpecs(p.value(QStringLiteral("edgeRadiusSpecs")).toList()),
                            T::String);
        addPropertyIfAbsent(PDN::UseSelectedFilletEdges, useSelection, T::Button);
    } else if (type == QLatin1String("Chamfer")) {
        addPropertyIfAbsent(PDN::ChamferDistance, number("distance", 1.0), T::Double);
        addPropertyIfAbsent(PDN::ChamferEdges, formatIndexList(p.value(QStringLiteral("edgeIndices")).toList()),
                            T::String);
        addPropertyIfAbsent(PDN::UseSelectedChamferEdges, useSelection, T::Button);
    } else if (type == QLatin1String("Shell")) {
        addPropertyIfAbsent(PDN::ShellThickness, number("thickness", 1.0), T::Double);
        addPropertyIfAbsent(PDN::ShellRemovedFaces, formatIndexList(p.value(QStringLiteral("faceIndices")).toList()),
                            T::String);
        addPropertyIfAbsent(PDN::UseSelectedShellFaces, useSelection, T::Button);
    } else if (type == QLatin1String("Draft")) {
        // The draft angle is shown as the raw value stored under angleRad, with no unit
        // conversion.
        addPropertyIfAbsent(PDN::DraftAngle, number("angleRad", 0.0), T::Double);
        addPropertyIfAbsent(PDN::DraftBase, vector("neutralX", "neutralY", "neutralZ", {0, 0, 0}), T::Vector3D);
        addPropertyIfAbsent(PDN::DraftDirection, vector("pullDirX", "pullDirY", "pullDirZ", {0, 0, 1}), T::Vector3D);
        addPropertyIfAbsent(PDN::DraftFaces, formatIndexList(p.value(QStringLiteral("faceIndices")).toList()),
                            T::String);
        addPropertyIfAbsent(PDN::UseSelectedDraftFaces, useSelection, T::Button);
    } else if (type == QLatin1String("Loft")) {
        addPropertyIfAbsent(PDN::LoftMakeSolid, p.value(QStringLiteral("makeSolid"), true).toBool(), T::Bool);
        addPropertyIfAbsent(PDN::LoftRuled, p.value(QStringLiteral("ruled"), false).toBool(), T::Bool);
        addPropertyIfAbsent(PDN::LoftCheckCompatibility, p.value(QStringLiteral("checkCompatibility"), true).toBool(),
                            T::Bool);
    } else if (type == QLatin1String("Sweep")) {
        addPropertyIfAbsent(PDN::SweepTwistAngle, number("twistAngleDeg", 0.0), T::Double);
        addPropertyIfAbsent(PDN::SweepScaleLaw, p.value(QStringLiteral("scaleLawEnabled"), false).toBool(), T::Bool);
        addPropertyIfAbsent(PDN::SweepScaleStart, number("scaleStart", 1.0), T::Double);
        addPropertyIfAbsent(PDN::SweepScaleEnd, number("scaleEnd", 1.0), T::Double);
    } else if (type == QLatin1String("Sweep2")) {
        // The Enum row is given the three choices as options, and the cell text produced by
        // ContinuityText is always one of them.
        addPropertyIfAbsent(PDN::Sweep2Continuity, ContinuityText(p.value(QStringLiteral("continuity"), 1)), T::Enum,
                            {QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")});
    }
}

// Changes only the key or keys behind the edited row in a copy of the stored map, then passes the
// whole map to the rebuild runner. False means nothing was rebuilt: the feature was not found, the
// row does not belong to its type, the value was rejected, the source shape is missing, or the
// runner failed.
bool OvraPropertyGrid::applyFeatureParameterEdit(const TDF_Label& label, int featureId, const QString& name,
                                                 const QVariant& value)
{
    const FeatureHistoryItem* feature = findFeatureItem(label, featureId);
    if (feature == nullptr)
        return false;
    const int id = feature->id;
    const QString type = QString::fromStdString(feature->type);
    // The lambdas below change this copy only; the stored feature is not touched here, so a
    // rejected value leaves it as it was.
    QVariantMap p = feature->parameters;

    double number = 0.0;
    QVector3D vector;
    // Parses through resolveNumber; with positive set, it rejects zero, negative values and NaN,
    // because the negated comparison is also true for NaN. Only the chamfer distance asks for
    // this.
    const auto numberInto = [&](const char* key, bool positive) {
        if (!resolveNumber(value, number) || (positive && !(number > 0.0)))
            return false;
        p.insert(QLatin1String(key), number);
        return true;
    };
    const auto plainNumberInto = [&](const char* key) {
        bool ok = false;
        const double plain = value.toDouble(&ok);
        if (!ok)
            return false;
        p.insert(QLatin1String(key), plain);
        return true;
    };
    const auto vectorInto = [&](const char* x, const char* y, const char* z) {
        if (!toVector3D(value, vector))
            return false;
        StoreVector(p, x, y, z, vector);
        return true;
    };
    // Converts through the value's text: QVariant turns an empty string, "0" or "false" (in any
    // letter case) into false and any other text into true, so this never rejects an edit.
    const auto boolInto = [&](const char* key) {
        p.insert(QLatin1String(key), QVariant(value.toString()).toBool());
        return true;
    };
    // Collects records of the selected sub-shapes of the given kind on the shape currently bound
    // to the feature's own label, which need not be the label the grid shows.
    const auto selectedRecords = [&](TopAbs_ShapeEnum kind) {
        return collectSelectedSubShapeRecords(ShapeLabelMgr::GetInstance()->GetShapeByLabel(feature->label), kind);
    };
    // Index list text, or (a keyword or the selection row) the selected entities by record.
    const auto indexOrSelection = [&](bool selectionRow, const char* indexKey, const char* refKey,
                                      TopAbs_ShapeEnum kind) {
        // Typed index text replaces the index list and removes the reference list, so the two
        // lists never both describe the entities.
        if (!selectionRow && !isSelectionKeyword(value)) {
            QVariantList indices;
            if (!parseIndexList(value, indices))
                return false;
            p.insert(QLatin1String(indexKey), indices);
            p.remove(QLatin1String(refKey));
            return true;
        }
        // An empty selection rejects the edit rather than clearing the list, so using the
        // selection row with nothing selected changes nothing.
        const QVariantList records = selectedRecords(kind);
        if (records.isEmpty())
            return false;
        p.insert(QLatin1String(indexKey), QVariantList());
        p.insert(QLatin1String(refKey), records);
        return true;
    };
    // Typed specs are parsed with the current display radius passed in. A non-empty result zeroes
    // the top-level radius so that the per-edge radii apply; an empty result leaves the top-level
    // radius as it was.
    const auto filletEdges = [&](bool selectionRow) {
        const double radius = filletDisplayRadius(p);
        if (!selectionRow && !isSelectionKeyword(value)) {
            QVariantList specs;
            if (!parseEdgeRadiusSpecs(value, radius, specs))
                return false;
            p.insert(QStringLiteral("edgeRadiusSpecs"), specs);
            if (!specs.isEmpty())
                p.insert(QStringLiteral("radius"), 0.0);
            return true;
        }
        QVariantList records = selectedRecords(TopAbs_EDGE);
        if (records.isEmpty())
            return false;
        // Each selected edge record is stamped with the radius shown before the edit, so switching
        // to the selected edges keeps the visible radius.
        for (QVariant& record : records) {
            QVariantMap map = record.toMap();
            map.insert(QStringLiteral("radius"), radius);
            record = map;
        }
        p.insert(QStringLiteral("edgeRadiusSpecs"), records);
        p.insert(QStringLiteral("radius"), 0.0);
        return true;
    };
    // With no per-edge specs, the new radius goes into the top-level key. Otherwise every spec
    // takes the new value: a spec with a positive radiusStart or radiusEnd has both set to it
    // (start 2 and end 3 both become 5 after typing 5), and any other spec has its radius key set.
    // The top-level radius is then zeroed.
    const auto filletRadius = [&]() {
        if (!resolveNumber(value, number) || !(number > 0.0))
            return false;
        QVariantList specs = p.value(QStringLiteral("edgeRadiusSpecs")).toList();
        if (specs.isEmpty()) {
            p.insert(QStringLiteral("radius"), number);
            return true;
        }
        for (QVariant& entry : specs) {
            QVariantMap edgeRecord = entry.toMap();
            bool okStart = false;
            bool okEnd = false;
            const double start = edgeRecord.value(QStringLiteral("radiusStart")).toDouble(&okStart);
            const double end = edgeRecord.value(QStringLiteral("radiusEnd")).toDouble(&okEnd);
            if ((okStart && start > 0.0) || (okEnd && end > 0.0)) {
                edgeRecord.insert(QStringLiteral("radiusStart"), number);
                edgeRecord.insert(QStringLiteral("radiusEnd"), number);
            } else {
                edgeRecord.insert(QStringLiteral("radius"), number);
            }
            entry = edgeRecord;
        }
        p.insert(QStringLiteral("edgeRadiusSpecs"), specs);
        p.insert(QStringLiteral("radius"), 0.0);
        return true;
    };

    // Stays false when the row name is not one of the feature type's rows, so unknown rows are
    // refused without a rebuild.
    bool accepted = false;
    if (type == QLatin1String("Extrude")) {
        if (name == PDN::ExtrudeLength)
            accepted = numberInto("length", false);
        else if (name == PDN::ExtrudeDirection)
            accepted = vectorInto("dirX", "dirY", "dirZ");
    } else if (type == QLatin1String("Revolve")) {
        if (name == PDN::RevolveBase)
            accepted = vectorInto("baseX", "baseY", "baseZ");
        else if (name == PDN::RevolveNormal)
            accepted = vectorInto("normalX", "normalY", "normalZ");
        else if (name == PDN::RevolveAngle)
            accepted = numberInto("angle", false);
    } else if (type == QLatin1String("Offset")) {
        if (name == PDN::OffsetDistance)
            accepted = numberInto("distance", false);
    } else if (type == QLatin1String("Slice")) {
        if (name == PDN::SliceBase)
            accepted = vectorInto("baseX", "baseY", "baseZ");
        else if (name == PDN::SliceNormal)
            accepted = vectorInto("normalX", "normalY", "normalZ");
    } else if (type == QLatin1String("Fillet")) {
        if (name == PDN::FilletRadius)
            accepted = filletRadius();
        else if (name == PDN::FilletEdges)
            accepted = filletEdges(false);
        else if (name == PDN::UseSelectedFilletEdges)
            accepted = filletEdges(true);
    } else if (type == QLatin1String("Chamfer")) {
        if (name == PDN::ChamferDistance)
            accepted = numberInto("distance", true);
        else if (name == PDN::ChamferEdges)
            accepted = indexOrSelection(false, "edgeIndices", "edgeRefs", TopAbs_EDGE);
        else if (name == PDN::UseSelectedChamferEdges)
            accepted = indexOrSelection(true, "edgeIndices", "edgeRefs", TopAbs_EDGE);
    } else if (type == QLatin1String("Shell")) {
        if (name == PDN::ShellThickness)
            accepted = numberInto("thickness", false);
        else if (name == PDN::ShellRemovedFaces)
            accepted = indexOrSelection(false, "faceIndices", "faceRefs", TopAbs_FACE);
        else if (name == PDN::UseSelectedShellFaces)
            accepted = indexOrSelection(true, "faceIndices", "faceRefs", TopAbs_FACE);
    } else if (type == QLatin1String("Draft")) {
        if (name == PDN::DraftAngle)
            accepted = numberInto("angleRad", false);
        else if (name == PDN::DraftBase)
            accepted = vectorInto("neutralX", "neutralY", "neutralZ");
        else if (name == PDN::DraftDirection)
            accepted = vectorInto("pullDirX", "pullDirY", "pullDirZ");
        else if (name == PDN::DraftFaces)
            accepted = indexOrSelection(false, "faceIndices", "faceRefs", TopAbs_FACE);
        else if (name == PDN::UseSelectedDraftFaces)
            accepted = indexOrSelection(true, "faceIndices", "faceRefs", TopAbs_FACE);
    } else if (type == QLatin1String("Loft")) {
        if (name == PDN::LoftMakeSolid)
            accepted = boolInto("makeSolid");
        else if (name == PDN::LoftRuled)
            accepted = boolInto("ruled");
        else if (name == PDN::LoftCheckCompatibility)
            accepted = boolInto("checkCompatibility");
    } else if (type == QLatin1String("Sweep")) {
        if (name == PDN::SweepScaleLaw)
            accepted = boolInto("scaleLawEnabled");
        else if (name == PDN::SweepTwistAngle)
            accepted = plainNumberInto("twistAngleDeg");
        else if (name == PDN::SweepScaleStart)
            accepted = plainNumberInto("scaleStart");
        else if (name == PDN::SweepScaleEnd)
            accepted = plainNumberInto("scaleEnd");
    } else if (type == QLatin1String("Sweep2")) {
        if (name == PDN::Sweep2Continuity) {
            // After trimming and upper-casing, accepts G0, G1, G2 or the digits 0 to 2, so " g2 "
            // gives 2; any other text leaves accepted false.
            const QString text = value.toString().trimmed().toUpper();
            int continuity = -1;
            if (text == QLatin1String("G0") || text == QLatin1String("0"))
                continuity = 0;
            else if (text == QLatin1String("G1") || text == QLatin1String("1"))
                continuity = 1;
            else if (text == QLatin1String("G2") || text == QLatin1String("2"))
                continuity = 2;
            if (continuity >= 0) {
                p.insert(QStringLiteral("continuity"), continuity);
                accepted = true;
            }
        }
    }
    if (!accepted)
        return false;

    // Checked only after the value is accepted, so a bad value is refused silently. A feature of
    // these types whose map has an empty or missing sourceBrep is refused with a message on the
    // output channel instead of being rebuilt.
    if (NeedsSourceShape(type) && p.value(QStringLiteral("sourceBrep")).toString().isEmpty()) {
        const QByteArray text =
            tr("This feature cannot be rebuilt: its source shape was not saved with the project.").toUtf8();
        DrawerOutput::GetInstance()->OutputMessage(2, "%s", text.constData());
        return false;
    }
    // The runner's result becomes the method's result; m_rebuildRunner is called without an empty
    // check, so it has to hold a callable whenever an edit arrives.
    return m_rebuildRunner(id, p);
}
