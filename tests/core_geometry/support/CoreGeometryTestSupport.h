#pragma once
// What the geometry-core test areas share: the XCAF application with the XML and binary
// storage drivers, fresh documents held by ShapeDocMgr (also as a fixture), shape measures and
// readers of the shape label layout. Each area's own support header picks from here by name.

#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BinXCAFDrivers.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <PCDM_ReaderStatus.hxx>
#include <PCDM_StoreStatus.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XmlXCAFDrivers.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_geometry_test {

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

// A new document in the given storage format ("XmlXCAF" or "BinXCAF"), undo limit 100.
inline Handle(TDocStd_Document) NewDocument(const char* format = "XmlXCAF")
{
    Handle(TDocStd_Document) doc;
    App()->NewDocument(TCollection_ExtendedString(format), doc);
    doc->SetUndoLimit(100);
    return doc;
}

// A new document handed to ShapeDocMgr.
inline Handle(TDocStd_Document) NewCurrentDocument(const char* format = "XmlXCAF")
{
    Handle(TDocStd_Document) doc = NewDocument(format);
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    return doc;
}

// Each case on a fresh XML document held by ShapeDocMgr; closed and let go afterwards.
class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_doc = NewCurrentDocument("XmlXCAF"); }

    void TearDown() override
    {
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        if (!m_doc.IsNull() && m_doc->IsOpened())
            App()->Close(m_doc);
    }

    // Saves the held document to `path`, closes it and opens the file again as the held
    // document (undo limit 100, handed to ShapeDocMgr). False, with the failure recorded,
    // when saving or opening fails.
    bool SaveCloseAndReopen(const std::string& path)
    {
        const PCDM_StoreStatus stored = App()->SaveAs(m_doc, TCollection_ExtendedString(path.c_str()));
        EXPECT_EQ(stored, PCDM_SS_OK) << path;
        if (stored != PCDM_SS_OK)
            return false;
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        App()->Close(m_doc);
        m_doc.Nullify();
        const PCDM_ReaderStatus read = App()->Open(TCollection_ExtendedString(path.c_str()), m_doc);
        EXPECT_EQ(read, PCDM_RS_OK) << path;
        if (read != PCDM_RS_OK || m_doc.IsNull())
            return false;
        m_doc->SetUndoLimit(100);
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
        return true;
    }

    Handle(TDocStd_Document) m_doc;
};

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

inline gp_Pnt CentreOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.CentreOfMass();
}

struct Box3
{
    double xmin, ymin, zmin, xmax, ymax, zmax;
};

// Tight bounding box of the exact geometry (no triangulation, no gap).
inline Box3 BoxOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    Box3 b{};
    box.Get(b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax);
    return b;
}

inline void ExpectBoxNear(const Box3& actual, const Box3& expected, double tol = 1e-6)
{
    EXPECT_NEAR(actual.xmin, expected.xmin, tol);
    EXPECT_NEAR(actual.ymin, expected.ymin, tol);
    EXPECT_NEAR(actual.zmin, expected.zmin, tol);
    EXPECT_NEAR(actual.xmax, expected.xmax, tol);
    EXPECT_NEAR(actual.ymax, expected.ymax, tol);
    EXPECT_NEAR(actual.zmax, expected.zmax, tol);
}

// The label's name text; "" for a null label or one without a name.
inline std::string NameOf(const TDF_Label& label)
{
    Handle(TDataStd_AsciiString) name;
    if (label.IsNull() || !label.FindAttribute(TDataStd_AsciiString::GetID(), name))
        return std::string();
    return name->Get().ToCString();
}

// Name texts of the label's children with tags 1..NbChildren ("" for an unnamed child).
inline std::vector<std::string> ChildNames(const TDF_Label& label)
{
    std::vector<std::string> names;
    for (int tag = 1; tag <= label.NbChildren(); ++tag)
        names.push_back(NameOf(label.FindChild(tag, Standard_False)));
    return names;
}

inline int TypeCodeOf(const TDF_Label& label)
{
    Handle(TDataStd_Integer) code;
    const TDF_Label child = label.FindChild(1, Standard_False);
    if (child.IsNull() || NameOf(child) != "Type" || !child.FindAttribute(TDataStd_Integer::GetID(), code))
        return 0;
    return code->Get();
}

inline TDF_Label ChildNamed(const TDF_Label& label, const std::string& name)
{
    for (int tag = 1; tag <= label.NbChildren(); ++tag) {
        const TDF_Label child = label.FindChild(tag, Standard_False);
        if (NameOf(child) == name)
            return child;
    }
    return TDF_Label();
}

inline std::string KeyOf(const TDF_Label& label)
{
    return ParametricFeatureManager::MakeLabelKey(label);
}

inline std::string EntryOf(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

} // namespace core_geometry_test
