// Stable shape identifiers kept as records in the document.

#include "OvraShapeMapper.h"
#include "OvraTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TNaming_Builder.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XmlXCAFDrivers.hxx>
#include <BinXCAFDrivers.hxx>
#include <PCDM_StorageDriver.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace test_shape_identifier_cpp {

namespace {

// Both the XML and the binary XCAF drivers are registered so that the save-and-reopen test can
// write and read either format. Each test starts with a fresh current document holding one 1 × 2 ×
// 3 box as a top-level shape.
class ShapeIdentifier : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
        // A format has to be defined on the application before WriterFromFormat or Open can use
        // it. The application is a singleton, so every test defines the formats again on the same
        // object.
        XmlXCAFDrivers::DefineFormat(app);
        BinXCAFDrivers::DefineFormat(app);
        app->NewDocument("XmlXCAF", m_doc);
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
        m_box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
        m_label = ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, m_box);
    }

    // The mapper is a singleton. Its answers follow whichever document ShapeDocMgr holds, as the
    // document-switching tests show.
    static OvraShapeMapper& Mapper() { return *OvraShapeMapper::GetInstance(); }

    TDF_Label RecordRoot() const
    {
        // Standard_False looks the label up without creating it. The root therefore stays null
        // until the first record is written.
        return m_doc->Main().FindChild(OvraShapeMapper::IdentifierRootTag, Standard_False);
    }

    int RecordCount() const
    {
        const TDF_Label root = RecordRoot();
        // Each record is one child of the root. A null root means no record has been written yet.
        return root.IsNull() ? 0 : root.NbChildren();
    }

    int TopLevelShapeCount() const
    {
        TDF_LabelSequence labels;
        // Counts the top-level shapes of the shape tool. This lets a test show that writing
        // records adds no shapes.
        XCAFDoc_DocumentTool::ShapeTool(m_doc->Main())->GetShapes(labels);
        return labels.Length();
    }

    Handle(TDocStd_Document) m_doc;
    TopoDS_Shape m_box;
    TDF_Label m_label;
};

TopoDS_Shape Moved(const TopoDS_Shape& shape)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 0, 7));
    // Moved keeps the TShape but gives it a new location, so the result is not IsSame with the
    // input.
    return shape.Moved(TopLoc_Location(move));
}

} // namespace

TEST_F(ShapeIdentifier, RegisteringTwiceGivesOneIdentifierAndOneRecord)
{
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(Mapper().RegisterShape(m_box), id);
    // Reversing changes only the orientation. The TShape and location are unchanged, so the same
    // identifier and record are found.
    EXPECT_EQ(Mapper().RegisterShape(m_box.Reversed()), id);
    EXPECT_EQ(Mapper().FindID(m_box.Reversed()), id);
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_TRUE(Mapper().FindShape(id).IsSame(m_box));
}

// Identity is the TShape with its location: a moved copy is another shape, even when the
// two would share a hash bucket.
TEST_F(ShapeIdentifier, MovedCopyIsAnotherShape)
{
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    const TopoDS_Shape moved = Moved(m_box);
    // Before it is registered, the moved copy has no identifier, even though it shares the box's
    // TShape.
    EXPECT_TRUE(Mapper().FindID(moved).IsEmpty());
    const TCollection_AsciiString movedId = Mapper().RegisterShape(moved);
    EXPECT_NE(movedId, id);
    EXPECT_TRUE(Mapper().FindShape(movedId).IsSame(moved));
    EXPECT_FALSE(Mapper().FindShape(movedId).IsSame(m_box));
    EXPECT_EQ(RecordCount(), 2);
}

