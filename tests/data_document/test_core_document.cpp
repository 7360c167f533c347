// Creating the document, adding shapes, saving and loading in both storage formats.

#include "DataDocumentTestSupport.h"
#include "OCCDocument.h"
#include "OvraDocumentFormatController.h"
#include "OvraTestSupport.h"

#include "FeatureHistoryManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_core_document_cpp {

using data_document_test::DumpTree;
using data_document_test::NewDocumentWithBox;
namespace fs = std::filesystem;

namespace {

// The return value of a call plus everything it printed to stdout and stderr, so tests can check
// both the result and the exact messages.
struct Output
{
    bool result = false;
    std::string out;
    std::string err;
};

// Starts gtest's capture of both streams, runs the call, then collects stdout and stderr. The
// call's return must convert to bool.
template <class F>
Output Capture(F&& call)
{
    Output output;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    output.result = call();
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

// XCAF keeps its shape tree under the document's main label; this is the tool for it.
Handle(XCAFDoc_ShapeTool) ShapeTool(const Handle(TDocStd_Document)& doc)
{
    return XCAFDoc_DocumentTool::ShapeTool(doc->Main());
}

// Free shapes are those not used as a component of another shape. An assembly therefore counts
// once, and its parts do not count.
int TopLevelShapeCount(const Handle(TDocStd_Document)& doc)
{
    TDF_LabelSequence labels;
    ShapeTool(doc)->GetFreeShapes(labels);
    return labels.Length();
}

// One storage format under test: the enum value passed to SaveDocument, the word expected in
// messages, the file name, and the bytes the file must begin with.
struct FormatCase
{
    OvraDocumentFormatController::Format format;
    const char* word;
    const char* fileName;
    const char* leadingBytes; // how each storage begins, whatever the document's own format
};

// Binary first, then XML. The tests loop over both, so every save and load path runs in each
// format.
const FormatCase kFormats[] = {
    {OvraDocumentFormatController::Binary, "binary", "model.cbf", "BINFILE"},
    {OvraDocumentFormatController::Xml, "XML", "model.xml", "<?xml"},
};

} // namespace

// A fresh document must be stored as "XmlXCAF", allow 100 undo steps, and sit in the shared
// holder. It must have an XCAF shape tool, no shapes and no open command.
TEST(CoreDocument, NewDocHandsAnXmlDocumentWithUndoLimitToTheHolder)
{
    OCCDocument().NewDoc();
    Handle(TDocStd_Document) first = ShapeDocMgr::GetInstance()->GetDoc();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(TCollection_AsciiString(first->StorageFormat()), TCollection_AsciiString("XmlXCAF"));
    EXPECT_EQ(first->GetUndoLimit(), 100);
    EXPECT_FALSE(ShapeTool(first).IsNull());
    EXPECT_EQ(TopLevelShapeCount(first), 0);
    EXPECT_FALSE(first->HasOpenCommand());
}

// A second NewDoc must put a different document in the holder and clear the feature history
// recorded with the first box.
TEST(CoreDocument, SecondNewDocReplacesTheDocumentAndEmptiesTheHistory)
{
    TDF_Label box = NewDocumentWithBox();
    ASSERT_FALSE(box.IsNull());
    Handle(TDocStd_Document) first = ShapeDocMgr::GetInstance()->GetDoc();
    ASSERT_EQ(FeatureHistoryManager::GetInstance().GetAllFeatures().size(), 1u);

    OCCDocument().NewDoc();
    Handle(TDocStd_Document) second = ShapeDocMgr::GetInstance()->GetDoc();
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetUndoLimit(), 100);
    EXPECT_TRUE(FeatureHistoryManager::GetInstance().GetAllFeatures().empty());
    EXPECT_EQ(TopLevelShapeCount(second), 0);
}

// With the holder emptied, inserting a shape must not create a document along the way.
TEST(CoreDocument, InsertNewShapeWithoutDocumentDoesNothing)
{
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    OCCDocument().InsertNewShape(box);
    EXPECT_TRUE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
}

