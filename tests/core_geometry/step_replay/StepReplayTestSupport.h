#pragma once
// What the replay-pipeline tests share: the test shapes (built in code), a small builder of
// hand-written IR summaries for the rule tables, and a runner of generated scripts under
// Debian's python3.

#include "OvraTestSupport.h"
#include "ReplayCommandContract.h"
#include "StepFeatureRecognizer.h"
#include "StepGeometryPayloadStore.h"
#include "StepPythonReplayExporter.h"
#include "StepReplayIR.h"
#include "StepReplayPlan.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace step_replay_test {

using Ids = std::vector<std::uint64_t>;

// --- Shapes ----------------------------------------------------------------------------

inline TopoDS_Shape Box()
{
    return BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
}

inline TopoDS_Shape Cylinder()
{
    return BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape();
}

inline TopoDS_Shape Cone()
{
    return BRepPrimAPI_MakeCone(5.0, 2.0, 10.0).Shape();
}

inline TopoDS_Shape Sphere()
{
    return BRepPrimAPI_MakeSphere(5.0).Shape();
}

inline TopoDS_Shape Torus()
{
    return BRepPrimAPI_MakeTorus(10.0, 2.0).Shape();
}

// A closed, periodic B-spline profile in the XY plane swept along Z: one extrusion face with
// a B-spline basis curve and two planar caps.
inline TopoDS_Shape BSplinePrism()
{
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, 5);
    points->SetValue(1, gp_Pnt(10, 0, 0));
    points->SetValue(2, gp_Pnt(4, 8, 0));
    points->SetValue(3, gp_Pnt(-7, 6, 0));
    points->SetValue(4, gp_Pnt(-8, -5, 0));
    points->SetValue(5, gp_Pnt(3, -9, 0));
    GeomAPI_Interpolate interpolate(points, Standard_True, 1e-7);
    interpolate.Perform();
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(interpolate.Curve());
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(edge).Wire());
    return BRepPrimAPI_MakePrism(profile, gp_Vec(0, 0, 15)).Shape();
}

// Half a turn of a Bezier arc around Z: one face of revolution.
inline TopoDS_Shape RevolvedBezier()
{
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(5, 0, 0);
    poles(2) = gp_Pnt(8, 0, 5);
    poles(3) = gp_Pnt(5, 0, 10);
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(new Geom_BezierCurve(poles));
    return BRepPrimAPI_MakeRevol(edge, gp_Ax1(gp::Origin(), gp::DZ()), M_PI).Shape();
}

// A bicubic-by-quadratic B-spline patch of 4 x 3 poles.
inline Handle(Geom_BSplineSurface) BSplinePatch()
{
    TColgp_Array2OfPnt poles(1, 4, 1, 3);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            poles(i, j) = gp_Pnt(10.0 * i, 10.0 * j, (i == 2 && j == 2) ? 5.0 : 0.0);
    TColStd_Array1OfReal uKnots(1, 2);
    uKnots(1) = 0.0;
    uKnots(2) = 1.0;
    TColStd_Array1OfInteger uMults(1, 2);
    uMults(1) = 4;
    uMults(2) = 4;
    TColStd_Array1OfReal vKnots(1, 2);
    vKnots(1) = 0.0;
    vKnots(2) = 1.0;
    TColStd_Array1OfInteger vMults(1, 2);
    vMults(1) = 3;
    vMults(2) = 3;
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 2);
}

inline TopoDS_Face BSplineFace()
{
    return BRepBuilderAPI_MakeFace(BSplinePatch(), 1e-7);
}

inline TopoDS_Face OffsetFace()
{
    Handle(Geom_Plane) plane = new Geom_Plane(gp::XOY());
    Handle(Geom_OffsetSurface) offset = new Geom_OffsetSurface(plane, 2.0);
    return BRepBuilderAPI_MakeFace(offset, 0.0, 4.0, 0.0, 3.0, 1e-7);
}

// A 20 x 20 square of the XY plane with a circular hole of radius 3.
inline TopoDS_Face FaceWithHole()
{
    BRepBuilderAPI_MakeFace square(gp_Pln(gp::XOY()), 0.0, 20.0, 0.0, 20.0);
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(10, 10, 0), gp::DZ()), 3.0));
    TopoDS_Wire hole = BRepBuilderAPI_MakeWire(circle).Wire();
    hole.Reverse();
    square.Add(hole);
    return square.Face();
}

inline TopoDS_Face FirstFace(const TopoDS_Shape& shape)
{
    return TopoDS::Face(TopExp_Explorer(shape, TopAbs_FACE).Current());
}

inline TopoDS_Edge StraightEdge(const gp_Pnt& from, const gp_Pnt& to)
{
    return BRepBuilderAPI_MakeEdge(from, to);
}

// --- Pipeline shortcuts -------------------------------------------------------------

inline Ovra::ReplayIRSummary SummaryOf(const std::vector<TopoDS_Shape>& roots, const std::string& name = "part")
{
    return Ovra::StepReplayIRBuilder().BuildSummary(roots, name);
}

inline Ovra::ReplayIRSummary SummaryOf(const TopoDS_Shape& root, const std::string& name = "part")
{
    return Ovra::StepReplayIRBuilder().BuildSummary(root, name);
}

