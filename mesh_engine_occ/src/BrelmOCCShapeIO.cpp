// BREP and STEP files in and out. The kernel's readers and writers raise on some broken
// input; that ends here as a failure whose message carries the kernel's text.
#include "BrelmOCCShapeIO.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_FormatVersion.hxx>

#include <cctype>
#include <iostream>
#include <string>

namespace brelmocc {
namespace {

// Marks each progress line this file writes on standard error.
const char kPrefix[] = "[BrelmOCCShapeIO] ";

// Returns the text after the last dot, lower-cased: "Part.STEP" gives "step" and "dir.v2/file"
// gives "v2/file". A path with no dot gives an empty string, which no reader below accepts.
std::string lowerCaseExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Stores the message only when the caller passed somewhere to put it, and always returns false, so
// each failure reads as one return statement.
bool fail(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

// Uses the exception's message, or its type name when the message is empty, prefixed with ": " so
// it can be appended to a failure line.
std::string failureText(const Standard_Failure& failure)
{
    const char* text = failure.GetMessageString();
    return std::string(": ") + (text != nullptr && *text != '\0' ? text : failure.DynamicType()->Name());
}

void progress(const std::string& line)
{
    std::cerr << kPrefix << line << '\n';
}

bool readStep(const std::string& path, TopoDS_Shape& shape, std::string* error)
{
    STEPControl_Reader reader;
    progress("STEP ReadFile begin: " + path);
    // Any status other than done fails before transfer begins, with the status number in the
    // message.
    const int status = static_cast<int>(reader.ReadFile(path.c_str()));
    progress("STEP ReadFile done, status=" + std::to_string(status));
    if (status != IFSelect_RetDone)
        return fail(error, "Failed to read STEP: " + path + " (status=" + std::to_string(status) + ")");
    const int roots = reader.NbRootsForTransfer();
    progress("STEP root count=" + std::to_string(roots));
    bool partial = false;
    // Roots are numbered from 1. Progress is logged for the first root, every hundredth root and
    // the last one.
    for (int i = 1; i <= roots; ++i) {
        if (i == 1 || i % 100 == 0 || i == roots)
            progress("STEP TransferRoot " + std::to_string(i) + "/" + std::to_string(roots));
        // A root that fails to transfer does not stop the loop; it only marks the result as
        // partial.
        if (!reader.TransferRoot(i))
            partial = true;
    }
    progress("STEP OneShape begin");
    // All transferred roots come back as one shape. A null shape means nothing usable was
    // transferred.
    const TopoDS_Shape read = reader.OneShape();
    progress("STEP OneShape done");
    if (read.IsNull())
        return fail(error, "STEP transfer produced a null shape: " + path);
    shape = read;
    // A partial transfer still returns true, with the note left in error for callers that read it
    // on success.
    if (partial && error != nullptr)
        *error = "STEP transfer completed with partial root failures: " + path;
    return true;
}

} // namespace

bool loadShapeFromFile(const std::string& path, TopoDS_Shape& shape, std::string* error)
{
    const std::string ext = lowerCaseExtension(path);
    // Extensions are compared after lower-casing, so "BREP" and "brep" both read as BREP.
    if (ext == "brep" || ext == "rle" || ext == "brp") {
        try {
            BRep_Builder builder;
            TopoDS_Shape read;
            if (!BRepTools::Read(read, path.c_str(), builder))
                return fail(error, "Failed to read BREP: " + path);
            shape = read;
            return true;
        } catch (const Standard_Failure& failure) {
            return fail(error, "Failed to read BREP: " + path + failureText(failure));
        }
    }
    if (ext == "step" || ext == "stp") {
        try {
            // readStep itself does not catch kernel exceptions; they are turned into messages
            // here.
            return readStep(path, shape, error);
        } catch (const Standard_Failure& failure) {
            return fail(error, "Failed to read STEP: " + path + failureText(failure));
        }
    }
    return fail(error, "Unsupported file extension: " + ext);
}

bool writeShapeToBREP(const TopoDS_Shape& shape, const std::string& path, std::string* error)
{
    if (shape.IsNull())
        return fail(error, "Cannot write null shape to BREP");
    try {
        // Writes the shape with its triangulations but without normals, in BREP format version 3.
        if (!BRepTools::Write(shape, path.c_str(), Standard_True, Standard_False, TopTools_FormatVersion_VERSION_3))
            return fail(error, "Failed to write BREP: " + path);
        return true;
    } catch (const Standard_Failure& failure) {
        return fail(error, "Failed to write BREP: " + path + failureText(failure));
    }
}

bool writeShapeToSTEP(const TopoDS_Shape& shape, const std::string& path, std::string* error)
{
    if (shape.IsNull())
        return fail(error, "Cannot write null shape to STEP");
    try {
        STEPControl_Writer writer;
        // The shape is transferred first and written only if the transfer reports done. Each stage
        // has its own failure message with its status.
        int status = static_cast<int>(writer.Transfer(shape, STEPControl_AsIs, Standard_True));
        if (status != IFSelect_RetDone)
            return fail(error, "STEP transfer failed before write (status=" + std::to_string(status) + ")");
        status = static_cast<int>(writer.Write(path.c_str()));
        if (status != IFSelect_RetDone)
            return fail(error, "Failed to write STEP: " + path + " (status=" + std::to_string(status) + ")");
        return true;
    } catch (const Standard_Failure& failure) {
        return fail(error, "Failed to write STEP: " + path + failureText(failure));
    }
}

} // namespace brelmocc
