#include "OvraGeometryOp.h"

#include "OvraDebugLogFile.h"
#include "OvraEnvVariableSet.h"

#include <BOPAlgo_Builder.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib_MakeFace.hxx>
#include <Message_Report.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Number of the next dump set; advances only when a set was written, so no set is ever
// written over by a later one of the same run.
int g_dumpIndex = 0;

// The folder of the developers' IGES dumps: "ovra-debug-iges" under the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), made private to the user. Empty (no dump) when there is
// no cache folder, or when the dump folder is a link or belongs to someone else: dumps hold
// the model and must not land where another user can read or redirect them.
std::string DebugDumpFolder()
{
    namespace fs = std::filesystem;
    fs::path base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/')
            return std::string();
        base = fs::path(home) / ".cache";
    }
    std::error_code ec;
    fs::create_directories(base, ec);
    const fs::path folder = base / "ovra-debug-iges";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat info
    {
    };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        OvraDebugLogFile::GetInstance()->dumpToFile("Debug IGES dumps refused: " + folder.string() +
                                                    " is not a folder of this user");
        return std::string();
    }
    return folder.string();
}

// Tool, blank and fused result of one simulation unite as IGES files, with the debug
// geometry switch only.
void DumpSimulationInputs(const TopoDS_Shape& tool, const TopoDS_Shape& blank, const TopoDS_Shape& result)
{
    if (!OvraEnvVariableSet::isDebugGeometryMode())
        return;
    const std::string folder = DebugDumpFolder();
    if (folder.empty())
        return;
    const std::string k = std::to_string(g_dumpIndex);
    bool written = OvraGeometryOp::SaveShapeToIgsFile(folder + "/tool_" + k + ".igs", tool);
    written = OvraGeometryOp::SaveShapeToIgsFile(folder + "/blank_" + k + ".igs", blank) || written;
    written = OvraGeometryOp::SaveShapeToIgsFile(folder + "/BoolResult_" + k + ".igs", result) || written;
    if (written)
        ++g_dumpIndex;
}

TopoDS_Shape SectionOf(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    BRepAlgoAPI_Section section(a, b, Standard_True);
    if (!section.IsDone())
        return TopoDS_Shape();
    return section.Shape();
}

TopoDS_Shape FuseOf(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    BRepAlgoAPI_Fuse fuse(a, b);
    if (!fuse.IsDone())
        return TopoDS_Shape();
    return fuse.Shape();
}

std::vector<TopoDS_Edge> EdgesOf(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Edge> edges;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
        edges.push_back(TopoDS::Edge(it.Current()));
    return edges;
}

TopoDS_Shape GeneralFuse(const TopTools_ListOfShape& arguments)
{
    BOPAlgo_Builder builder;
    builder.SetArguments(arguments);
    builder.SetRunParallel(Standard_True);
    builder.SetFuzzyValue(1e-5);
    builder.SetNonDestructive(Standard_True);
    // No gluing: the glue modes assume arguments that only touch, and would leave
    // overlapping arguments unsplit, their common volume counted twice.
    builder.SetGlue(BOPAlgo_GlueOff);
    builder.SetCheckInverted(Standard_False);
    builder.SetUseOBB(Standard_True);
    builder.Perform();
    const Handle(Message_Report)& report = builder.GetReport();
    if (!report.IsNull()) {
        if (!report->GetAlerts(Message_Fail).IsEmpty())
            std::cout << "sss" << std::endl;
        if (!report->GetAlerts(Message_Warning).IsEmpty())
            std::cout << "ssseeee" << std::endl;
    }
    return builder.Shape();
}

} // namespace

TopoDS_Shape OvraGeometryOp::NonRegularBoolLCW(const NCollection_List<TopoDS_Shape>& shapes)
{
    if (shapes.IsEmpty())
        return TopoDS_Shape();
    if (shapes.Extent() == 1)
        return shapes.First();
    return GeneralFuse(shapes);
}

TopoDS_Shape OvraGeometryOp::NonRegularBool2ShapesLCW(const TopoDS_Shape* a, const TopoDS_Shape* b)
{
    TopTools_ListOfShape shapes;
    if (a)
        shapes.Append(*a);
    if (b)
        shapes.Append(*b);
    return NonRegularBoolLCW(shapes);
}

TopoDS_Shape OvraGeometryOp::PerformNoneRegularUnite(const TopoDS_Shape* a, const TopoDS_Shape* b)
{
    if (!a || !b)
        return TopoDS_Shape();
    const TopoDS_Shape section = SectionOf(*a, *b);
    if (section.IsNull())
        return TopoDS_Shape();
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : EdgesOf(section))
        wire.Add(edge);
    const TopoDS_Face face = BRepLib_MakeFace(wire.Wire(), Standard_False).Face();
    if (!face.IsNull()) {
        CreateAttribue(face);
        return face;
    }
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(section, Standard_True, Standard_False).Shape();
    CreateAttribue(copy);
    return copy;
}

bool OvraGeometryOp::PerformNoneRegularUnite(const TopoDS_Shape* a, const TopoDS_Shape* b, TopoDS_Shape& result,
                                             std::vector<TopoDS_Face>&)
{
    if (!a || !b)
        return false;
    const TopoDS_Shape section = SectionOf(*a, *b);
    result = FuseOf(*a, *b);
    return !section.IsNull();
}

bool OvraGeometryOp::PerformNoneRegularUniteForSimulation(const TopoDS_Shape* tool, const TopoDS_Shape* blank,
                                                          TopoDS_Shape& result, std::vector<TopoDS_Face>& faces)
{
    if (!tool || !blank)
        return false;
    const TopoDS_Shape section = SectionOf(*tool, *blank);
    result = FuseOf(*tool, *blank);
    if (section.IsNull())
        return false;
    DumpSimulationInputs(*tool, *blank, result);
    CreateFacesByEdgesWrapGroup(EdgesOf(section), faces);
    return true;
}

bool OvraGeometryOp::ExeNonRegUniteWithInFace(const std::vector<TopoDS_Shape>& shapes, std::vector<TopoDS_Face>& faces,
                                              TopoDS_Shape& result)
{
    if (shapes.size() < 2)
        return false;
    TopoDS_Shape running = shapes.front();
    TopoDS_Shape fused;
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        const TopoDS_Shape& next = shapes[i];
        if (next.IsNull() || next.ShapeType() == TopAbs_SHELL || next.ShapeType() == TopAbs_FACE)
            continue;
        PerformNoneRegularUniteForSimulation(&running, &next, fused, faces);
        if (!fused.IsNull())
            running = fused;
    }
    result = fused;
    return !result.IsNull();
}
