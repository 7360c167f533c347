// Free-form faces from existing shapes: blend, patch and fill-hole each build their face and
// add it in one document command of their own (the document's undo reverts them); the surface
// network runs as a named command. Also the readers of the continuity levels and filling
// constraints that scripts pass.

#include "PythonCommandManager.h"

#include "BlendSurfaceCommand.h"
#include "ReplayCodec.h"
#include "ScriptingDispatch.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeLabelSnapshot.h"
#include "SurfaceConstraintReaders.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

#include <algorithm>
#include <exception>

namespace ScriptingDispatch {

// Text is trimmed and upper-cased, so " c2 " reads as G2 and the C and G spellings mean the same;
// any other text returns false and leaves level unchanged.
bool parseContinuityLevel(const QVariant& value, SurfaceContinuityLevel& level)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toUpper();
        if (text == QLatin1String("G0") || text == QLatin1String("C0"))
            level = SurfaceContinuityG0;
        else if (text == QLatin1String("G1") || text == QLatin1String("C1"))
            level = SurfaceContinuityG1;
        else if (text == QLatin1String("G2") || text == QLatin1String("C2"))
            level = SurfaceContinuityG2;
        else
            return false;
        return true;
    }
    // Values that are not text go through toInt, and one that does not convert returns false.
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok)
        return false;
    // Integers map onto the three levels: -3 and 0 give G0, 1 gives G1, and 2 or 5 give G2.
    level = n <= 0 ? SurfaceContinuityG0 : (n == 1 ? SurfaceContinuityG1 : SurfaceContinuityG2);
    return true;
}

namespace {

// One parser serves both constraint kinds: indexField points at the record's own index member, and
// shortKey and longKey are the two spellings of that index.
template <typename Record>
bool parseConstraints(const QVariantList& list, const QString& shortKey, const QString& longKey,
                      std::int32_t Record::*indexField, std::vector<Record>& out)
{
    // out is cleared first, so after a false return it holds only the records read before the bad
    // element.
    out.clear();
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& element : list) {
        // Every element must convert to a map; one that does not rejects the whole list.
        if (!element.canConvert<QVariantMap>())
            return false;
        const QVariantMap map = element.toMap();
        Record record;
        // The short key wins when both keys are present; with neither, the index is 0, which the
        // next check rejects, so an index of 1 or more is required.
        const QVariant index = map.contains(shortKey) ? map.value(shortKey) : map.value(longKey, 0);
        record.*indexField = index.toInt();
        if (record.*indexField < 1)
            return false;
        // A missing continuity defaults to 1 and reads as G1; text such as "G3" rejects the list.
        SurfaceContinuityLevel level = SurfaceContinuityG1;
        if (!parseContinuityLevel(map.value(QStringLiteral("continuity"), 1), level))
            return false;
        record.continuity = level;
        // Weight defaults to 1.0 and a negative weight becomes 0, so {"edge": 2, "continuity":
        // "g2", "weight": -1} gives edge 2, G2 and weight 0.
        record.weight = std::max(map.value(QStringLiteral("weight"), 1.0).toDouble(), 0.0);
        out.push_back(record);
    }
    return true;
}

} // namespace

bool parseFillHoleEdgeConstraints(const QVariantList& list, std::vector<FillHoleEdgeConstraint>& out)
{
    // Fill-hole constraints name their edge under "edge" or "edgeIndex".
    return parseConstraints(list, QStringLiteral("edge"), QStringLiteral("edgeIndex"),
                            &FillHoleEdgeConstraint::edgeIndex, out);
}

bool parseSurfaceNetworkBoundaryConstraints(const QVariantList& list,
                                            std::vector<SurfaceNetworkBoundaryConstraint>& out)
{
    // Network constraints name their boundary under "boundary" or "boundaryIndex".
    return parseConstraints(list, QStringLiteral("boundary"), QStringLiteral("boundaryIndex"),
                            &SurfaceNetworkBoundaryConstraint::boundaryIndex, out);
}

} // namespace ScriptingDispatch

// ---- the slots --------------------------------------------------------------------------------

