#pragma once
// Fixture and measuring helpers shared by the curve-primitive tests: a fresh XCAF document
// held by ShapeDocMgr, shape measures, label-layout readers and a registry recompute.

#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XmlXCAFDrivers.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace curve_test {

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
    }

    void TearDown() override
    {
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        if (!m_doc.IsNull() && m_doc->IsOpened())
            App()->Close(m_doc);
    }

    Handle(TDocStd_Document) m_doc;
};

inline TopoDS_Shape ShapeOf(const TDF_Label& label)
{
    TopoDS_Shape shape;
    XCAFDoc_ShapeTool::GetShape(label, shape);
    return shape;
}

inline double LengthOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    return props.Mass();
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

// Distance from a point to the shape (its nearest point).
inline double DistanceTo(const TopoDS_Shape& shape, const gp_Pnt& p)
{
    BRepExtrema_DistShapeShape dist(shape, BRepBuilderAPI_MakeVertex(p).Vertex());
    return dist.IsDone() ? dist.Value() : 1e100;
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

inline std::string KeyOf(const TDF_Label& label)
{
    return ParametricFeatureManager::MakeLabelKey(label);
}

// Marks the feature dirty and recomputes it in a transaction of the registry; true when
// the trace lists it as rebuilt.
inline bool RecomputeFeature(const TDF_Label& label)
{
    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    registry.MarkDirty(KeyOf(label));
    registry.RecomputeAllDirty(true);
    const std::vector<std::string> trace = registry.GetLastRebuiltFeatureKeys();
    return std::find(trace.begin(), trace.end(), KeyOf(label)) != trace.end();
}

} // namespace curve_test
