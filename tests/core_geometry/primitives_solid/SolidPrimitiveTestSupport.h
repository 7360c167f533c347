#pragma once
// Fixture and measuring helpers shared by the solid and sweep primitive tests: a fresh XCAF
// document held by ShapeDocMgr, a recording core reporter, shape measures, label-layout
// readers, an XML save and reopen, and a recompute through the parametric registry.

#include "OvraCoreReporter.h"
#include "OvraTestSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <PCDM_ReaderStatus.hxx>
#include <PCDM_StoreStatus.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XmlXCAFDrivers.hxx>

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace solid_test {

constexpr double kPi = 3.14159265358979323846;

inline Handle(XCAFApp_Application) App()
{
    static Handle(XCAFApp_Application) app = [] {
        Handle(XCAFApp_Application) a = XCAFApp_Application::GetApplication();
        XmlXCAFDrivers::DefineFormat(a);
        return a;
    }();
    return app;
}

class DocFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App()->NewDocument("XmlXCAF", m_doc);
        m_doc->SetUndoLimit(100);
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
        OvraCoreReporter::SetHandler([this](OvraCoreReporter::Kind, const QString& title, const QString& text) {
            m_messages.emplace_back(title.toStdString(), text.toStdString());
        });
    }

    void TearDown() override
    {
        OvraCoreReporter::ResetHandler();
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        if (!m_doc.IsNull() && m_doc->IsOpened())
            App()->Close(m_doc);
    }

    // Saves the document in XML storage, closes it, opens the file again and hands the
    // reopened document to ShapeDocMgr (which forgets every registration). Returns the
    // label of `entry` in the reopened document.
    TDF_Label SaveAndReopen(const std::string& entry)
    {
        const std::string path = ovra_test::CaseFolder() + "/solids.xml";
        EXPECT_EQ(App()->SaveAs(m_doc, TCollection_ExtendedString(path.c_str())), PCDM_SS_OK);
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        App()->Close(m_doc);
        m_doc.Nullify();
        EXPECT_EQ(App()->Open(TCollection_ExtendedString(path.c_str()), m_doc), PCDM_RS_OK);
        if (m_doc.IsNull())
            return TDF_Label();
        m_doc->SetUndoLimit(100);
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
        TDF_Label label;
        TDF_Tool::Label(m_doc->GetData(), entry.c_str(), label, Standard_False);
        return label;
    }

    Handle(TDocStd_Document) m_doc;
    std::vector<std::pair<std::string, std::string>> m_messages;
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

// Tight bounding box of the exact geometry.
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

// Same solid within tolerance: volume, centre of mass and bounding box.
inline void ExpectSameSolid(const TopoDS_Shape& actual, const TopoDS_Shape& expected, double tol = 1e-4)
{
    ASSERT_FALSE(actual.IsNull());
    ASSERT_FALSE(expected.IsNull());
    const double volume = VolumeOf(expected);
    EXPECT_NEAR(VolumeOf(actual), volume, tol * std::max(1.0, volume));
    EXPECT_LT(CentreOf(actual).Distance(CentreOf(expected)), tol * 10.0);
    ExpectBoxNear(BoxOf(actual), BoxOf(expected), tol * 10.0);
}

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

inline double RealOf(const TDF_Label& label, const std::string& name)
{
    Handle(TDataStd_Real) real;
    const TDF_Label child = ChildNamed(label, name);
    if (child.IsNull() || !child.FindAttribute(TDataStd_Real::GetID(), real))
        return -1e300;
    return real->Get();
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

// Writes the value through the registry (SetParamValue marks the users of the parameter and
// recomputes them in a transaction of its own); true when the trace lists the feature.
inline bool SetParamAndRecompute(const TDF_Label& label, const std::string& name, double value)
{
    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    registry.SetParamValue(ChildNamed(label, name), value);
    const std::vector<std::string> trace = registry.GetLastRebuiltFeatureKeys();
    return std::find(trace.begin(), trace.end(), KeyOf(label)) != trace.end();
}

// A planar polygon face through the given points (closed automatically).
inline TopoDS_Face PolygonFace(const std::vector<gp_Pnt>& points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points)
        polygon.Add(p);
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
}

} // namespace solid_test