namespace {

// The straight distance between the ends of the edge's 3D curve; 0 without a curve. A closed
// edge measures 0 too.
double chordOf(const TopoDS_Edge& edge)
{
    Standard_Real first = 0.0;
    Standard_Real last = 0.0;
    // BRep_Tool fills first and last with the curve's parameter range; an edge with no 3D curve
    // leaves the handle null.
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return 0.0;
    // The chord is the distance between the curve points at the two ends of that range.
    return curve->Value(first).Distance(curve->Value(last));
}

TopoDS_Face supportFaceOf(const PythonCommandManager& manager, const QString& name)
{
    // An empty name gives a null face without any lookup; ValidateBlendSurfaceInput later decides
    // whether the boundary needed a support face.
    if (name.isEmpty())
        return TopoDS_Face();
    return GetFirstFace(manager.getShapeByName(name));
}

QString generatedName(const char* prefix)
{
    // The base is the prefix, an underscore and the current seconds since the epoch, and it is
    // handed to uniqueGeneratedName; two calls in the same second start from the same base.
    return ShapeLabelSnapshots::uniqueGeneratedName(
        QStringLiteral("%1_%2").arg(QLatin1String(prefix), QString::number(QDateTime::currentSecsSinceEpoch())));
}

// Adds the face on a new label in one document command: named, with the display mode when one
// is given, committed, then shown. False when anything throws; the command is aborted then.
bool commitFace(PythonCommandManager& owner, const QString& stepName, const Handle(TDocStd_Document) & doc,
                const TopoDS_Face& face, const QString& name, const char* displayMode)
{
    // The change runs as a named step owned by owner; the document command opened inside it is
    // what the document's undo later reverts.
    const bool added = ScriptingDispatch::runOwnedChange(&owner, stepName, [&] {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        // The command is opened before any edit so that AbortCommand below can take back a face
        // that was only partly added.
        doc->NewCommand();
        try {
            // The label is created first, and the name and display mode are then set on the same
            // face inside the same command, so one commit or abort covers all three.
            labels->AddNewShapeToDoc(doc, face);
            labels->SetShapeName(&face, name.toStdString());
            if (displayMode != nullptr)
                labels->SetShapeDisplayMode(face, displayMode);
            doc->CommitCommand();
            return true;
        } catch (...) {
            // The abort has its own try because it can throw too, and HasOpenCommand guards it
            // because the failure may come after the command was already committed.
            try {
                if (doc->HasOpenCommand())
                    doc->AbortCommand();
            } catch (const Standard_Failure&) {
                // The empty result reports the failure; the step takes back what was committed.
            }
            return false;
        }
    });
    // The tree and the viewer are refreshed only for a face that was committed.
    if (added)
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return added;
}

// Patch and fill-hole: the boundary's wire, or null for a name of no shape or no wire.
TopoDS_Wire boundaryWireOf(const PythonCommandManager& manager, const QString& name)
{
    if (name.isEmpty())
        return TopoDS_Wire();
    const TopoDS_Shape shape = manager.getShapeByName(name);
    if (shape.IsNull())
        return TopoDS_Wire();
    return Ovra::ReplayCodec::shapeToWire(shape);
}

// The face named and committed as patch and fill-hole do it: the reported name follows the
// label snapshot taken before.
QString addFilledFace(PythonCommandManager& owner, const QString& stepName, const TopoDS_Face& face, const QString& name,
                      const char* prefix, const char* displayMode)
{
    // The snapshot is taken before anything is added, so resolveCommandResultName can compare the
    // labels before and after.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    // An empty script name is replaced by a generated one for the commit, but
    // resolveCommandResultName still receives the original name, which may be empty.
    const QString effective = name.isEmpty() ? generatedName(prefix) : name;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // Without a document nothing is added and the result is an empty name.
    if (doc.IsNull())
        return QString();
    if (!commitFace(owner, stepName, doc, face, effective, displayMode))
        return QString();
    return ShapeLabelSnapshots::resolveCommandResultName(before, name, effective);
}

} // namespace

namespace ScriptingDispatch {

std::vector<gp_Pnt> readInteriorPoints(const QVariantList& values)
{
    std::vector<gp_Pnt> points;
    for (const QVariant& value : values) {
        // A text is no point, though Qt would iterate it as a list of characters.
        if (value.typeId() == QMetaType::QString)
            continue;
        // Maps are kept out of the list branch, so a map with x, y and z is read by its keys
        // below.
        const bool isMap = value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
        if (!isMap && value.canConvert<QVariantList>()) {
            const QVariantList entries = value.toList();
            // A list gives its first three entries as x, y, z, so [1, 2, 3, 4] yields (1, 2, 3); a
            // list of two entries falls through and is dropped.
            if (entries.size() >= 3) {
                points.emplace_back(entries[0].toDouble(), entries[1].toDouble(), entries[2].toDouble());
                continue;
            }
        }
        if (value.canConvert<QVariantMap>()) {
            const QVariantMap map = value.toMap();
            // A map needs all three keys; entries that fit neither form are skipped, and the
            // points keep the order of the values they came from.
            if (map.contains(QStringLiteral("x")) && map.contains(QStringLiteral("y")) &&
                map.contains(QStringLiteral("z")))
                points.emplace_back(map.value(QStringLiteral("x")).toDouble(),
                                    map.value(QStringLiteral("y")).toDouble(),
                                    map.value(QStringLiteral("z")).toDouble());
        }
    }
    return points;
}

} // namespace ScriptingDispatch

