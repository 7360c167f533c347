#pragma once
// Fixture and measuring helpers shared by the solid and sweep primitive tests: a fresh XCAF
// document held by ShapeDocMgr, a recording core reporter, shape measures, label-layout
// readers, an XML save and reopen, and a recompute through the parametric registry.

#include "../support/CoreGeometryTestSupport.h"

#include "OvraCoreReporter.h"
#include "OvraTestSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <PCDM_ReaderStatus.hxx>
#include <PCDM_StoreStatus.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Real.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace solid_test {

constexpr double kPi = 3.14159265358979323846;

using core_geometry_test::App;
using core_geometry_test::Box3;
using core_geometry_test::BoxOf;
using core_geometry_test::CentreOf;
using core_geometry_test::ChildNamed;
using core_geometry_test::ChildNames;
using core_geometry_test::EntryOf;
using core_geometry_test::ExpectBoxNear;
using core_geometry_test::KeyOf;
using core_geometry_test::NameOf;
using core_geometry_test::ShapeOf;
using core_geometry_test::TypeCodeOf;
using core_geometry_test::VolumeOf;

// The shared document fixture with the core reporter's messages recorded.
class DocFixture : public core_geometry_test::DocumentFixture
{
protected:
    void SetUp() override
    {
        core_geometry_test::DocumentFixture::SetUp();
        OvraCoreReporter::SetHandler([this](OvraCoreReporter::Kind, const QString& title, const QString& text) {
            m_messages.emplace_back(title.toStdString(), text.toStdString());
        });
    }

    void TearDown() override
    {
        OvraCoreReporter::ResetHandler();
        core_geometry_test::DocumentFixture::TearDown();
    }

    // Saves the document in XML storage, closes it, opens the file again and hands the
    // reopened document to ShapeDocMgr (which forgets every registration). Returns the
    // label of `entry` in the reopened document.
    TDF_Label SaveAndReopen(const std::string& entry)
    {
        if (!SaveCloseAndReopen(ovra_test::CaseFolder() + "/solids.xml"))
            return TDF_Label();
        TDF_Label label;
        TDF_Tool::Label(m_doc->GetData(), entry.c_str(), label, Standard_False);
        return label;
    }

    std::vector<std::pair<std::string, std::string>> m_messages;
};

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

inline double RealOf(const TDF_Label& label, const std::string& name)
{
    Handle(TDataStd_Real) real;
    const TDF_Label child = ChildNamed(label, name);
    if (child.IsNull() || !child.FindAttribute(TDataStd_Real::GetID(), real))
        return -1e300;
    return real->Get();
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
