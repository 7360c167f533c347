#pragma once
// Shared fixture of the feature tests: a fresh XCAF document held by ShapeDocMgr, shapes
// put on labels, box measures, and saving / reopening in XML and binary storage.

#include "../support/CoreGeometryTestSupport.h"

#include "FeatureHistoryManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_Real.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

#include <string>

namespace feature_test {

using core_geometry_test::App;
using core_geometry_test::ShapeOf;
using core_geometry_test::VolumeOf;

inline TopoDS_Shape MakeBox(double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
}

inline std::string Entry(const TDF_Label& label)
{
    return core_geometry_test::EntryOf(label);
}

inline std::string AsciiOf(const TDF_Label& label)
{
    return core_geometry_test::NameOf(label);
}

inline double RealOf(const TDF_Label& label)
{
    Handle(TDataStd_Real) real;
    if (label.IsNull() || !label.FindAttribute(TDataStd_Real::GetID(), real))
        return -12345.0;
    return real->Get();
}

// Puts a shape on a label through the shape tool, as a rebuild does.
inline void PutShape(const TDF_Label& label, const TopoDS_Shape& shape)
{
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->SetShape(label, shape);
}

class DocFixture : public core_geometry_test::DocumentFixture
{
protected:
    Handle(TDocStd_Document) NewDoc(const char* format)
    {
        return core_geometry_test::NewCurrentDocument(format);
    }

    TDF_Label AddShape(const TopoDS_Shape& shape)
    {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
    }

    // Saves the held document, closes it and opens the file again as the held document.
    bool SaveAndReopen(const std::string& path) { return SaveCloseAndReopen(path); }
};

} // namespace feature_test
