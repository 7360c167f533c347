// Shape file reading of the OpenCASCADE mesh adapters (brelmocc::loadShapeFromFile).
// The first byte picks what the rest describes:
//  - a few shapes written by our BREP or STEP writer under an extension of mixed case, then
//    read back: the read succeeds, leaves no message and gives as many faces;
//  - a BREP file of raw bytes: the read never throws, and a failure says "Failed to read BREP: "
//    followed by the path;
//  - a path of raw bytes without a file behind it: an unsupported extension is named in lower
//    case and leaves the caller's shape alone.
// Raw STEP bytes are not read: the exchange library's STEP parser dereferences missing
// entities of broken files inside itself.
#include "FuzzInputFile.h"

#include "BrelmOCCShapeIO.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

int faceCount(const TopoDS_Shape& shape)
{
    int n = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
        ++n;
    return n;
}

TopoDS_Shape part(int kind)
{
    switch (kind % 4) {
    case 0: return BRepPrimAPI_MakeBox(1.0 + kind % 5, 2.0, 3.0).Shape();
    case 1: return BRepPrimAPI_MakeCylinder(1.0, 1.0 + kind % 3).Shape();
    case 2: return BRepPrimAPI_MakeSphere(0.5 + kind % 4).Shape();
    default: return BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1.0 + kind % 7, 0, 0)).Edge();
    }
}

std::string mixCase(const char* ext, int bits)
{
    std::string out(ext);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (bits & (1 << i))
            out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    }
    return out;
}

void roundTrip(const std::uint8_t* data, std::size_t size)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    const std::size_t parts = size == 0 ? 1 : 1 + data[0] % 4;
    for (std::size_t i = 0; i < parts; ++i)
        builder.Add(compound, part(i + 1 < size ? data[i + 1] : 0));
    const int pick = size > 5 ? data[5] : 0;
    static const char* const brep[] = {"brep", "brp", "rle"};
    static const char* const step[] = {"step", "stp"};
    const bool asStep = pick & 1;
    const std::string ext = mixCase(asStep ? step[(pick >> 1) % 2] : brep[(pick >> 1) % 3], pick >> 3);
    const std::string path = brelm_fuzz::scratchPath(("." + ext).c_str());
    std::string error;
    const bool written = asStep ? brelmocc::writeShapeToSTEP(compound, path, &error)
                                : brelmocc::writeShapeToBREP(compound, path, &error);
    require(written && error.empty());
    TopoDS_Shape read;
    require(brelmocc::loadShapeFromFile(path, read, &error));
    require(error.empty());
    require(faceCount(read) == faceCount(compound));
    std::remove(path.c_str());
}

void rawBrep(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".brep");
    TopoDS_Shape shape;
    std::string error;
    if (!brelmocc::loadShapeFromFile(path, shape, &error))
        require(error.rfind("Failed to read BREP: " + path, 0) == 0);
}

void rawPath(const std::uint8_t* data, std::size_t size)
{
    std::string path(reinterpret_cast<const char*>(data), size);
    for (char& c : path) {
        if (c == '\0')
            c = '_';
    }
    // Only paths that cannot name a file of this process.
    path = "/nonexistent-folder/" + path;
    const std::size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const TopoDS_Shape before = part(0);
    TopoDS_Shape shape = before;
    std::string error;
    require(!brelmocc::loadShapeFromFile(path, shape, &error));
    require(shape.IsSame(before));
    const bool known = ext == "brep" || ext == "brp" || ext == "rle" || ext == "step" || ext == "stp";
    if (!known)
        require(error == "Unsupported file extension: " + ext);
    else
        require(!error.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0: roundTrip(data + 1, size - 1); break;
    case 1: rawBrep(data + 1, size - 1); break;
    default: rawPath(data + 1, size - 1); break;
    }
    return 0;
}
