/*
 * Turns shape-check results and replay records into short text digests for diagnostics.
 * checkStatusName maps a check status number to a fixed name by its position in a table, and
 * summarizeCheckStatuses joins the distinct names found in a status list. countSubShapes counts
 * the distinct sub-shapes of one kind. The two digest formatters render a coedge map or a face's
 * replay record as colon-separated fields, adding only the fields that are set.
 */
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <array>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

QString checkStatusName(int status)
{
    // A status's position in the table is its value: index 0 is "NoError" and index 36 is
    // "CheckFail".
    static const std::array<const char*, 37> names = {{
        "NoError",
        "InvalidPointOnCurve",
        "InvalidPointOnCurveOnSurface",
        "InvalidPointOnSurface",
        "No3DCurve",
        "Multiple3DCurve",
        "Invalid3DCurve",
        "NoCurveOnSurface",
        "InvalidCurveOnSurface",
        "InvalidCurveOnClosedSurface",
        "InvalidSameRangeFlag",
        "InvalidSameParameterFlag",
        "InvalidDegeneratedFlag",
        "FreeEdge",
        "InvalidMultiConnexity",
        "InvalidRange",
        "EmptyWire",
        "RedundantEdge",
        "SelfIntersectingWire",
        "NoSurface",
        "InvalidWire",
        "RedundantWire",
        "IntersectingWires",
        "InvalidImbricationOfWires",
        "EmptyShell",
        "RedundantFace",
        "InvalidImbricationOfShells",
        "UnorientableShape",
        "NotClosed",
        "NotConnected",
        "SubshapeNotInShape",
        "BadOrientation",
        "BadOrientationOfSubshape",
        "InvalidPolygonOnTriangulation",
        "InvalidToleranceValue",
        "EnclosedRegion",
        "CheckFail",
    }};
    // A negative value or one of 37 and above gives "UnknownStatus" instead of reading past the
    // array.
    if (status < 0 || status >= static_cast<int>(names.size()))
        return QStringLiteral("UnknownStatus");
    return QLatin1String(names[static_cast<std::size_t>(status)]);
}

QString summarizeCheckStatuses(const BRepCheck_ListOfStatus& statuses)
{
    QStringList names;
    // Names keep first-seen order and repeats are dropped; for example, FreeEdge, NotClosed,
    // FreeEdge gives "FreeEdge,NotClosed", and an empty list gives an empty text.
    for (BRepCheck_ListOfStatus::Iterator it(statuses); it.More(); it.Next()) {
        const QString name = checkStatusName(static_cast<int>(it.Value()));
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QLatin1Char(','));
}

int countSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    // The indexed map holds each sub-shape once, so an edge shared by two faces is counted once.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

QString formatCoedgeDigest(const QVariantMap& coedge)
{
    // Each missing key leaves its suffix out; for example, edge 12 on a seam with a line pcurve
    // and a false orientation reads "12:pc=line:seam:rev".
    QString digest = QString::number(readId(coedge, "edgeId"));
    const QString pcurveKind = coedge.value(QStringLiteral("pcurve")).toMap().value(QStringLiteral("kind")).toString();
    if (!pcurveKind.isEmpty())
        digest += QStringLiteral(":pc=") + pcurveKind;
    const QString curveKind = coedge.value(QStringLiteral("curve3d")).toMap().value(QStringLiteral("kind")).toString();
    if (!curveKind.isEmpty())
        digest += QStringLiteral(":c3=") + curveKind;
    if (coedge.value(QStringLiteral("isSeam")).toBool())
        digest += QStringLiteral(":seam");
    if (coedge.value(QStringLiteral("isDegenerated")).toBool())
        digest += QStringLiteral(":deg");
    if (!readFlag(coedge, "orientation", true))
        digest += QStringLiteral(":rev");
    return digest;
}

void formatFacePayloadDigest(const std::vector<FaceReplayRecord>& records, QStringList& out, const TopoDS_Shape& face)
{
    const FaceReplayRecord* found = nullptr;
    // The record is found by a linear scan using IsSame, which ignores orientation; a null face or
    // no match appends "unmapped".
    if (!face.IsNull()) {
        for (const FaceReplayRecord& record : records) {
            if (!record.face.IsNull() && record.face.IsSame(face)) {
                found = &record;
                break;
            }
        }
    }
    if (found == nullptr) {
        out.append(QStringLiteral("unmapped"));
        return;
    }
    QString entry = QStringLiteral("%1:%2:loops=%3")
                        .arg(QString::number(found->entityId), found->surfaceKind, QString::number(found->loopCount));
    if (!found->loopDigests.isEmpty())
        entry += QLatin1Char(':') + found->loopDigests;
    if (!found->loopRiskDigests.isEmpty())
        entry += QStringLiteral(":risk=") + found->loopRiskDigests;
    // A suspect loop shows only when non-negative and a suspect edge only when non-zero; each
    // reason follows in braces and the mode in angle brackets when set.
    if (found->suspectLoop >= 0) {
        entry += QStringLiteral(":suspectLoop=%1").arg(found->suspectLoop);
        if (!found->suspectLoopReason.isEmpty())
            entry += QLatin1Char('{') + found->suspectLoopReason + QLatin1Char('}');
    }
    if (found->suspectEdge != 0) {
        entry += QStringLiteral(":suspectEdge=%1").arg(QString::number(found->suspectEdge));
        if (!found->suspectMode.isEmpty())
            entry += QLatin1Char('<') + found->suspectMode + QLatin1Char('>');
        if (!found->suspectEdgeReason.isEmpty())
            entry += QLatin1Char('{') + found->suspectEdgeReason + QLatin1Char('}');
    }
    out.append(entry);
}

} // namespace ReplayCodec
} // namespace Ovra