QString PythonCommandManager::blendSurfaceShape(QString name, QString edge1ShapeName, QString edge2ShapeName,
                                                int continuity, double influence, QString supportFace1Name,
                                                QString supportFace2Name)
{
    // The checks run cheapest first: names, then lookups, then edge extraction, then sameness and
    // length.
    if (edge1ShapeName.isEmpty() || edge2ShapeName.isEmpty()) {
        qDebug() << "[PyCmd] blendSurfaceShape: edge shape name is empty";
        return QString();
    }
    const TopoDS_Shape shape1 = getShapeByName(edge1ShapeName);
    const TopoDS_Shape shape2 = getShapeByName(edge2ShapeName);
    if (shape1.IsNull() || shape2.IsNull()) {
        qDebug() << "[PyCmd] blendSurfaceShape: input shape is null" << edge1ShapeName << edge2ShapeName;
        return QString();
    }
    const TopoDS_Edge edge1 = GetFirstEdge(shape1);
    const TopoDS_Edge edge2 = GetFirstEdge(shape2);
    if (edge1.IsNull() || edge2.IsNull()) {
        qDebug() << "[PyCmd] blendSurfaceShape: failed to extract edges" << edge1ShapeName << edge2ShapeName;
        return QString();
    }
    const double chord1 = chordOf(edge1);
    const double chord2 = chordOf(edge2);
    // The same edge reached under two names is refused before the length test.
    if (edge1.IsSame(edge2)) {
        qDebug() << "[PyCmd] blendSurfaceShape: duplicate edges are not supported" << edge1ShapeName << edge2ShapeName;
        return QString();
    }
    // Edges whose ends lie 1e-7 apart or less are refused; this covers closed edges and edges
    // without a 3D curve, because both measure 0.
    if (chord1 <= 1e-7 || chord2 <= 1e-7) {
        qDebug() << "[PyCmd] blendSurfaceShape: degenerate edge is not supported" << edge1ShapeName << edge2ShapeName;
        return QString();
    }
    // Continuity is clamped to the range 0 to 2, so 5 gives 2 and -1 gives 0; both boundaries get
    // the same level.
    const std::int32_t level = std::clamp(continuity, 0, 2);

    BlendSurfaceBuildOptions options;
    options.boundary1.edge = edge1;
    options.boundary1.supportFace = supportFaceOf(*this, supportFace1Name);
    options.boundary1.continuity = level;
    options.boundary2.edge = edge2;
    options.boundary2.supportFace = supportFaceOf(*this, supportFace2Name);
    options.boundary2.continuity = level;
    // influence passes through unchecked.
    options.influence = influence;
    options.reservedFlag = true;

    TopoDS_Face face;
    try {
        // Only four validation statuses are refused here, each with its own message; any other
        // status goes on to BuildBlendSurface.
        const BlendSurfaceInputStatus status = AdvancedSurfaceOp::ValidateBlendSurfaceInput(options);
        if (status == BlendInputMissingSupportFace1 || status == BlendInputMissingSupportFace2) {
            qDebug() << "[PyCmd] blendSurfaceShape: constrained G1/G2 blend requires supportFace1/supportFace2"
                     << edge1ShapeName << edge2ShapeName << supportFace1Name << supportFace2Name;
            return QString();
        }
        if (status == BlendInputEdge1NotOnSupportFace1 || status == BlendInputEdge2NotOnSupportFace2) {
            qDebug() << "[PyCmd] blendSurfaceShape: edge/supportFace pair is not supported" << edge1ShapeName
                     << edge2ShapeName << supportFace1Name << supportFace2Name;
            return QString();
        }
        face = AdvancedSurfaceOp::BuildBlendSurface(options);
    } catch (const Standard_Failure& failure) {
        qDebug() << "[PyCmd] blendSurfaceShape: kernel failure while building:" << failure.GetMessageString();
        face.Nullify();
    } catch (const std::exception& error) {
        qDebug() << "[PyCmd] blendSurfaceShape: failure while building:" << error.what();
        face.Nullify();
    }
    if (face.IsNull()) {
        // The log prints continuity as it was passed, before clamping.
        qDebug().nospace() << "[PyCmd] blendSurfaceShape: geometry build failed, continuity=" << continuity
                           << " influence=" << influence << " edge1=" << edge1ShapeName << " edge2=" << edge2ShapeName
                           << " supportFace1=" << supportFace1Name << " supportFace2=" << supportFace2Name;
        return QString();
    }

    // The name returned is resultName itself, given or generated, not a name resolved from a label
    // snapshot.
    const QString resultName = name.isEmpty() ? generatedName("BlendSurface") : name;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        qDebug() << "[PyCmd] blendSurfaceShape: document is null";
        return QString();
    }
    // The blend face is shown with the "surface" display mode.
    if (!commitFace(*this, QStringLiteral("blendSurfaceShape"), doc, face, resultName, "surface")) {
        qDebug() << "[PyCmd] blendSurfaceShape: failed while committing result shape";
        return QString();
    }
    return resultName;
}

