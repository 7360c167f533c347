#pragma once
// Static writers of named values on labels and of parameter children (shape label layout,
// see ShapeLabelLayout.h).

#include "ShapeLabelLayout.h"
#include "ovra_core_geometry_export.h"

#include <QString>
#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <gp_Pnt.hxx>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT ShapeParaCreatorTool
{
public:
    // Each writes on the label given (not on a child): the label's TDataStd_AsciiString is set
    // to the name (created when missing), then the value attribute is found or created and set.
    static void AddParameterByName(const TDF_Label& label, TCollection_AsciiString name, int value);    // TDataStd_Integer
    static void AddParameterByName(const TDF_Label& label, TCollection_AsciiString name, double value); // TDataStd_Real
    static void AddParameterByName(const TDF_Label& label, TCollection_AsciiString name,
                                   const gp_Pnt& value);                                             // TDataXtd_Position
    static void AddParameterByName(const TDF_Label& label, TCollection_AsciiString name, bool value);   // TDataStd_BooleanList, one element

    // Value type of a parameter by its name (case-sensitive); PARA_TYPE_NONE for no match.
    static ePARAMETER_TYPE GetParaType(const QString& name);

    // Child `tag` of parent (created when missing) named `name`, with the value attribute of
    // the value kind (1 real 0.0, 2 integer 0, 3 position origin, 5 text: name only) created
    // when missing; an existing value keeps its value. Returns the child.
    static TDF_Label AddParameterChild(const TDF_Label& parent, int tag, const TCollection_AsciiString& name,
                                       int valueKind);

    // Finds the first child of `parent` (in tag order) whose name text equals `name`; null
    // label when none has it.
    static TDF_Label FindParameterChild(const TDF_Label& parent, const char* name);

    // The label's own name text (TDataStd_AsciiString); `fallback` when it has none.
    static std::string GetAsciiName(const TDF_Label& label, const std::string& fallback = std::string());
    // Sets (creating when missing) the label's TDataStd_AsciiString.
    static void SetAsciiName(const TDF_Label& label, const std::string& text);

    // TDataStd_Name texts (material, display mode, element kind) as UTF-8. GetUtf8Name returns
    // false (and leaves text as it is) when the label has no TDataStd_Name.
    static bool GetUtf8Name(const TDF_Label& label, std::string& text);
    // Sets the label's TDataStd_Name (created when missing) from UTF-8.
    static void SetUtf8Name(const TDF_Label& label, const std::string& text);
};

// The parameter-child writer (same as ShapeParaCreatorTool::AddParameterChild).
OVRA_CORE_GEOMETRY_EXPORT TDF_Label AddParameterChild(const TDF_Label& parent, int tag,
                                                      const TCollection_AsciiString& name, int valueKind);