// A plain solid becomes one top-level shape with a label. A compound of a box and a sphere becomes
// a second top-level shape: an assembly with two components.
TEST(CoreDocument, InsertNewShapeAddsTopLevelShapesAndCompoundsAsAssemblies)
{
    OCCDocument().NewDoc();
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();

    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    OCCDocument().InsertNewShape(box);
    EXPECT_EQ(TopLevelShapeCount(doc), 1);
    EXPECT_FALSE(ShapeLabelMgr::GetInstance()->GetShapeLabel(box).IsNull());

    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    builder.Add(compound, BRepPrimAPI_MakeSphere(2).Shape());
    TopoDS_Shape asShape = compound;
    OCCDocument().InsertNewShape(asShape);

    EXPECT_EQ(TopLevelShapeCount(doc), 2);
    TDF_Label assembly;
    ASSERT_TRUE(ShapeTool(doc)->FindShape(compound, assembly));
    EXPECT_TRUE(XCAFDoc_ShapeTool::IsAssembly(assembly));
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(assembly, components);
    EXPECT_EQ(components.Length(), 2);
}

// Saves the fixture document in each format and checks the exact success message, empty stderr and
// the leading bytes. It then loads the file and expects a dump identical to the original.
TEST(CoreDocument, SavedDocumentLoadsBackWithEverythingInBothFormats)
{
    TDF_Label box = NewDocumentWithBox();
    ASSERT_FALSE(box.IsNull());
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // Taken once before any save, so both formats are compared against the same text.
    const std::string before = DumpTree(doc->Main());
    // The dump must see what the round trip is to keep.
    ASSERT_NE(before.find("ascii=\"盒子 Box\""), std::string::npos);
    ASSERT_NE(before.find("ascii=\"Length\" real=10"), std::string::npos);
    ASSERT_NE(before.find(":9001:"), std::string::npos);
    ASSERT_NE(before.find("ascii=\"Box\""), std::string::npos);

    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.word);
        const std::string path = ovra_test::CaseFolder() + "/" + c.fileName;
        const Output saved = Capture([&] {
            return OvraDocumentFormatController::SaveDocument(doc, TCollection_AsciiString(path.c_str()), c.format);
        });
        EXPECT_TRUE(saved.result);
        EXPECT_EQ(saved.out, std::string("Document saved successfully as ") + c.word + ": " + path + "\n");
        EXPECT_EQ(saved.err, "");
        // rfind from position 0 can only match at the start, so this is a prefix test on the
        // file's bytes.
        EXPECT_EQ(ovra_test::ReadFile(path).rfind(c.leadingBytes, 0), 0u);

        Handle(TDocStd_Document) loaded;
        const Output opened = Capture([&] {
            return OvraDocumentFormatController::LoadDocument(loaded, TCollection_AsciiString(path.c_str()));
        });
        ASSERT_TRUE(opened.result) << opened.err;
        EXPECT_EQ(opened.out, "Document loaded successfully: " + path + "\n");
        ASSERT_FALSE(loaded.IsNull());
        EXPECT_EQ(DumpTree(loaded->Main()), before);
        // Each loaded document is closed in the application, so it does not stay open after this
        // pass.
        XCAFApp_Application::GetApplication()->Close(loaded);
    }
}

// After Initialize, the application must have both a writer and a reader for the binary and XML
// variants of the XCAF and plain OCAF formats.
TEST(CoreDocument, InitializeRegistersBothStorageFormats)
{
    OvraDocumentFormatController::Initialize();
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    for (const char* format : {"BinXCAF", "XmlXCAF", "BinOcaf", "XmlOcaf"}) {
        EXPECT_FALSE(app->WriterFromFormat(format).IsNull()) << format;
        EXPECT_FALSE(app->ReaderFromFormat(format).IsNull()) << format;
    }
}

// A file records the storage format of the document written into it, and is read back by
// that format's reader: each file must name the format it is really written in, and the
// document keeps its own format afterwards.
TEST(CoreDocument, FileOpensWhateverTheDocumentsOwnFormat)
{
    NewDocumentWithBox();
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const std::string before = DumpTree(doc->Main());
    // The document's own format is switched on each pass. Every save must leave that format
    // unchanged, and every file must load back to the same dump.
    for (const char* own : {"BinXCAF", "XmlXCAF"}) {
        doc->ChangeStorageFormat(own);
        for (const FormatCase& c : kFormats) {
            SCOPED_TRACE(std::string(own) + " as " + c.word);
            // The own format is part of the file name, so the four files of this case do not
            // overwrite one another.
            const std::string path = ovra_test::CaseFolder() + "/" + own + "-" + c.fileName;
            const TCollection_AsciiString occPath(path.c_str());
            ASSERT_TRUE(Capture([&] { return OvraDocumentFormatController::SaveDocument(doc, occPath, c.format); }).result);
            EXPECT_EQ(TCollection_AsciiString(doc->StorageFormat()), TCollection_AsciiString(own));

            Handle(TDocStd_Document) loaded;
            const Output opened = Capture([&] { return OvraDocumentFormatController::LoadDocument(loaded, occPath); });
            ASSERT_TRUE(opened.result) << opened.err;
            EXPECT_EQ(DumpTree(loaded->Main()), before);
            XCAFApp_Application::GetApplication()->Close(loaded);
        }
    }
}

