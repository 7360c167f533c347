// The modelling-operation wrappers against the OpenCASCADE calls they are built on, on the
// same inputs in the same program: the list unite into the document against the chain of
// fuses, the enhanced chop against a common and a cut, sewing, the advanced loft that
// succeeds at its first attempt against one loft, and hole filling against one filling.
// Each case runs a number of times (the first argument, 15 by default), the two sides taking
// turns; the table gives the median of each side and the ratio.

#include "AdvancedSurfaceOp.h"
#include "OvraGeometryOp.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <XCAFApp_Application.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The two sides take turns, so a change in the machine's load touches both alike.
void Row(const char* name, int runs, const std::function<void()>& wrapper, const std::function<void()>& direct)
{
    // One warm-up of each side first.
    wrapper();
    direct();
    std::vector<double> ours;
    std::vector<double> peer;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(Milliseconds(wrapper));
        peer.push_back(Milliseconds(direct));
    }
    const double a = Median(ours);
    const double b = Median(peer);
    std::printf("%-34s %10.3f %10.3f %8.3f\n", name, a, b, b > 0.0 ? a / b : 0.0);
}

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark input failed: %s\n", what);
        std::exit(1);
    }
}

std::vector<TopoDS_Shape> SphereChain(int count)
{
    std::vector<TopoDS_Shape> spheres;
    for (int i = 0; i < count; ++i)
        spheres.push_back(BRepPrimAPI_MakeSphere(gp_Pnt(1.5 * i, 0.2 * (i % 2), 0), 1.0).Shape());
    return spheres;
}

// Two open halves of a box's surface that meet along a loop of edges.
std::pair<TopoDS_Shape, TopoDS_Shape> BoxHalves()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRep_Builder builder;
    TopoDS_Shell first;
    TopoDS_Shell second;
    builder.MakeShell(first);
    builder.MakeShell(second);
    int index = 0;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next(), ++index)
        builder.Add(index % 2 == 0 ? first : second, it.Current());
    return {first, second};
}

TopoDS_Wire Circle(double z, double radius)
{
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ()), radius)).Edge())
        .Wire();
}

// A saddle-shaped closed boundary of four straight edges.
TopoDS_Wire Saddle()
{
    const gp_Pnt corners[] = {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 3), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 3)};
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < 4; ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % 4]).Edge());
    return wire.Wire();
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    doc->SetUndoLimit(100);
    ShapeDocMgr::GetInstance()->SetDoc(doc);

    std::printf("%d runs per side, median milliseconds\n", runs);
    std::printf("%-34s %10s %10s %8s\n", "case", "ours", "peer", "ratio");

    // List unite: as the Unite command calls it (parametric mode on, so the inputs stay and
    // the result is registered), against the bare chain of fuses.
    const std::vector<TopoDS_Shape> chain = SphereChain(6);
    for (const TopoDS_Shape& sphere : chain)
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, sphere);
    Require(ParametricFeatureManager::GetInstance().IsEnabled(), "parametric mode");
    Require(!OvraGeometryOp::PerformUnite(chain, false).IsNull(), "list unite");
    Row(
        "list unite (6 spheres)", runs, [&] { OvraGeometryOp::PerformUnite(chain, false); },
        [&] {
            TopoDS_Shape running = chain.front();
            for (std::size_t i = 1; i < chain.size(); ++i)
                running = BRepAlgoAPI_Fuse(running, chain[i]).Shape();
        });

    const TopoDS_Shape a = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 2.0).Shape();
    const TopoDS_Shape b = BRepPrimAPI_MakeSphere(gp_Pnt(2.5, 0.3, 0), 2.0).Shape();
    Require(OvraGeometryOp::PerformChopEnhanced(a, b, BooleanSettings()).success, "enhanced chop");
    Row(
        "enhanced chop (2 spheres)", runs, [&] { OvraGeometryOp::PerformChopEnhanced(a, b, BooleanSettings()); },
        [&] {
            const TopoDS_Shape shared = BRepAlgoAPI_Common(a, b).Shape();
            BRepAlgoAPI_Cut(b, shared).Shape();
        });

    const std::pair<TopoDS_Shape, TopoDS_Shape> halves = BoxHalves();
    Require(!OvraGeometryOp::PerformSew(halves.first, halves.second).IsNull(), "sewing");
    Row(
        "sew (two halves of a box)", runs, [&] { OvraGeometryOp::PerformSew(halves.first, halves.second); },
        [&] {
            BRepBuilderAPI_Sewing sewing(1e-6, Standard_True, Standard_True, Standard_True, Standard_True);
            sewing.Add(halves.first);
            sewing.Add(halves.second);
            sewing.Perform();
            sewing.SewedShape();
        });

    // Guides ignored, so the sanitised first attempt is the loft below.
    const std::vector<TopoDS_Shape> profiles = {Circle(0, 2), Circle(3, 3), Circle(6, 2), Circle(9, 2.5)};
    AdvancedLoftOptions loftOptions;
    loftOptions.guideMode = 0;
    Require(!AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {}, loftOptions).IsNull(), "advanced loft");
    Row(
        "advanced loft (first attempt)", runs, [&] { AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {}, loftOptions); },
        [&] {
            BRepOffsetAPI_ThruSections loft(Standard_False, Standard_False, 1e-6);
            loft.CheckCompatibility(Standard_True);
            loft.SetSmoothing(Standard_True);
            loft.SetContinuity(GeomAbs_C1);
            loft.SetMaxDegree(8);
            loft.SetParType(Approx_ChordLength);
            for (const TopoDS_Shape& profile : profiles)
                loft.AddWire(TopoDS::Wire(profile));
            loft.Build();
        });

    const TopoDS_Wire saddle = Saddle();
    Require(!AdvancedSurfaceOp::FillHole(saddle, SurfaceContinuityG0).IsNull(), "fill hole");
    Row(
        "fill hole (saddle, position)", runs, [&] { AdvancedSurfaceOp::FillHole(saddle, SurfaceContinuityG0); },
        [&] {
            BRepOffsetAPI_MakeFilling filling(3, 15, 2, Standard_False, 1e-5, 1e-4, 0.01, 0.1, 8, 9);
            for (TopExp_Explorer it(saddle, TopAbs_EDGE); it.More(); it.Next())
                filling.Add(TopoDS::Edge(it.Current()), GeomAbs_C0, Standard_True);
            filling.Build();
        });

    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    return 0;
}
