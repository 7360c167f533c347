/*
 * Chopping a shape by its overlap with another. PerformChop works inside one document command: it
 * cuts the shared part out of the first shape, may remove the first shape's label and registers a
 * cut feature, committing or aborting as a whole. PerformChopEnhanced changes no document. It
 * measures the overlap of copies under the caller's Boolean settings, trims the second shape, and
 * reports the outcome and a message in ChopResult.
 */
#include "OvraGeometryOp.h"

#include "BooleanFeatures.h"
#include "SolidPrimitiveSupport.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace {

void ApplySettings(BRepAlgoAPI_BooleanOperation& operation, const BooleanSettings& settings)
{
    operation.SetFuzzyValue(settings.fuzzyValue);
    operation.SetRunParallel(settings.runParallel);
    operation.SetNonDestructive(settings.nonDestructive);
    // glueOption is passed on as a raw enum value.
    operation.SetGlue(static_cast<BOPAlgo_GlueEnum>(settings.glueOption));
}

// object and tool through the given Boolean with the settings applied; the output only when
// the algorithm is done. Kernel exceptions reach the caller.
template <typename Operation>
TopoDS_Shape BooleanWithSettings(const TopoDS_Shape& object, const TopoDS_Shape& tool, const BooleanSettings& settings)
{
    Operation operation;
    TopTools_ListOfShape arguments;
    arguments.Append(object);
    TopTools_ListOfShape tools;
    tools.Append(tool);
    operation.SetArguments(arguments);
    operation.SetTools(tools);
    ApplySettings(operation, settings);
    operation.Build();
    if (!operation.IsDone())
        return TopoDS_Shape();
    return operation.Shape();
}

TopoDS_Shape CutWithSettings(const TopoDS_Shape& object, const TopoDS_Shape& tool, const BooleanSettings& settings)
{
    return BooleanWithSettings<BRepAlgoAPI_Cut>(object, tool, settings);
}

TopoDS_Shape CopyOf(const TopoDS_Shape& shape)
{
    // Geometry is copied but triangulation is not, so the overlap is computed on shapes that share
    // no curves or surfaces with the inputs.
    BRepBuilderAPI_Copy copy(shape, Standard_True, Standard_False);
    return copy.Shape();
}

// Default-option Boolean of a and b; null when not done. Kernel exceptions reach the caller.
template <typename Operation>
TopoDS_Shape PlainBoolean(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    Operation operation(a, b);
    return operation.IsDone() ? operation.Shape() : TopoDS_Shape();
}

} // namespace

bool OvraGeometryOp::PerformChop(const TopoDS_Shape& first, const TopoDS_Shape& second, TopoDS_Shape& result,
                                 bool keepFirst)
{
    Handle(TDocStd_Document) doc = ovra_solid::CurrentDoc();
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    if (!doc.IsNull())
        doc->NewCommand();
    // Every failure path aborts the command opened above, when there is one, and returns false.
    auto abandon = [&doc]() {
        if (!doc.IsNull())
            doc->AbortCommand();
        return false;
    };
    try {
        const TopoDS_Shape shared = PlainBoolean<BRepAlgoAPI_Common>(first, second);
        if (shared.IsNull())
            return abandon();
        // first is cut by the common part, not by second itself.
        const TopoDS_Shape trimmed = PlainBoolean<BRepAlgoAPI_Cut>(first, shared);
        if (trimmed.IsNull())
            return abandon();
        // result is set before the document step, so it keeps the shape even when that step
        // throws.
        result = trimmed;
        if (!doc.IsNull() && !tool.IsNull()) {
            const TDF_Label firstLabel = ovra_ops::TopLevelLabel(first);
            const TDF_Label secondLabel = ovra_ops::TopLevelLabel(second);
            const TDF_Label resultLabel = ovra_ops::TopLevelLabel(result);
            if (!keepFirst && !firstLabel.IsNull())
                tool->RemoveShape(firstLabel, Standard_True);
            // A feature is registered only when the result already has a top-level label.
            if (!resultLabel.IsNull())
                ovra_ops::RegisterBooleanFeature("BooleanCut", resultLabel,
                                                 ovra_ops::NonNullLabels({firstLabel, secondLabel}));
        }
    } catch (const Standard_Failure&) {
        // No command may stay open behind a kernel failure.
        return abandon();
    } catch (...) {
        // Other exceptions also close the command, then pass on to the caller.
        abandon();
        throw;
    }
    if (!doc.IsNull())
        doc->CommitCommand();
    return true;
}

ChopResult OvraGeometryOp::PerformChopEnhanced(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                               const BooleanSettings& settings)
{
    ChopResult outcome;
    try {
        const TopoDS_Shape firstCopy = CopyOf(first);
        const TopoDS_Shape secondCopy = CopyOf(second);
        // The overlap is computed on the copies, with the caller's settings.
        const TopoDS_Shape shared = BooleanWithSettings<BRepAlgoAPI_Common>(firstCopy, secondCopy, settings);
        if (shared.IsNull()) {
            outcome.success = false;
            outcome.message = "Shapes do not overlap or intersection computation failed.";
            return outcome;
        }
        GProp_GProps props;
        BRepGProp::VolumeProperties(shared, props, Standard_False, Standard_False, Standard_False);
        outcome.overlapVolume = props.Mass();
        // The volume must exceed 1e-9; zero, negative and NaN all count as no overlap.
        if (!(outcome.overlapVolume > 1e-9)) {
            outcome.success = false;
            outcome.message = "Shapes have no measurable overlap.";
            return outcome;
        }
        // The original second shape is cut by the overlap; if that gives null, cutting by the
        // whole first shape is tried.
        TopoDS_Shape piece = CutWithSettings(second, shared, settings);
        if (piece.IsNull())
            piece = CutWithSettings(second, first, settings);
        if (piece.IsNull()) {
            outcome.success = false;
            outcome.message = "Chop operation failed. Try adjusting Fuzzy Tolerance.";
            return outcome;
        }
        // Index 1 marks the second shape as trimmed; the first is returned unchanged as the kept
        // shape.
        outcome.trimmedIndex = 1;
        outcome.trimmedShape = piece;
        outcome.keptShape = first;
        outcome.success = true;
        outcome.message.clear();
    } catch (const Standard_Failure& failure) {
        outcome.success = false;
        const char* text = failure.GetMessageString();
        // Only kernel failures are caught here, and a null message string adds nothing after the
        // prefix.
        outcome.message = std::string("Boolean operation failed: ") + (text ? text : "");
    }
    return outcome;
}
