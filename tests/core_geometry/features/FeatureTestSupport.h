#pragma once
// Shared fixture of the feature tests: a fresh XCAF document held by ShapeDocMgr, shapes
// put on labels, box measures, and saving / reopening in XML and binary storage.

#include "FeatureHistoryManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BinXCAFDrivers.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <PCDM_StoreStatus.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Real.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XmlXCAFDrivers.hxx>

#include <gtest/gtest.h>

#include <string>

namespace feature_test {

inline Handle(XCAFApp_Application) App()
{
    static Handle(XCAFApp_Application) app = [] {
        Handle(XCAFApp_Application) a = XCAFApp_Application::GetApplication();
        XmlXCAFDrivers::DefineFormat(a);
        BinXCAFDrivers::DefineFormat(a);
        return a;
    }();
    return app;
}

inline TopoDS_Shape ShapeOf(const TDF_Label& label)
{
    TopoDS_Shape shape;
    if (!label.IsNull())
        XCAFDoc_ShapeTool::GetShape(label, shape);
    return shape;
}

inline double VolumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

inline TopoDS_Shape MakeBox(double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
}

inline std::string Entry(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

inline std::string AsciiOf(const TDF_Label& label)
{
    Handle(TDataStd_AsciiString) text;
    if (label.IsNull() || !label.FindAttribute(TDataStd_AsciiString::GetID(), text))
        return std::string();
    return text->Get().ToCString();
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

class DocFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_doc = NewDoc("XmlXCAF"); }

    void TearDown() override
    {
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        if (!m_doc.IsNull() && m_doc->IsOpened())
            App()->Close(m_doc);
    }

    Handle(TDocStd_Document) NewDoc(const char* format)
    {
        Handle(TDocStd_Document) doc;
        App()->NewDocument(format, doc);
        doc->SetUndoLimit(100);
        ShapeDocMgr::GetInstance()->SetDoc(doc);
        return doc;
    }

    TDF_Label AddShape(const TopoDS_Shape& shape)
    {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
    }

    // Saves the held document, closes it and opens the file again as the held document.
    bool SaveAndReopen(const std::string& path)
    {
        const PCDM_StoreStatus stored = App()->SaveAs(m_doc, TCollection_ExtendedString(path.c_str()));
        EXPECT_EQ(stored, PCDM_SS_OK) << path;
        if (stored != PCDM_SS_OK)
            return false;
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        App()->Close(m_doc);
        m_doc.Nullify();
        Handle(TDocStd_Document) reopened;
        const PCDM_ReaderStatus read = App()->Open(TCollection_ExtendedString(path.c_str()), reopened);
        EXPECT_EQ(read, PCDM_RS_OK) << path;
        if (read != PCDM_RS_OK)
            return false;
        m_doc = reopened;
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
        return true;
    }

    Handle(TDocStd_Document) m_doc;
};

} // namespace feature_test