// An enum value outside the two tested cases must be refused: a fixed message on stderr, nothing
// on stdout, and no file written.
TEST(CoreDocument, UnsupportedFormatWritesNothing)
{
    NewDocumentWithBox();
    const std::string path = ovra_test::CaseFolder() + "/model.any";
    const Output saved = Capture([&] {
        return OvraDocumentFormatController::SaveDocument(ShapeDocMgr::GetInstance()->GetDoc(),
                                                          TCollection_AsciiString(path.c_str()),
                                                          static_cast<OvraDocumentFormatController::Format>(2));
    });
    EXPECT_FALSE(saved.result);
    EXPECT_EQ(saved.err, "Error: Unsupported format\n");
    EXPECT_EQ(saved.out, "");
    EXPECT_FALSE(fs::exists(path));
}

// A write that fails must say so, never "saved successfully" (the binary driver does not
// raise on a failed write, and neither driver does when the disk fills up).
TEST(CoreDocument, FailedWriteIsReportedInBothFormats)
{
    NewDocumentWithBox();
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const std::string folder = ovra_test::CaseFolder();
    // Three ways to fail. The first is a parent folder that does not exist; the second, the case
    // folder itself used as a file name. The third is /dev/full, which opens but fails every write
    // for lack of space.
    const std::string targets[] = {folder + "/missing/model.dat", folder, "/dev/full"};

    for (const FormatCase& c : kFormats) {
        for (const std::string& target : targets) {
            SCOPED_TRACE(std::string(c.word) + " " + target);
            const Output saved = Capture([&] {
                return OvraDocumentFormatController::SaveDocument(doc, TCollection_AsciiString(target.c_str()), c.format);
            });
            EXPECT_FALSE(saved.result);
            EXPECT_EQ(saved.out.find("Document saved successfully"), std::string::npos);
            // Every failure message begins with the same prefix naming the format; the rest of the
            // line is not fixed.
            EXPECT_EQ(saved.err.rfind(std::string("Error: Failed to save ") + c.word + " document. ", 0), 0u)
                << saved.err;
        }
    }
    // The failed save into the missing folder must not have created that folder.
    EXPECT_FALSE(fs::exists(folder + "/missing"));

    // The driver is shared: a failure must not make the next good write look failed.
    const std::string good = folder + "/after.xml";
    EXPECT_TRUE(Capture([&] {
        return OvraDocumentFormatController::SaveDocument(doc, TCollection_AsciiString(good.c_str()),
                                                          OvraDocumentFormatController::Xml);
    }).result);
}

// A null handle must be refused with the XML failure prefix, and no file may appear.
TEST(CoreDocument, NullDocumentIsNotSaved)
{
    const std::string path = ovra_test::CaseFolder() + "/none.xml";
    const Output saved = Capture([&] {
        return OvraDocumentFormatController::SaveDocument(Handle(TDocStd_Document)(),
                                                          TCollection_AsciiString(path.c_str()),
                                                          OvraDocumentFormatController::Xml);
    });
    EXPECT_FALSE(saved.result);
    EXPECT_EQ(saved.err.rfind("Error: Failed to save XML document. ", 0), 0u);
    EXPECT_FALSE(fs::exists(path));
}

