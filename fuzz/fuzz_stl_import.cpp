// STL import: the import command's STL reader on raw bytes (ASCII and binary files alike).
// Whatever the input, the reader answers a null shape or a shape whose every face is a
// triangle with three distinct vertices, and never raises.
#include "FuzzInputFile.h"

#include "GeometryImport.h"

#include <BRep_Tool.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <QString>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <cstdlib>

// The kernel keeps some of what its readers allocate past their use; those leaks are its own.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
        return true;
    }();
    (void)quiet;
    const std::string& path = brelm_fuzz::writeInput(data, size, ".stl");
    const TopoDS_Shape shape = ovra_import::ReadStlShape(QString::fromStdString(path));
    if (shape.IsNull())
        return 0;
    int faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(it.Current(), TopAbs_VERTEX, vertices);
        if (vertices.Extent() != 3)
            std::abort();
        ++faces;
    }
    if (faces == 0)
        std::abort();
    return 0;
}
