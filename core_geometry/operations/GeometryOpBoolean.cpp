/*
 * Boolean operations on shapes and their record in the current XCAF document. Shape-only overloads
 * run one default Boolean and return its output. Label overloads also open a document command, may
 * remove the inputs' top-level labels, store the result under a new compound label and record a
 * rebuildable feature whose inputs are labels. The ovra_ops helpers (typed Boolean, feature
 * registration, label lookups) are used by the chop operations too.
 */
#include "OvraGeometryOp.h"

#include "BaseShapeParaCreator.h"
#include "BooleanFeatures.h"
#include "FeatureReRegistration.h"
#include "LabelLayoutAccess.h"
#include "ParametricFeatureManager.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "SolidPrimitiveSupport.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <Standard_Failure.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <exception>
#include <memory>

namespace {

// A default-option Boolean (the two-argument constructors build it): the output only when
// the algorithm is done, every exception turned into a null shape.
template <typename Operation>
TopoDS_Shape GuardedBoolean(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    try {
        Operation operation(a, b);
        if (operation.IsDone())
            return operation.Shape();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return TopoDS_Shape();
}

// Removes the label together with its subtree; a null label, meaning the shape was not found at
// top level, does nothing.
void RemoveTopLevelLabel(const Handle(XCAFDoc_ShapeTool)& tool, const TDF_Label& label)
{
    if (!label.IsNull())
        tool->RemoveShape(label, Standard_True);
}

} // namespace

namespace ovra_ops {

// An unknown type name gives false without running anything. out can be overwritten with a null
// shape before false is returned.
bool PerformTypedBoolean(const std::string& type, const TopoDS_Shape& a, const TopoDS_Shape& b, TopoDS_Shape& out)
{
    try {
        std::unique_ptr<BRepAlgoAPI_BooleanOperation> operation;
        if (type == "BooleanFuse")
            operation = std::make_unique<BRepAlgoAPI_Fuse>(a, b);
        else if (type == "BooleanCut")
            operation = std::make_unique<BRepAlgoAPI_Cut>(a, b);
        else if (type == "BooleanCommon")
            operation = std::make_unique<BRepAlgoAPI_Common>(a, b);
        else
            return false;
        if (!operation->IsDone())
            return false;
        out = operation->Shape();
        return !out.IsNull();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return false;
}

void RegisterBooleanFeature(const std::string& type, const TDF_Label& result, const std::vector<TDF_Label>& inputs)
{
    // A Boolean feature needs at least two input labels; with fewer, nothing is registered.
    if (result.IsNull() || inputs.size() < 2)
        return;
    ParametricFeatureManager::FeatureInfo info;
    info.featureType = type;
    for (const TDF_Label& input : inputs)
        info.inputFeatureKeys.push_back(ParametricFeatureManager::LabelKey(input));
    info.featureKey = ParametricFeatureManager::LabelKey(result);
    // Copies are captured so that the rebuild closure does not depend on info, which is handed to
    // the manager.
    const std::string ownType = type;
    const std::vector<std::string> inputKeys = info.inputFeatureKeys;
    const std::string featureKey = info.featureKey;
    // The same rebuild as for a Boolean registered again from the feature history.
    info.rebuildFunc = [ownType, inputKeys, featureKey]() {
        return FeatureReRegistration::RebuildBooleanFeatureFromKeys(ownType, inputKeys, featureKey);
    };
    ParametricFeatureManager::GetInstance().RegisterFeature(result, info);
}

TDF_Label TopLevelLabel(const TopoDS_Shape& shape)
{
    TDF_Label label;
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    // Finds a shape only when it is stored as a top-level label, with the instance search off. The
    // label is null when the shape is absent or there is no shape tool.
    if (shape.IsNull() || tool.IsNull() || !tool->FindShape(shape, label, Standard_False))
        return TDF_Label();
    return label;
}

std::vector<TDF_Label> NonNullLabels(const std::vector<TDF_Label>& labels)
{
    std::vector<TDF_Label> found;
    for (const TDF_Label& label : labels) {
        if (!label.IsNull())
            found.push_back(label);
    }
    return found;
}

} // namespace ovra_ops

BooleanSettings BooleanSettings::Default()
{
    return BooleanSettings();
}

TDF_Label OvraGeometryOp::CreateAttribue(const TopoDS_Shape& shape)
{
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    if (shape.IsNull() || tool.IsNull())
        return TDF_Label();
    // Each result gets a fresh top-level label named "compound" plus the global index, typed as a
    // compound and given the common attributes.
    TDF_Label label = tool->NewShape();
    tool->SetShape(label, shape);
    ShapeParaCreatorTool::SetAsciiName(label, "compound" + std::to_string(SarnNameIndexMgr::GetGlobeIndex()));
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_COMPOUND);
    BaseShapeParaCreator().AddCommonAttribute(label);
    return label;
}

TDF_Label OvraGeometryOp::PerformUnite(const std::vector<TopoDS_Shape>& shapes, bool keepInputs)
{
    // An empty list or a missing document gives a null label before any command is opened.
    if (shapes.empty())
        return TDF_Label();
    const bool parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    Handle(TDocStd_Document) doc = ovra_solid::CurrentDoc();
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    if (doc.IsNull() || tool.IsNull())
        return TDF_Label();

    doc->NewCommand();
    // Null shapes are passed over. A fuse of two real shapes that fails aborts the whole
    // unite: side-by-side shapes are no union, and the caller must not be told they are.
    TopoDS_Shape running = shapes.front();
    // Example: {null, A, B} leaves running null at first, takes A unchanged, then fuses A with B.
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        const TopoDS_Shape& next = shapes[i];
        if (next.IsNull())
            continue;
        if (running.IsNull()) {
            running = next;
            continue;
        }
        running = GuardedBoolean<BRepAlgoAPI_Fuse>(running, next);
        if (running.IsNull()) {
            doc->AbortCommand();
            return TDF_Label();
        }
    }
    // When every shape is null, the command is dropped.
    if (running.IsNull()) {
        doc->AbortCommand();
        return TDF_Label();
    }

