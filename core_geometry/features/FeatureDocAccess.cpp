#include "FeatureDocAccess.h"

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
    return Handle(TDocStd_Document)();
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
    if (label.IsNull())
        return std::string();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return std::string(entry.ToCString());
}

bool LabelHoldsShape(const TDF_Label& label)
{
    return !label.IsNull() && label.IsAttribute(TNaming_NamedShape::GetID());
}

void AddGlobalParameterVariables(std::map<std::string, double>& variables)
{
    (void)variables;
}

bool TryEvaluateExpression(const std::string& expression,
                           std::map<std::string, double>& variables, double& result)
{
    (void)expression;
    (void)variables;
    result = 0.0;
    return false;
}

} // namespace ovra_features
