/*
 * Holds the shape-level boolean steps and the document write-back that the boolean commands and
 * their rebuilds share. Each kernel call goes through Step, which turns an unfinished, throwing or
 * vertex-less result into a null shape, so chained fuses and commons stop at the first null. The
 * rebuild functions resolve a feature's input shapes from its recorded labels, recompute the
 * result and hand label and shape pairs to WriteBackBooleanResults. That function replaces the
 * shapes on the labels inside one document command, or inside the caller's command when one is
 * already open. The naming, presentation and parameter helpers handle result names, visibility,
 * display mode and the stored chop settings.
 */
#include "BooleanFeatureServices.h"

#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include "OvraGeometryOp.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <exception>

namespace {

bool HasVertex(const TopoDS_Shape& shape)
{
    return !shape.IsNull() && TopExp_Explorer(shape, TopAbs_VERTEX).More();
}

// One kernel step; null when it does not finish, raises or leaves nothing.
template <class Op>
TopoDS_Shape Step(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // Op is a two-argument OCC boolean such as BRepAlgoAPI_Fuse, Cut or Common. Kernel and
    // standard exceptions become a null shape, while any other exception propagates. An empty
    // result, such as the common of two disjoint boxes, also counts as failure.
    try {
        Op op(a, b);
        if (!op.IsDone())
            return TopoDS_Shape();
        const TopoDS_Shape result = op.Shape();
        return HasVertex(result) ? result : TopoDS_Shape();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    } catch (const std::exception&) {
        return TopoDS_Shape();
    }
}

bool IsOwnName(const std::string& name)
{
    // "Default_Name" counts as unnamed, just like the empty string.
    return !name.empty() && name != "Default_Name";
}

} // namespace

QMap<QString, QVariant> MakeBooleanFeatureParams(int inputCount)
{
    // Only the input count is stored; the unite and subtract rebuilds ignore their params.
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("inputCount"), inputCount);
    return params;
}