TEST_F(ShapeIdentifier, RecordsLieOutsideTheShapesLabel)
{
    const int shapesBefore = TopLevelShapeCount();
    Mapper().RegisterShape(m_box);
    // The sphere is never added to the document, yet it still gets a record. The shape list stays
    // at the single box.
    Mapper().RegisterShape(BRepPrimAPI_MakeSphere(1).Shape());
    EXPECT_EQ(TopLevelShapeCount(), shapesBefore);
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);

    TCollection_AsciiString entry;
    TDF_Tool::Entry(RecordRoot().FindChild(1, Standard_False), entry);
    // Main is 0:1, so the first record under the root has the entry 0:1:<tag>:1.
    EXPECT_EQ(std::string(entry.ToCString()), "0:1:" + std::to_string(OvraShapeMapper::IdentifierRootTag) + ":1");
}

TEST_F(ShapeIdentifier, IdentifiersAreVersionFourUuids)
{
    std::set<std::string> seen;
    // Each box has a different length, so there are 20 distinct shapes and 20 identifiers are
    // expected.
    for (int i = 0; i < 20; ++i) {
        const TopoDS_Shape shape = BRepPrimAPI_MakeBox(1 + i, 1, 1).Shape();
        const std::string id = Mapper().RegisterShape(shape).ToCString();
        ASSERT_EQ(id.size(), 36u) << id;
        EXPECT_EQ(id[14], '4') << id;
        // Character 14 is the version digit, and character 19 must be 8, 9, a or b. Only lowercase
        // hex digits and dashes are allowed.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        for (int dash : {8, 13, 18, 23})
            EXPECT_EQ(id[dash], '-') << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST_F(ShapeIdentifier, UnknownShapesAndIdentifiersGiveEmptyResults)
{
    EXPECT_TRUE(Mapper().FindID(m_box).IsEmpty());
    EXPECT_TRUE(Mapper().FindID(TopoDS_Shape()).IsEmpty());
    // A well-formed identifier that was never issued finds no shape.
    EXPECT_TRUE(Mapper().FindShape("00000000-0000-4000-8000-000000000000").IsNull());
    // A null shape gets no identifier, and no record is written for it; the count below checks
    // this.
    EXPECT_TRUE(Mapper().RegisterShape(TopoDS_Shape()).IsEmpty());
    EXPECT_EQ(RecordCount(), 0);
}

TEST_F(ShapeIdentifier, WithoutDocumentNothingHappens)
{
    // The record is written while the document is current. The later calls run with no document.
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(Mapper().RegisterShape(m_box).IsEmpty());
    EXPECT_TRUE(Mapper().FindID(m_box).IsEmpty());
    EXPECT_TRUE(Mapper().FindShape(id).IsNull());
    Mapper().RebuildMappings();
    // RecordCount reads m_doc directly, so it still sees the one record written before the
    // document was cleared.
    EXPECT_EQ(RecordCount(), 1);
}

TEST_F(ShapeIdentifier, AnotherDocumentHasItsOwnRecords)
{
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    Handle(TDocStd_Document) other;
    XCAFApp_Application::GetApplication()->NewDocument("XmlXCAF", other);
    ShapeDocMgr::GetInstance()->SetDoc(other);
    // The other document has no records, so neither direction of lookup finds anything.
    EXPECT_TRUE(Mapper().FindShape(id).IsNull());
    EXPECT_TRUE(Mapper().FindID(m_box).IsEmpty());

    ShapeDocMgr::GetInstance()->SetDoc(m_doc);
    // Making m_doc current again brings its record back into use.
    EXPECT_TRUE(Mapper().FindShape(id).IsSame(m_box));
}

TEST_F(ShapeIdentifier, RebuildMappingsReadsRecordsAndSkipsIncompleteOnes)
{
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    // Records written by someone else: one complete, one without its identifier text.
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(2).Shape();
    // Tag 50 is well clear of tag 1, which the box's record takes. Passing Standard_True creates
    // the label under the root.
    TDF_Label complete = RecordRoot().FindChild(50, Standard_True);
    // A complete record holds the shape in a TNaming attribute and the identifier in a
    // TDataStd_AsciiString on the same label.
    TNaming_Builder(complete).Generated(sphere);
    TDataStd_AsciiString::Set(complete, "11111111-2222-4333-8444-555555555555");
    const TopoDS_Shape cone = BRepPrimAPI_MakeBox(9, 9, 9).Shape();
    TDF_Label incomplete = RecordRoot().FindChild(51, Standard_True);
    // This label has a shape but no identifier text, so RebuildMappings must skip it.
    TNaming_Builder(incomplete).Generated(cone);

    Mapper().RebuildMappings();
    EXPECT_EQ(Mapper().FindID(sphere), TCollection_AsciiString("11111111-2222-4333-8444-555555555555"));
    EXPECT_TRUE(Mapper().FindShape("11111111-2222-4333-8444-555555555555").IsSame(sphere));
    EXPECT_EQ(Mapper().FindID(m_box), id);
    EXPECT_TRUE(Mapper().FindID(cone).IsEmpty());
}

// The records travel with the document: after reopening, an identifier made before finds
// the document's shape and that shape finds the identifier.
TEST_F(ShapeIdentifier, IdentifiersSurviveSavingAndReopening)
{
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    // SCOPED_TRACE tags any failure with the format that produced it.
    for (const char* format : {"XmlXCAF", "BinXCAF"}) {
        SCOPED_TRACE(format);
        const std::string path = ovra_test::CaseFolder() + "/ids." + format;
        // The storage format is changed before writing so the stored document carries the format
        // that Open will read back.
        m_doc->ChangeStorageFormat(format);
        Handle(PCDM_StorageDriver) writer = app->WriterFromFormat(format);
        ASSERT_FALSE(writer.IsNull());
        writer->Write(m_doc, TCollection_ExtendedString(path.c_str(), Standard_True));
        ASSERT_EQ(writer->GetStoreStatus(), PCDM_SS_OK);

        Handle(TDocStd_Document) reopened;
        ASSERT_EQ(app->Open(TCollection_ExtendedString(path.c_str(), Standard_True), reopened), PCDM_RS_OK);
        // The reopened document becomes current, so the mapper answers from the records it loaded.
        ShapeDocMgr::GetInstance()->SetDoc(reopened);
        const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_TRUE(Mapper().FindShape(id).IsSame(shapes[0]));
        EXPECT_EQ(Mapper().FindID(shapes[0]), id);
        // Registering a shape that already has an identifier returns that identifier instead of
        // writing a new record.
        EXPECT_EQ(Mapper().RegisterShape(shapes[0]), id);

        // m_doc is made current again before the reopened document is closed.
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
        app->Close(reopened);
    }
}

// Undoing the command that made a record takes the identifier with it; the cache must not
// keep answering with it, and registering again writes a new record.
TEST_F(ShapeIdentifier, UndoneRecordIsForgotten)
{
    // Without an undo limit, no command is kept to undo.
    m_doc->SetUndoLimit(10);
    m_doc->NewCommand();
    const TCollection_AsciiString id = Mapper().RegisterShape(m_box);
    m_doc->CommitCommand();
    ASSERT_EQ(RecordCount(), 1);
    // Undo removes the record label that the command wrote. Lookups must then miss, even though
    // the shape was registered before.
    ASSERT_TRUE(m_doc->Undo());

    EXPECT_TRUE(Mapper().FindID(m_box).IsEmpty());
    EXPECT_TRUE(Mapper().FindShape(id).IsNull());
    const TCollection_AsciiString again = Mapper().RegisterShape(m_box);
    ASSERT_FALSE(again.IsEmpty());
    EXPECT_TRUE(Mapper().FindShape(again).IsSame(m_box));
    // After rebuilding from the records, the identifier is the one written after the undo.
    Mapper().RebuildMappings();
    EXPECT_EQ(Mapper().FindID(m_box), again);
}

} // namespace test_shape_identifier_cpp