inline std::vector<Ovra::ReplayFeatureCandidate> CandidatesOf(const Ovra::ReplayIRSummary& summary)
{
    return Ovra::StepFeatureRecognizer().RecognizeSummaryCandidates(summary);
}

// Kinds of the candidates, in order.
inline std::vector<std::string> KindsOf(const std::vector<Ovra::ReplayFeatureCandidate>& candidates)
{
    std::vector<std::string> kinds;
    for (const auto& c : candidates)
        kinds.push_back(c.kind);
    return kinds;
}

// --- Hand-written summaries --------------------------------------------------------

// One face of a hand-written summary: its surface kind, its bounds (one loop each), its
// coedges (spread over the loops, the first `pcurves` of them with p-curves) and its edge ids.
struct FaceSpec
{
    Ovra::ReplaySurfaceKind kind = Ovra::ReplaySurfaceKind::Plane;
    int bounds = 1;
    int coedges = 0;
    int pcurves = 0;
    Ids edges;
};

// Appends a face (with its surface, loops and coedges) and returns its id.
inline std::uint64_t AddFace(Ovra::ReplayIRSummary& summary, const FaceSpec& spec)
{
    const std::uint64_t id = summary.faces.size() + 1;
    Ovra::ReplayIRSurface surface;
    surface.id = id;
    surface.kind = spec.kind;
    summary.surfaces.push_back(surface);

    Ovra::ReplayIRFace face;
    face.id = id;
    face.surfaceId = id;
    face.boundCount = spec.bounds;
    face.edgeIds = spec.edges;
    face.edgeCount = static_cast<std::int32_t>(spec.edges.size());
    int made = 0;
    for (int b = 0; b < spec.bounds; ++b) {
        Ovra::ReplayIRLoop loop;
        loop.id = summary.loops.size() + 1;
        loop.faceId = id;
        loop.isOuter = b == 0;
        const int count = spec.coedges / spec.bounds + (b == 0 ? spec.coedges % spec.bounds : 0);
        for (int k = 0; k < count; ++k, ++made) {
            Ovra::ReplayIRCoedge coedge;
            coedge.id = summary.coedges.size() + 1;
            coedge.loopId = loop.id;
            coedge.hasPcurve = made < spec.pcurves;
            loop.coedgeIds.push_back(coedge.id);
            summary.coedges.push_back(coedge);
        }
        loop.coedgeCount = static_cast<std::int32_t>(loop.coedgeIds.size());
        face.loopIds.push_back(loop.id);
        summary.loops.push_back(loop);
    }
    summary.faces.push_back(face);
    return id;
}

inline std::uint64_t AddShell(Ovra::ReplayIRSummary& summary, const Ids& faceIds, bool closed = true)
{
    Ovra::ReplayIRShell shell;
    shell.id = summary.shells.size() + 1;
    shell.isClosed = closed;
    shell.faceIds = faceIds;
    summary.shells.push_back(shell);
    return shell.id;
}

inline std::uint64_t AddSolid(Ovra::ReplayIRSummary& summary, const Ids& shellIds)
{
    Ovra::ReplayIRSolid solid;
    solid.id = summary.solids.size() + 1;
    solid.shellIds = shellIds;
    summary.solids.push_back(solid);
    return solid.id;
}

// A solid of `shells` shells over the faces, dealt round-robin into the shells.
inline Ovra::ReplayIRSummary SolidSummary(const std::vector<FaceSpec>& faces, int shells = 1)
{
    Ovra::ReplayIRSummary summary;
    std::vector<Ids> shellFaces(static_cast<std::size_t>(shells));
    for (std::size_t i = 0; i < faces.size(); ++i)
        shellFaces[i % shellFaces.size()].push_back(AddFace(summary, faces[i]));
    Ids shellIds;
    for (const Ids& ids : shellFaces)
        shellIds.push_back(AddShell(summary, ids));
    AddSolid(summary, shellIds);
    return summary;
}

// --- Python ------------------------------------------------------------------------

struct ProcessResult
{
    int exitCode = -1;
    std::string output;
};

// Runs Debian's python3 on a file of the case folder; standard output and error together.
inline ProcessResult RunPython(const std::string& scriptFile)
{
    ProcessResult result;
    const std::string command = "/usr/bin/python3 " + scriptFile + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Writes the script to "replay.py" and a driver that runs it as the main program with the
// given Python prelude (which may define `CAD`) and then runs the epilogue; returns what the
// driver prints.
inline ProcessResult RunReplayScript(const std::string& script, const std::string& prelude,
                                     const std::string& epilogue = std::string())
{
    EXPECT_TRUE(ovra_test::WriteFile("replay.py", script));
    const std::string driver = "import json\nimport runpy\n" + prelude +
                               "\ninit = {'CAD': CAD} if 'CAD' in globals() else {}\n"
                               "G = runpy.run_path('replay.py', init_globals=init, run_name='__main__')\n" +
                               epilogue;
    EXPECT_TRUE(ovra_test::WriteFile("driver.py", driver));
    return RunPython("driver.py");
}

// The text after the last line starting with `marker` (up to the line's end).
inline std::string AfterMarker(const std::string& output, const std::string& marker)
{
    const std::size_t at = output.rfind("\n" + marker);
    std::size_t start = at == std::string::npos ? (output.rfind(marker, 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (start == std::string::npos)
        return std::string();
    start += marker.size();
    const std::size_t end = output.find('\n', start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace step_replay_test