// Four bad sources must each fail with the load prefix: a missing file, text that is not a
// document, a binary header followed by junk, and a folder. The caller's handle, the holder's
// document and its one shape must stay unchanged.
TEST(CoreDocument, LoadFailuresReportTheStatusAndLeaveTheHandle)
{
    NewDocumentWithBox();
    Handle(TDocStd_Document) held = ShapeDocMgr::GetInstance()->GetDoc();
    const std::string folder = ovra_test::CaseFolder();
    ASSERT_TRUE(ovra_test::WriteFile(folder + "/garbage.xml", "this is not a document\n"));
    // The length 13 keeps the two NUL bytes after "BINFILE"; built from a C string, the text would
    // stop at the first NUL.
    ASSERT_TRUE(ovra_test::WriteFile(folder + "/garbage.cbf", std::string("BINFILE\0\0junk", 13)));
    const std::string sources[] = {folder + "/absent.xml", folder + "/garbage.xml", folder + "/garbage.cbf", folder};
    // Counted before the loop, so each failed load can be checked to leave no extra document open.
    const int openBefore = XCAFApp_Application::GetApplication()->NbDocuments();

    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        // Starts as the held document, so the later check shows a failed load neither resets nor
        // replaces the handle.
        Handle(TDocStd_Document) target = held;
        const Output opened = Capture([&] {
            return OvraDocumentFormatController::LoadDocument(target, TCollection_AsciiString(source.c_str()));
        });
        EXPECT_FALSE(opened.result);
        EXPECT_EQ(opened.err.rfind("Error: Failed to load document. ", 0), 0u) << opened.err;
        EXPECT_EQ(opened.out.find("Document loaded successfully"), std::string::npos);
        EXPECT_EQ(target, held);
        // A half-read document is not left open in the application.
        EXPECT_EQ(XCAFApp_Application::GetApplication()->NbDocuments(), openBefore);
    }
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), held);
    EXPECT_EQ(TopLevelShapeCount(held), 1);
}

// Saves one XML file and loads it, then loads it twice more: once into the handle holding it,
// which the reload must accept, and once into an empty handle, which must be refused.
TEST(CoreDocument, AlreadyOpenFileIsClosedAndOpenedOnceMore)
{
    NewDocumentWithBox();
    const std::string path = ovra_test::CaseFolder() + "/twice.xml";
    const TCollection_AsciiString occPath(path.c_str());
    ASSERT_TRUE(Capture([&] {
        return OvraDocumentFormatController::SaveDocument(ShapeDocMgr::GetInstance()->GetDoc(), occPath,
                                                          OvraDocumentFormatController::Xml);
    }).result);

    Handle(TDocStd_Document) first;
    ASSERT_TRUE(Capture([&] { return OvraDocumentFormatController::LoadDocument(first, occPath); }).result);

    // Same handle: its document is closed and the file read again.
    Handle(TDocStd_Document) again = first;
    const Output reopened = Capture([&] { return OvraDocumentFormatController::LoadDocument(again, occPath); });
    EXPECT_TRUE(reopened.result) << reopened.err;
    ASSERT_FALSE(again.IsNull());
    EXPECT_NE(again, first);
    EXPECT_EQ(TopLevelShapeCount(again), 1);

    // An empty handle has nothing to close: the retry meets the open file again and the
    // numeric status is printed once.
    Handle(TDocStd_Document) empty;
    const Output refused = Capture([&] { return OvraDocumentFormatController::LoadDocument(empty, occPath); });
    EXPECT_FALSE(refused.result);
    // Only these two exact single-line texts pass.
    const bool alreadyRetrieved = refused.err == "Error: Failed to load document. Status: 16\n"
        || refused.err == "Error: Failed to load document. Status: 17\n";
    EXPECT_TRUE(alreadyRetrieved) << refused.err;
    EXPECT_TRUE(empty.IsNull());
    // Only `again` is still open here.
    XCAFApp_Application::GetApplication()->Close(again);
}

// A path with CJK and accented characters must appear unchanged in the success message and must
// name a real file on disk.
TEST(CoreDocument, NonAsciiPathReachesTheFileSystemAsUtf8)
{
    NewDocumentWithBox();
    const std::string path = ovra_test::CaseFolder() + "/模型 ü.xml";
    const TCollection_AsciiString occPath(path.c_str());
    const Output saved = Capture([&] {
        return OvraDocumentFormatController::SaveDocument(ShapeDocMgr::GetInstance()->GetDoc(), occPath,
                                                          OvraDocumentFormatController::Xml);
    });
    ASSERT_TRUE(saved.result) << saved.err;
    EXPECT_EQ(saved.out, "Document saved successfully as XML: " + path + "\n");
    // u8path reads the std::string as UTF-8, so the file is found only if the save used the same
    // encoding.
    EXPECT_TRUE(fs::exists(fs::u8path(path)));

    Handle(TDocStd_Document) loaded;
    ASSERT_TRUE(Capture([&] { return OvraDocumentFormatController::LoadDocument(loaded, occPath); }).result);
    EXPECT_EQ(TopLevelShapeCount(loaded), 1);
    XCAFApp_Application::GetApplication()->Close(loaded);
}

} // namespace test_core_document_cpp
