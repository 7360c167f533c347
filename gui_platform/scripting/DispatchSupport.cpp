/*
 * Shared plumbing for the scripting dispatcher. One set of tables is built on first use by every
 * add…Blocks function. Typed readers pull numbers, flags, text, name lists, points and integer
 * lists out of a call's argument map, using a fallback only when a key is absent. Resolvers turn
 * shape names or the current selection into shapes, each with its own strictness: strictShapes and
 * resolveAll stop at the first unknown name, listIdiomShapes uses the selection only when no names
 * are given, and lenientShapes drops unknown names. addReplayShapeToDocument adds a rebuilt shape
 * to the document as one owned step, records a feature for it, refreshes and fits the view, and
 * returns the name the shape ended up with.
 */
#include "ScriptingDispatch.h"

#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ScriptingResultMaps.h"
#include "ShapeLabelSnapshot.h"

#include <QDateTime>
#include <QVariantList>

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

namespace ScriptingDispatch {

const Tables& tables()
{
    // The lambda runs only on the first call; function-local static initialization is thread-safe
    // since C++11. Every later call returns the same tables, so the add… functions run once per
    // process.
    static const Tables filled = [] {
        Tables t;
        addViewBlocks(t);
        addMeasurementBlocks(t);
        addCreationBlocks(t);
        addBooleanBlocks(t);
        addTransformBlocks(t);
        addAttributeBlocks(t);
        addReferenceBlocks(t);
        addSurfaceFeatureBlocks(t);
        addEditBlocks(t);
        addReplayToolingBlocks(t);
        // Curve family.
        addCurveBlocks(t);
        // replay build commands
        addReplayFaceBlocks(t);
        addReplaySolidBlocks(t);
        addReplayFeatureBlocks(t);
        addReplayExtractionBlocks(t);
        // end of the replay build commands
        // solid features, sweeps and lofts, surface constructions
        addSolidFeatureBlocks(t);
        addSweepLoftBlocks(t);
        addSurfaceBuildBlocks(t);
        return t;
    }();
    return filled;
}

double number(const QVariantMap& args, const QString& key, double fallback)
{
    const auto it = args.constFind(key);
    return it == args.constEnd() ? fallback : it.value().toDouble();
}

int integer(const QVariantMap& args, const QString& key, int fallback)
{
    const auto it = args.constFind(key);
    return it == args.constEnd() ? fallback : it.value().toInt();
}

bool flag(const QVariantMap& args, const QString& key, bool fallback)
{
    const auto it = args.constFind(key);
    return it == args.constEnd() ? fallback : it.value().toBool();
}

QString text(const QVariantMap& args, const QString& key, const QString& fallback)
{
    const auto it = args.constFind(key);
    return it == args.constEnd() ? fallback : it.value().toString();
}

// Unlike the other readers this one has no fallback: whatever is stored under the key, absent or
// not, goes straight to variantToStringList.
QStringList names(const QVariantMap& args, const QString& key) { return variantToStringList(args.value(key)); }

// Each coordinate falls back on its own. With only baseX = 5 given, the result is (5,
// fallback.Y(), fallback.Z()).
gp_Pnt point(const QVariantMap& args, const char* keyX, const char* keyY, const char* keyZ, const gp_Pnt& fallback)
{
    return gp_Pnt(number(args, QString::fromLatin1(keyX), fallback.X()),
                  number(args, QString::fromLatin1(keyY), fallback.Y()),
                  number(args, QString::fromLatin1(keyZ), fallback.Z()));
}

std::vector<gp_Pnt> pointList(const QVariant& value)
{
    std::vector<gp_Pnt> points;
    for (const QVariant& element : value.toList()) {
        // Strings are skipped explicitly because a QString may report itself convertible to a
        // list. Only real nested lists become points.
        if (element.metaType().id() == QMetaType::QString || !element.canConvert<QVariantList>())
            continue;
        const QVariantList coords = element.toList();
        // Example: [[1,2,3],[4,5],[7]] gives (1,2,3) and (4,5,0); the one-element [7] is dropped,
        // and coordinates beyond the third are ignored.
        if (coords.size() >= 3)
            points.emplace_back(coords.at(0).toDouble(), coords.at(1).toDouble(), coords.at(2).toDouble());
        else if (coords.size() == 2)
            points.emplace_back(coords.at(0).toDouble(), coords.at(1).toDouble(), 0.0);
    }
    return points;
}

bool integerList(const QVariant& value, std::vector<int>& out)
{
    out.clear();
    // Returns false for an invalid, string or non-list value, leaving out empty. A valid empty
    // list returns true with an empty out, and non-numeric items become 0.
    if (!value.isValid() || value.metaType().id() == QMetaType::QString || !value.canConvert<QVariantList>())
        return false;
    for (const QVariant& item : value.toList())
        out.push_back(item.toInt());
    return true;
}

TopoDS_Shape shapeByName(const QString& name)
{
    // An empty name returns a null shape without asking the label manager.
    if (name.isEmpty())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
}

std::vector<TopoDS_Shape> selection() { return OvraSelectionMgr::GetInstance()->GetshapeListNoptr(); }

QString shapeName(const TopoDS_Shape& shape)
{
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
}

bool strictShapes(const QStringList& list, const char* notFound, const char* noShapes, std::vector<TopoDS_Shape>& out)
{
    out.clear();
    // Explicit names take priority; the selection is used only for an empty list. An unknown name
    // fails at once and leaves out holding the shapes resolved so far.
    if (!list.isEmpty()) {
        for (const QString& name : list) {
            const TopoDS_Shape shape = shapeByName(name);
            if (shape.IsNull()) {
                qDebug() << notFound << name;
                return false;
            }
            out.push_back(shape);
        }
    } else {
        out = selection();
    }
    // Both paths end here, so an empty selection is reported with the noShapes message.
    if (out.empty()) {
        qDebug() << noShapes;
        return false;
    }
    return true;
}

bool resolveAll(const Call& call, const QStringList& list, std::vector<TopoDS_Shape>& out)
{
    // Appends without clearing out; callers clear it first. Stops at the first unknown name and
    // leaves a partial out.
    for (const QString& name : list) {
        const TopoDS_Shape shape = shapeByName(name);
        if (shape.IsNull()) {
            qDebug() << qUtf8Printable(call.name + QStringLiteral(": shape not found:")) << name;
            return false;
        }
        out.push_back(shape);
    }
    return true;
}

bool listIdiomShapes(const Call& call, std::vector<TopoDS_Shape>& out)
{
    out.clear();
    const QStringList list = names(call.args);
    // Once any name is given there is no fallback to the selection: one unknown name fails the
    // whole call.
    if (!list.isEmpty())
        return resolveAll(call, list, out);
    out = selection();
    if (out.empty()) {
        qDebug() << qUtf8Printable(call.name + QStringLiteral(": no shapes provided or selected"));
        return false;
    }
    return true;
}

std::vector<TopoDS_Shape> lenientShapes(const QStringList& list)
{
    std::vector<TopoDS_Shape> shapes;
    // Unknown names are skipped silently. If none resolve, the whole selection is used, so a list
    // of only misspelled names acts on the selection.
    for (const QString& name : list) {
        const TopoDS_Shape shape = shapeByName(name);
        if (!shape.IsNull())
            shapes.push_back(shape);
    }
    if (shapes.empty())
        shapes = selection();
    return shapes;
}

} // namespace ScriptingDispatch