    // Inputs are removed only when the caller does not keep them and parametric mode is off;
    // parametric mode keeps them as the feature's inputs.
    if (!keepInputs && !parametric) {
        for (std::size_t i = 1; i < shapes.size(); ++i)
            RemoveTopLevelLabel(tool, ovra_ops::TopLevelLabel(shapes[i]));
        RemoveTopLevelLabel(tool, ovra_ops::TopLevelLabel(shapes.front()));
    }
    const TDF_Label result = CreateAttribue(running);
    doc->CommitCommand();

    // The label search also looks into sub-shapes: an input that was removed but lives on
    // unchanged inside the result (a disjoint fuse keeps it) would be found as the result
    // itself, and a feature must never depend on its own label.
    std::vector<TDF_Label> inputs;
    for (const TopoDS_Shape& shape : shapes) {
        const TDF_Label label = shape.IsNull() ? TDF_Label() : ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
        if (!label.IsNull() && !label.IsDescendant(result))
            inputs.push_back(label);
    }
    ovra_ops::RegisterBooleanFeature("BooleanFuse", result, inputs);
    return result;
}

TopoDS_Shape OvraGeometryOp::PerformUnite(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return GuardedBoolean<BRepAlgoAPI_Fuse>(a, b);
}

TopoDS_Shape OvraGeometryOp::PerformSubtract(const TopoDS_Shape& object, const TopoDS_Shape& tool, bool)
{
    return GuardedBoolean<BRepAlgoAPI_Cut>(object, tool);
}

TopoDS_Shape OvraGeometryOp::PerformIneersect(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return GuardedBoolean<BRepAlgoAPI_Common>(a, b);
}

TDF_Label OvraGeometryOp::PerformSubtract(const TopoDS_Shape& object, const TopoDS_Shape& toolShape,
                                          eBOOL_Option option)
{
    // The difference comes first, so that a kernel failure leaves the document untouched.
    const TopoDS_Shape difference = GuardedBoolean<BRepAlgoAPI_Cut>(object, toolShape);
    Handle(TDocStd_Document) doc = ovra_solid::CurrentDoc();
    Handle(XCAFDoc_ShapeTool) shapeTool = ovra_solid::CurrentShapeTool();
    if (difference.IsNull() || doc.IsNull() || shapeTool.IsNull())
        return TDF_Label();

    // Labels are looked up before any removal, so the parametric registration can still name both
    // inputs.
    const TDF_Label objectLabel = ovra_ops::TopLevelLabel(object);
    const TDF_Label toolLabel = ovra_ops::TopLevelLabel(toolShape);
    doc->NewCommand();
    const bool parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    // In parametric mode, both inputs stay in the document whatever the option says.
    if (!parametric) {
        if (option == BOOL_OPTION_REMOVE_BOTH || option == BOOL_OPTION_REMOVE_TOOL)
            RemoveTopLevelLabel(shapeTool, toolLabel);
        if (option == BOOL_OPTION_REMOVE_BOTH || option == BOOL_OPTION_REMOVE_OBJECT)
            RemoveTopLevelLabel(shapeTool, objectLabel);
    }
    const TDF_Label result = CreateAttribue(difference);
    doc->CommitCommand();
    if (parametric)
        ovra_ops::RegisterBooleanFeature("BooleanCut", result, ovra_ops::NonNullLabels({objectLabel, toolLabel}));
    return result;
}
