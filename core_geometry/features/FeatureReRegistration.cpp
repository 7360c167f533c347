/*
 * Re-registers parametric features with the registry from the feature history and the labels of
 * the document. A primitive's row is chosen by the integer type code stored under its own label,
 * and the row's parameter names pick the named children whose keys become its parameter keys. Each
 * rebuild callable captures label keys, not labels, and looks them up again when it runs. Boolean
 * items capture their type and input keys, and their callable folds the input shapes left to right
 * onto the result label. On opening or creating a document the history is first rebuilt from all
 * shape labels, then read in two passes, primitives before Booleans.
 */
#include "FeatureReRegistration.h"

#include "BooleanFeatures.h"
#include "FeatureHistoryManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeBuilder.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelLayout.h"
#include "ShapeLabelMgr.h"

#include <Standard_Failure.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <exception>

namespace {

// One re-registered primitive kind: the registry's feature type and the parameter names
// that select its parameter children. Point-list curves keep their points under
// "ControlPoints" and take every named point child there.
struct PrimitiveRow
{
    int typeCode;
    const char* featureType;
    // Names of the parameter children to pick; empty for point lists, whose every named child
    // under "ControlPoints" is taken.
    std::vector<std::string> names;
    bool pointList;
};

const std::vector<PrimitiveRow>& PrimitiveTable()
{
    // Built once on first call; FindRow hands out pointers into this vector, which stay valid for
    // the rest of the program.
    static const std::vector<PrimitiveRow> rows = {
        {SHAPE_TYPE_LINE, "Line", {"Start Point", "End Point"}, false},
        {SHAPE_TYPE_RECTANGLE, "Rectangle", {"Base Point", "Length", "Width"}, false},
        {SHAPE_TYPE_ORTH_POLYGON, "Polygon", {"Base Point", "End Point", "Number Polygon"}, false},
        {SHAPE_TYPE_ARC, "Arc", {"Start Point", "End Point", "Third Point"}, false},
        {SHAPE_TYPE_CIRCLE, "Circle", {"Base Point", "Radius"}, false},
        {SHAPE_TYPE_ELLIPSE, "Ellipse", {"Base Point", "MajorRadius", "MinorRadius"}, false},
        {SHAPE_TYPE_BSPLINE, "BSpline", {}, true},
        {SHAPE_TYPE_BEZIER, "Bezier", {}, true},
        {SHAPE_TYPE_BOX, "Box", {"Base Point", "Normal", "Length", "Width", "Height"}, false},
        {SHAPE_TYPE_CYLINDER, "Cylinder", {"Base Point", "Normal", "Bottom Radius", "Height", "Angle"}, false},
        {SHAPE_TYPE_SPHERE, "Sphere", {"Base Point", "Radius", "Angle1", "Angle2", "Angle3"}, false},
        {SHAPE_TYPE_CONE,
         "Cone",
         {"Base Point", "Normal", "Bottom Radius", "Top Radius", "Height", "Angle"},
         false},
        {SHAPE_TYPE_TORUS,
         "Torus",
         {"Base Point", "Bottom Radius", "Radius", "Angle1", "Angle2", "Angle3"},
         false},
        {SHAPE_TYPE_REVOLVE, "Revolve", {"Base Point", "Normal", "Angle", "ShapeToRevolve"}, false},
        {SHAPE_TYPE_EXTRUDE, "Extrude", {"Normal", "Length", "ShapeToExtrude"}, false},
        {SHAPE_TYPE_EXTRUDE_LOOP, "ExtrudeLoop", {"Normal", "Length", "Extrude"}, false},
    };
    return rows;
}

// Linear scan, first match; null for 0 (no stored code) or any code without a row, which keeps
// such labels out of registration.
const PrimitiveRow* FindRow(int typeCode)
{
    for (const PrimitiveRow& row : PrimitiveTable()) {
        if (row.typeCode == typeCode)
            return &row;
    }
    return nullptr;
}

// The type code at child 1 of the label itself (not through a shape search, which could
// find another label sharing the shape); 0 when there is none. Nothing is created.
int StoredTypeCode(const TDF_Label& label)
{
    TDF_Label child = label.FindChild(ShapeLabelTag::Type, Standard_False);
    Handle(TDataStd_AsciiString) name;
    Handle(TDataStd_Integer) code;
    if (child.IsNull() || !child.FindAttribute(TDataStd_AsciiString::GetID(), name) ||
        !name->Get().IsEqual("Type") || !child.FindAttribute(TDataStd_Integer::GetID(), code))
        return 0;
    return code->Get();
}

TDF_Label NamedChild(const TDF_Label& label, const char* name)
{
    // Tags 1 through NbChildren are tried in order and the first child whose text equals name
    // wins; a null label when none does.
    const int count = label.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        TDF_Label child = label.FindChild(tag, Standard_False);
        Handle(TDataStd_AsciiString) text;
        if (!child.IsNull() && child.FindAttribute(TDataStd_AsciiString::GetID(), text) &&
            text->Get().IsEqual(name))
            return child;
    }
    return TDF_Label();
}

