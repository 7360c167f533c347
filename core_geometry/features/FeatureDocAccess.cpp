/*
 * Helpers that let features reach the current shape document: they turn entry text into a label,
 * read a label's shape and its kind, and gather global parameters for expression evaluation.
 * FindLabel checks the text with IsEntryText before the lookup and never creates labels. Malformed
 * or unknown entries therefore give a null label, which ShapeOfLabel turns into a null shape.
 */
#include "FeatureDocAccess.h"

#include "ExpressionEngine.h"
#include "GlobalParaMeterMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "internal/LabelLayoutAccess.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TNaming_NamedShape.hxx>

namespace ovra_features {

bool IsEntryText(const std::string& text)
{
    // Tags joined by colons: "0", "0:1:1:3". Anything else (the null label's key, an
    // empty text) names no label.
    if (text.empty())
        return false;
    // digitSeen requires every tag to have a digit: "0:1" passes, while ":1", "1:" and "0::1"
    // fail.
    bool digitSeen = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if (c == ':' && digitSeen) {
            digitSeen = false;
        } else {
            return false;
        }
    }
    return digitSeen;
}

Handle(TDocStd_Document) CurrentDocument()
{
    return ShapeDocMgr::GetInstance()->GetDoc();
}

TDF_Label FindLabel(const std::string& entry)
{
    TDF_Label label;
    Handle(TDocStd_Document) doc = CurrentDocument();
    if (doc.IsNull() || !IsEntryText(entry))
        return label;
    TDF_Tool::Label(doc->GetData(), TCollection_AsciiString(entry.c_str()), label, Standard_False);
    return label;
}

std::string EntryOf(const TDF_Label& label)
{
    return ovra_shape_doc::EntryOf(label);
}

TopoDS_Shape ShapeOfLabel(const TDF_Label& label)
{
    if (label.IsNull())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
}

std::string ShapeKindOfLabel(const TDF_Label& label)
{
    const TopoDS_Shape shape = ShapeOfLabel(label);
    if (shape.IsNull())
        return "Imported";
    // Indexed in TopAbs_ShapeEnum order, from Compound at 0 to Vertex at 7. Any other value reads
    // as "Shape", and a label without a shape reads as "Imported".
    static const char* const kinds[] = {"Compound", "CompSolid", "Solid", "Shell",
                                        "Face",     "Wire",      "Edge",  "Vertex"};
    const int type = static_cast<int>(shape.ShapeType());
    if (type >= 0 && type < 8)
        return kinds[type];
    return "Shape";
}

bool LabelHoldsShape(const TDF_Label& label)
{
    return !label.IsNull() && label.IsAttribute(TNaming_NamedShape::GetID());
}

void AddGlobalParameterVariables(std::map<std::string, double>& variables)
{
    for (const auto& entry : GlobalParaMeterMgr::GetAllParameters()) {
        const std::string name = entry.first.toStdString();
        // Variables already present keep their values over a global parameter of the same name.
        if (variables.find(name) == variables.end())
            variables[name] = entry.second.m_realValue;
    }
}

bool TryEvaluateExpression(const std::string& expression,
                           std::map<std::string, double>& variables, double& result)
{
    return ExpressionEngine::TryCalculateExpress(expression, variables, result);
}

} // namespace ovra_features
