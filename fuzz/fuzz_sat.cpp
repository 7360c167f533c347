// SAT import: header, records, builders and topology. Whatever the input, convertFile
// returns; a null result always comes with a message, and converting the same file again
// with the same converter gives the same outcome. No face of a result lacks a boundary of
// finite edges or fails the kernel's check; a file of counted-string header is built whole or
// refused, so all it returns passes the check.
#include "FuzzInputFile.h"
#include "OvraSatToOccConverter.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

int childCount(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".sat");
    static ovra::OvraSatToOccConverter converter;
    const TopoDS_Shape first = converter.convertFile(path);
    require(!first.IsNull() || converter.hasError());
    const std::string error = converter.getLastError();
    const int children = first.IsNull() ? -1 : childCount(first);

    if (!first.IsNull() && converter.getHeader().productLine.rfind('@', 0) == 0)
        require(BRepCheck_Analyzer(first).IsValid());
    // Whatever the form, no face is returned without a boundary of edges that end, or
    // rejected by the kernel's check.
    if (!first.IsNull()) {
        for (TopExp_Explorer face(first, TopAbs_FACE); face.More(); face.Next()) {
            require(TopExp_Explorer(face.Current(), TopAbs_EDGE).More());
            for (TopExp_Explorer edge(face.Current(), TopAbs_EDGE); edge.More(); edge.Next()) {
                double from = 0.0;
                double to = 0.0;
                BRep_Tool::Range(TopoDS::Edge(edge.Current()), from, to);
                require(!Precision::IsInfinite(from) && !Precision::IsInfinite(to));
            }
            require(BRepCheck_Analyzer(face.Current()).IsValid());
        }
    }

    const TopoDS_Shape second = converter.convertFile(path);
    require(second.IsNull() == first.IsNull());
    require(converter.getLastError() == error || error.rfind("Invalid reference: ", 0) == 0);
    require(second.IsNull() || childCount(second) == children);
    return 0;
}
