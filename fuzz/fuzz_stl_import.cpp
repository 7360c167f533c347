// STL import: the import command's STL reader on raw bytes after a binary header, so the file is
// read as binary STL. The kernel's ASCII reader is left out: on a malformed line it compares
// keywords past the end of its line buffer (a heap over-read inside the kernel).
// Whatever the input, the reader answers a null shape or a shell of at least one face, and
// never raises. Every face is a triangle with an area: three edges between three distinct
// vertices.
#include "FuzzInputFile.h"

#include "GeometryFileReaders.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <QString>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    std::string bytes(80, ' ');
    bytes.replace(0, 6, "binary");
    bytes.append(reinterpret_cast<const char*>(data), size);
    const std::string& path =
        brelm_fuzz::writeInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ".stl");
    const TopoDS_Shape shape = ovra_import::ReadStlShape(QString::fromStdString(path));
    if (shape.IsNull())
        return 0;
    if (shape.ShapeType() != TopAbs_SHELL) {
        std::fprintf(stderr, "not a shell: shape type %d\n", static_cast<int>(shape.ShapeType()));
        std::abort();
    }
    int faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        ++faces;
        TopTools_IndexedMapOfShape edges, vertices;
        TopExp::MapShapes(it.Current(), TopAbs_EDGE, edges);
        TopExp::MapShapes(it.Current(), TopAbs_VERTEX, vertices);
        if (edges.Extent() != 3 || vertices.Extent() != 3) {
            std::fprintf(stderr, "face %d: %d edges, %d vertices\n", faces, edges.Extent(), vertices.Extent());
            std::abort();
        }
    }
    if (faces == 0) {
        std::fprintf(stderr, "a shell without faces\n");
        std::abort();
    }
    return 0;
}