// The operation a Boolean history or feature type stands for ("BooleanFuse", "BooleanCut",
// "BooleanCommon"); empty for any other type. The commands record the short names.
std::string BooleanOperationOf(const std::string& type)
{
    // The short command names and the long feature names map to the same long name, the one handed
    // to PerformTypedBoolean.
    if (type == "Unite" || type == "BooleanFuse")
        return "BooleanFuse";
    if (type == "Subtract" || type == "BooleanCut")
        return "BooleanCut";
    if (type == "Common" || type == "BooleanCommon")
        return "BooleanCommon";
    return std::string();
}

} // namespace

bool FeatureReRegistration::IsBooleanType(const std::string& type)
{
    return !BooleanOperationOf(type).empty();
}

bool FeatureReRegistration::CollectParamKeysByName(const TDF_Label& label,
                                                   const std::unordered_set<std::string>& names,
                                                   std::vector<std::string>& keys,
                                                   std::unordered_map<std::string, std::string>& keyByName)
{
    // A null label adds nothing. The result reflects keys as a whole, so entries the caller put in
    // before the call also make it true.
    if (!label.IsNull()) {
        const int count = label.NbChildren();
        for (int tag = 1; tag <= count; ++tag) {
            TDF_Label child = label.FindChild(tag, Standard_False);
            Handle(TDataStd_AsciiString) text;
            if (child.IsNull() || !child.FindAttribute(TDataStd_AsciiString::GetID(), text))
                continue;
            const std::string name = text->Get().ToCString();
            // An empty set accepts every named child.
            if (!names.empty() && names.find(name) == names.end())
                continue;
            const std::string key = ParametricFeatureManager::LabelKey(child);
            // Children that give no key are skipped; with two children of the same name, keys gets
            // both and keyByName keeps the later one.
            if (key.empty())
                continue;
            keys.push_back(key);
            keyByName[name] = key;
        }
    }
    return !keys.empty();
}

bool FeatureReRegistration::RegisterPrimitiveFeatureFromHistory(const FeatureHistoryItem& item)
{
    // Three preconditions: a label, a shape on it, and a stored type code with a row in the table;
    // failing any registers nothing.
    if (item.label.IsNull())
        return false;
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(item.label);
    if (shape.IsNull())
        return false;
    const PrimitiveRow* row = FindRow(StoredTypeCode(item.label));
    if (!row)
        return false;

    ParametricFeatureManager::FeatureInfo info;
    info.featureType = row->featureType;
    info.featureKey = ParametricFeatureManager::LabelKey(item.label);
    if (row->pointList) {
        // When "ControlPoints" is absent the null label adds no keys, yet the feature is still
        // registered, with no parameter keys.
        CollectParamKeysByName(NamedChild(item.label, "ControlPoints"), {}, info.paramKeys, info.paramKeyByName);
    } else {
        const std::unordered_set<std::string> names(row->names.begin(), row->names.end());
        CollectParamKeysByName(item.label, names, info.paramKeys, info.paramKeyByName);
    }
    // The callable keeps the key, so it resolves the label in the document held when it runs;
    // false when that label is gone or has no shape.
    const std::string key = info.featureKey;
    info.rebuildFunc = [key]() {
        TDF_Label target = ParametricFeatureManager::LabelFromKey(key);
        if (target.IsNull() || XCAFDoc_ShapeTool::GetShape(target).IsNull())
            return false;
        return ShapeBuilder::RebuildShape(target);
    };
    ParametricFeatureManager::GetInstance().RegisterFeature(item.label, info);
    return true;
}