QString PythonCommandManager::patchSurfaceShape(QString name, QString boundaryShapeName, QVariantList interiorPoints,
                                                double stiffness, int continuity)
{
    // Everything from the wire lookup to the commit sits inside the try, so a kernel or standard
    // exception becomes an empty name.
    try {
        const TopoDS_Wire wire = boundaryWireOf(*this, boundaryShapeName);
        // A boundary that gives no wire ends here, before any surface is built.
        if (wire.IsNull())
            return QString();
        // Interior points are read loosely: entries that are not points are dropped, and an empty
        // result is passed on as it is.
        const std::vector<gp_Pnt> points = ScriptingDispatch::readInteriorPoints(interiorPoints);
        // stiffness and continuity go to BuildPatchSurface unchecked.
        const TopoDS_Face face = AdvancedSurfaceOp::BuildPatchSurface(wire, points, stiffness, continuity);
        if (face.IsNull())
            return QString();
        return addFilledFace(*this, QStringLiteral("patchSurfaceShape"), face, name, "Patch", "surface");
    } catch (const Standard_Failure&) {
        return QString();
    } catch (const std::exception&) {
        return QString();
    }
}

QString PythonCommandManager::fillHoleFromShape(QString name, QString boundaryShapeName, int continuityHint,
                                                QVariantList constraints)
{
    try {
        const TopoDS_Wire wire = boundaryWireOf(*this, boundaryShapeName);
        if (wire.IsNull())
            return QString();
        std::vector<FillHoleEdgeConstraint> records;
        // An empty constraint list skips parsing; a non-empty list that fails to parse gives an
        // empty name before any face is built.
        if (!constraints.isEmpty() && !ScriptingDispatch::parseFillHoleEdgeConstraints(constraints, records))
            return QString();
        // This follows the integer branch of parseContinuityLevel: 0 or less gives G0, 1 gives G1,
        // and anything higher gives G2.
        const SurfaceContinuityLevel level = continuityHint <= 0
                                                 ? SurfaceContinuityG0
                                                 : (continuityHint == 1 ? SurfaceContinuityG1 : SurfaceContinuityG2);
        // Without records, the wire-only FillHole overload runs.
        const TopoDS_Face face = records.empty() ? AdvancedSurfaceOp::FillHole(wire, level)
                                                 : AdvancedSurfaceOp::FillHole(wire, records, level);
        if (face.IsNull())
            return QString();
        // Passing nullptr leaves the fill-hole face without a display mode.
        return addFilledFace(*this, QStringLiteral("fillHoleFromShape"), face, name, "FillHole", nullptr);
    } catch (const Standard_Failure&) {
        return QString();
    } catch (const std::exception&) {
        return QString();
    }
}

QString PythonCommandManager::buildSurfaceNetwork(QString name, QStringList boundaryShapeNames, int continuityHint,
                                                  QVariantList constraints)
{
    // The keys match the ones surfaceNetworkBlock reads: name, boundaries, continuityHint and
    // constraints.
    const QVariantMap args{{QStringLiteral("name"), name},
                           {QStringLiteral("boundaries"), boundaryShapeNames},
                           {QStringLiteral("continuityHint"), continuityHint},
                           {QStringLiteral("constraints"), constraints}};
    // The snapshot is taken before the command runs, so the new label can be told apart from the
    // existing ones.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    // A command that fails gives an empty name, and the snapshot goes unused.
    if (!executeCommand(QStringLiteral("SurfaceNetwork"), args))
        return QString();
    // "SurfaceNetwork_Success" is passed as the effective name, in the place where the other slots
    // pass a generated one.
    return ShapeLabelSnapshots::resolveCommandResultName(before, name, QStringLiteral("SurfaceNetwork_Success"));
}