void ApplyBooleanResultName(const std::vector<TopoDS_Shape>& inputs, const TopoDS_Shape& result,
                            const std::string& fallbackName)
{
    // A result that already has its own name keeps it. Otherwise it takes the own name of the
    // first input that has one, or else the fallback. For example, inputs that are unnamed and
    // "Shell", with the fallback "Common_Result", give "Shell". An empty fallback with no named
    // input leaves the name untouched.
    if (result.IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (IsOwnName(labels->GetShapeName(&result)))
        return;
    std::string chosen = fallbackName;
    for (const TopoDS_Shape& input : inputs) {
        const std::string name = input.IsNull() ? std::string() : labels->GetShapeName(&input);
        if (IsOwnName(name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen.empty())
        labels->SetShapeName(&result, chosen);
}

namespace {

// The attribute setters below run after a document redo, outside any transaction: they write
// only what the redo did not already bring back, or the document's next redo meets attributes
// it does not expect.
void SetVisibilityIfOther(const TopoDS_Shape& shape, bool visible)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (labels->GetShapeVisibilty(shape) != visible)
        labels->SetShapeVisibilty(shape, visible);
}

void SetSurfaceModeIfOther(const TopoDS_Shape& shape)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TopoDS_Shape own = shape;
    if (labels->GetShapeDisplayMode(own) != "surface")
        labels->SetShapeDisplayMode(own, "surface");
}

} // namespace

void PresentBooleanResult(const std::vector<TDF_Label>& inputLabels, const std::vector<TopoDS_Shape>& inputs,
                          const TopoDS_Shape& result, const std::string& fallbackName, bool parametric)
{
    // In non-parametric mode every input is removed first, then the result is named and switched
    // to surface display if it has a label; nothing here makes it visible. In parametric mode a
    // labelled result is made visible in surface mode, and each input still found on its label is
    // hidden. Both branches write only values that differ.
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (!parametric) {
        for (const TopoDS_Shape& input : inputs)
            RemoveBooleanInput(input);
        if (result.IsNull())
            return;
        ApplyBooleanResultName(inputs, result, fallbackName);
        if (!labels->GetShapeLabel(result).IsNull())
            SetSurfaceModeIfOther(result);
        return;
    }
    if (!result.IsNull() && !labels->GetShapeLabel(result).IsNull()) {
        SetVisibilityIfOther(result, true);
        SetSurfaceModeIfOther(result);
    }
    for (const TDF_Label& label : inputLabels) {
        if (label.IsNull())
            continue;
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        if (!shape.IsNull())
            SetVisibilityIfOther(shape, false);
    }
}

void RemoveBooleanInput(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return;
    // The label is read before the display removal, so the shape tool can still remove it
    // afterwards. A shape that has no label is only taken off the display.
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    SarnTopGUIManager::GetInstance()->RemoveShapeFromDoc(shape, true);
    if (label.IsNull())
        return;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return;
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    if (!tool.IsNull())
        tool->RemoveShape(label, true);
}

TopoDS_Shape FuseAllShapes(const std::vector<TopoDS_Shape>& shapes)
{
    // A left fold, ((s0 fused s1) fused s2) and so on. The loop stops once a step gives null, so
    // with four shapes a failure at the second fuse returns null without trying the rest. Fewer
    // than two shapes give null.
    if (shapes.size() < 2)
        return TopoDS_Shape();
    TopoDS_Shape running = shapes.front();
    for (std::size_t i = 1; i < shapes.size() && !running.IsNull(); ++i)
        running = Step<BRepAlgoAPI_Fuse>(running, shapes[i]);
    return running;
}

TopoDS_Shape CutTwoShapes(const TopoDS_Shape& object, const TopoDS_Shape& tool)
{
    if (object.IsNull() || tool.IsNull())
        return TopoDS_Shape();
    return Step<BRepAlgoAPI_Cut>(object, tool);
}

bool ResolveBooleanInputShapes(const TDF_Label& resultLabel, int minimum, const FeatureHistoryItem*& feature,
                               std::vector<TopoDS_Shape>& shapes)
{
    // feature is set whenever the lookup runs, even if a later check fails. shapes is replaced
    // only on success, so a failing call leaves the caller's vector as it was. One null label or
    // unresolved shape fails the whole lookup rather than being skipped.
    feature = FeatureHistoryManager::GetInstance().ResolveFeatureForRebuild(resultLabel);
    if (!feature || static_cast<int>(feature->inputs.size()) < minimum)
        return false;
    std::vector<TopoDS_Shape> found;
    for (const TDF_Label& input : feature->inputs) {
        if (input.IsNull())
            return false;
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(input);
        if (shape.IsNull())
            return false;
        found.push_back(shape);
    }
    shapes = std::move(found);
    return true;
}

bool WriteBackBooleanResults(const std::vector<BooleanWriteBackEntry>& entries)
{
    // An empty entry list or a missing document returns false before anything is written.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (entries.empty() || doc.IsNull())
        return false;
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // When either GUI pointer is set, a shape already on the label is replaced through the GUI so
    // the display follows. Otherwise the new shape is attached to the label directly.
    const bool viewer = gui->GetDEDOzadad() != nullptr || gui->GetGeometryViewer() != nullptr;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Inside a caller's open command (a step that holds the whole rebuild) the writes join it:
    // a new command here would commit the caller's before its end.
    const bool ownCommand = !doc->HasOpenCommand();
    // Every entry is checked before the command opens, so a null entry fails without touching the
    // document.
    for (const BooleanWriteBackEntry& entry : entries) {
        if (entry.label.IsNull() || entry.shape.IsNull())
            return false;
    }
    if (ownCommand)
        doc->NewCommand();
    try {
        for (const BooleanWriteBackEntry& entry : entries) {
            const TopoDS_Shape current = labels->GetShapeByLabel(entry.label);
            if (viewer && !current.IsNull())
                gui->UpdateShapeToDocNoUpdateTree(current, entry.shape);
            else
                labels->ConnectShapeAndLable(entry.shape, entry.label);
        }
    } catch (...) {
        // Inside a caller's command nothing is aborted here. Entries already written stay in that
        // command, and the false return leaves the outcome to the caller.
        if (ownCommand && doc->HasOpenCommand())
            doc->AbortCommand();
        return false;
    }
    if (ownCommand)
        doc->CommitCommand();
    if (viewer)
        gui->UpdateGeometryTreeAndViewer();
    return true;
}

bool RebuildUniteFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>&)
{
    const FeatureHistoryItem* feature = nullptr;
    std::vector<TopoDS_Shape> shapes;
    // All recorded inputs, two or more, are fused in their recorded order.
    if (!ResolveBooleanInputShapes(resultLabel, 2, feature, shapes))
        return false;
    const TopoDS_Shape fused = FuseAllShapes(shapes);
    if (fused.IsNull())
        return false;
    return WriteBackBooleanResults({{resultLabel, fused}});
}

bool RebuildSubtractFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>&)
{
    const FeatureHistoryItem* feature = nullptr;
    std::vector<TopoDS_Shape> shapes;
    // Exactly two inputs: the first with the second cut away.
    if (!ResolveBooleanInputShapes(resultLabel, 2, feature, shapes) || shapes.size() != 2)
        return false;
    const TopoDS_Shape cut = CutTwoShapes(shapes[0], shapes[1]);
    if (cut.IsNull())
        return false;
    return WriteBackBooleanResults({{resultLabel, cut}});
}

// ---- chop and common -------------------------------------------------------------------------

QMap<QString, QVariant> MakeChopFeatureParams(bool enhanced, const BooleanSettings& settings, const TDF_Label& keptLabel)
{
    // The kept label is stored as its TDF_Tool entry string, which LabelFromEntryParam turns back
    // into a label. Plain chops and null labels carry no entry.
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("inputCount"), 2);
    params.insert(QStringLiteral("useEnhanced"), enhanced);
    params.insert(QStringLiteral("fuzzyValue"), settings.fuzzyValue);
    params.insert(QStringLiteral("runParallel"), settings.runParallel);
    params.insert(QStringLiteral("nonDestructive"), settings.nonDestructive);
    params.insert(QStringLiteral("glueOption"), static_cast<int>(settings.glueOption));
    if (enhanced && !keptLabel.IsNull()) {
        TCollection_AsciiString entry;
        TDF_Tool::Entry(keptLabel, entry);
        params.insert(QStringLiteral("keptLabelEntry"), QString::fromLatin1(entry.ToCString()));
    }
    return params;
}