bool FeatureReRegistration::RegisterBooleanFeatureFromHistory(const FeatureHistoryItem& item)
{
    // A Boolean is registered only with its own label and at least two inputs.
    if (item.label.IsNull() || item.inputs.size() < 2)
        return false;
    ParametricFeatureManager::FeatureInfo info;
    info.featureType = item.type;
    info.featureKey = ParametricFeatureManager::LabelKey(item.label);
    for (const TDF_Label& input : item.inputs)
        info.inputFeatureKeys.push_back(ParametricFeatureManager::LabelKey(input));
    if (info.inputFeatureKeys.size() < 2)
        return false;
    // Copied into the capture so the callable does not refer to the item, which belongs to a
    // vector the caller may discard.
    const std::string type = item.type;
    const std::vector<std::string> inputKeys = info.inputFeatureKeys;
    const std::string resultKey = info.featureKey;
    info.rebuildFunc = [type, inputKeys, resultKey]() {
        return RebuildBooleanFeatureFromKeys(type, inputKeys, resultKey);
    };
    ParametricFeatureManager::GetInstance().RegisterFeature(item.label, info);
    return true;
}

bool FeatureReRegistration::RebuildBooleanFeatureFromKeys(const std::string& type,
                                                          const std::vector<std::string>& inputKeys,
                                                          const std::string& resultKey)
{
    try {
        // The document is looked up when the callable runs, not when it was registered.
        Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        if (doc.IsNull())
            return false;
        Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        const std::string operation = BooleanOperationOf(type);
        if (tool.IsNull() || inputKeys.size() < 2 || operation.empty())
            return false;
        std::vector<TopoDS_Shape> shapes;
        // Every input must resolve to a label with a shape; the first one that does not ends the
        // call before the result label is looked at.
        for (const std::string& key : inputKeys) {
            TDF_Label input = ParametricFeatureManager::LabelFromKey(key);
            if (input.IsNull())
                return false;
            const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(input);
            if (shape.IsNull())
                return false;
            shapes.push_back(shape);
        }
        TDF_Label result = ParametricFeatureManager::LabelFromKey(resultKey);
        if (result.IsNull())
            return false;

        // Left to right: the first input, then each later one in turn.
        TopoDS_Shape combined = shapes.front();
        // Example: a cut with inputs A, B, C gives (A cut B) cut C; a failing step returns false
        // and the result label keeps its old shape.
        for (std::size_t i = 1; i < shapes.size(); ++i) {
            TopoDS_Shape next;
            if (!ovra_ops::PerformTypedBoolean(operation, combined, shapes[i], next))
                return false;
            combined = next;
        }
        tool->SetShape(result, combined);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

int FeatureReRegistration::RegisterFeaturesFromHistory()
{
    const std::vector<FeatureHistoryItem> items = FeatureHistoryManager::GetInstance().GetAllFeatures();
    int registered = 0;
    // The count adds the successes of both passes, so an item registered in each is counted twice.
    for (const FeatureHistoryItem& item : items) {
        if (RegisterPrimitiveFeatureFromHistory(item))
            ++registered;
    }
    for (const FeatureHistoryItem& item : items) {
        if (IsBooleanType(item.type) && RegisterBooleanFeatureFromHistory(item))
            ++registered;
    }
    return registered;
}

int FeatureReRegistration::OnDocumentOpenedOrCreated()
{
    // With no document nothing is reconciled or registered and 0 is returned.
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull())
        return 0;
    // The history is brought in line with every shape label first, so the passes below read items
    // that match the document.
    FeatureHistoryManager::GetInstance().RebuildFromLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
    return RegisterFeaturesFromHistory();
}