namespace ScriptingDispatch {

QString addReplayShapeToDocument(PythonCommandManager* owner, const QString& requestedName, const TopoDS_Shape& shape,
                                 const QString& namePrefix, const QString& displayMode)
{
    if (shape.IsNull())
        return QString();
    // Snapshot of the label entries before the change. The resolver at the end compares it with
    // the new state to find the name the shape actually got.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    // Without a requested name, the prefix and the Unix seconds form a base such as "Box_1000".
    // uniqueGeneratedName then keeps two shapes made in the same second from sharing it.
    const QString effective =
        requestedName.isEmpty()
            ? ShapeLabelSnapshots::uniqueGeneratedName(
                  QStringLiteral("%1_%2").arg(namePrefix, QString::number(QDateTime::currentSecsSinceEpoch())))
            : requestedName;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return QString();
    // The lambda's return value tells runOwnedChange whether the document change succeeded. The
    // step carries namePrefix as its name.
    const bool added = runOwnedChange(owner, namePrefix, [&] {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        try {
            // One document transaction covers adding, naming and setting the display mode, so they
            // commit or abort together.
            doc->NewCommand();
            labels->AddNewShapeToDoc(doc, shape);
            labels->SetShapeName(&shape, effective.toStdString());
            if (!displayMode.isEmpty())
                labels->SetShapeDisplayMode(shape, displayMode.toStdString());
            doc->CommitCommand();
            // A plain record, as every command's result gets one: the feature history lists
            // the shape now, as it does after the step's undo and redo.
            const TDF_Label label = labels->GetShapeLabel(shape);
            FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
            // A record is added only when the label has none, so a label already in the history is
            // not listed twice.
            if (!label.IsNull() && history.GetFeatureByLabel(label) == nullptr)
                history.AddFeature(ShapeTypeName(shape), PlainFeatureName(label, shape), label, {});
        } catch (...) {
            // Any exception aborts the still-open transaction. AbortCommand can itself throw
            // Standard_Failure, which is caught here so the lambda still returns false.
            try {
                if (doc->HasOpenCommand())
                    doc->AbortCommand();
            } catch (const Standard_Failure&) {
                // The step takes back what was committed; the empty result reports the failure.
            }
            return false;
        }
        return true;
    });
    if (!added)
        return QString();
    // Rebuilt shapes lie wherever the script put them: once shown, the camera fits the model.
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    // The fit runs after the tree and viewer update, so it includes the new shape.
    SarnTopGUIManager::GetInstance()->m_slot_RequestViewerFit();
    // The returned name can differ from effective; it is whatever the snapshot comparison finds.
    return ShapeLabelSnapshots::resolveCommandResultName(before, requestedName, effective);
}

} // namespace ScriptingDispatch