BooleanSettings BooleanSettingsFromParams(const QMap<QString, QVariant>& params)
{
    // Each missing key keeps its value from BooleanSettings::Default, so a map without some of the
    // keys still loads.
    BooleanSettings settings = BooleanSettings::Default();
    settings.fuzzyValue = params.value(QStringLiteral("fuzzyValue"), settings.fuzzyValue).toDouble();
    settings.runParallel = params.value(QStringLiteral("runParallel"), settings.runParallel).toBool();
    settings.nonDestructive = params.value(QStringLiteral("nonDestructive"), settings.nonDestructive).toBool();
    settings.glueOption = params.value(QStringLiteral("glueOption"), settings.glueOption).toInt();
    return settings;
}

TopoDS_Shape CommonOfTwoShapes(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    if (a.IsNull() || b.IsNull())
        return TopoDS_Shape();
    return Step<BRepAlgoAPI_Common>(a, b);
}

TopoDS_Shape CommonOfShapes(const std::vector<TopoDS_Shape>& shapes)
{
    if (shapes.size() < 2)
        return TopoDS_Shape();
    TopoDS_Shape running = shapes.front();
    for (std::size_t i = 1; i < shapes.size() && !running.IsNull(); ++i)
        running = CommonOfTwoShapes(running, shapes[i]);
    return running;
}

TopoDS_Shape ChopTwoShapes(const TopoDS_Shape& object, const TopoDS_Shape& tool)
{
    // Computes object minus the overlap of object and tool; tool itself is untouched. Disjoint
    // shapes give null, because the common step then yields no vertex.
    const TopoDS_Shape shared = CommonOfTwoShapes(object, tool);
    if (shared.IsNull())
        return TopoDS_Shape();
    return CutTwoShapes(object, shared);
}

bool LabelFromEntryParam(const QMap<QString, QVariant>& params, const QString& key, TDF_Label& label)
{
    // label is nulled first, so every false return leaves it null. The final Standard_False tells
    // TDF_Tool not to create a missing label, so an entry that no longer exists in the document
    // fails.
    label.Nullify();
    const QString entry = params.value(key).toString();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (entry.isEmpty() || doc.IsNull())
        return false;
    TDF_Tool::Label(doc->GetData(), TCollection_AsciiString(entry.toLatin1().constData()), label, Standard_False);
    return !label.IsNull();
}

// Runs the same enhanced chop as ChopCommand, with settings taken from the params. useEnhanced
// defaults to true when the key is absent. An enhanced feature needs its kept label to resolve and
// writes both pieces in one write-back. A plain feature falls back to ChopTwoShapes(second, first)
// when the enhanced result is empty. The outer catch turns any exception into false.
bool RebuildChopFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>& params)
{
    try {
        const FeatureHistoryItem* feature = nullptr;
        std::vector<TopoDS_Shape> shapes;
        if (!ResolveBooleanInputShapes(resultLabel, 2, feature, shapes) || shapes.size() != 2)
            return false;
        const BooleanSettings settings = BooleanSettingsFromParams(params);
        const ChopResult chop = OvraGeometryOp::PerformChopEnhanced(shapes[0], shapes[1], settings);
        if (params.value(QStringLiteral("useEnhanced"), true).toBool()) {
            TDF_Label kept;
            if (!LabelFromEntryParam(params, QStringLiteral("keptLabelEntry"), kept))
                return false;
            if (!chop.success || !HasVertex(chop.trimmedShape) || chop.keptShape.IsNull())
                return false;
            // The kept piece is the first input itself; its own label needs a shape of its own.
            const TopoDS_Shape keptCopy = BRepBuilderAPI_Copy(chop.keptShape).Shape();
            return WriteBackBooleanResults({{resultLabel, chop.trimmedShape}, {kept, keptCopy}});
        }
        // The plain result is the second input trimmed, as the enhanced chop's first piece.
        TopoDS_Shape piece = chop.success && HasVertex(chop.trimmedShape) ? chop.trimmedShape : TopoDS_Shape();
        if (piece.IsNull())
            piece = ChopTwoShapes(shapes[1], shapes[0]);
        if (piece.IsNull())
            return false;
        return WriteBackBooleanResults({{resultLabel, piece}});
    } catch (...) {
        return false;
    }
}

bool RebuildCommonFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>&)
{
    const FeatureHistoryItem* feature = nullptr;
    std::vector<TopoDS_Shape> shapes;
    // Rebuilds from exactly two recorded inputs; any other count returns false.
    if (!ResolveBooleanInputShapes(resultLabel, 2, feature, shapes) || shapes.size() != 2)
        return false;
    const TopoDS_Shape common = CommonOfTwoShapes(shapes[0], shapes[1]);
    if (common.IsNull())
        return false;
    return WriteBackBooleanResults({{resultLabel, common}});
}
