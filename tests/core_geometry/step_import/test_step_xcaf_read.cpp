// The XCAF read: unique names, colours, error texts, log lines and the assembly tree.

#include "StepImportTestSupport.h"

#include "OvraStepReader.h"
#include "StepReadSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_CheckIterator.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <XSControl_WorkSession.hxx>
#include <TopoDS_Compound.hxx>
#include <QDir>
#include <TopoDS.hxx>

#include <algorithm>
#include <cstdlib>

namespace test_step_xcaf_read_cpp {

using namespace step_import_test;

namespace {

// Shorthand for the process-wide AssemblyTreeMgr instance. Because it is one shared object, each
// tree check below sees whatever the earlier calls in the same test left in it.
AssemblyTreeMgr& Tree()
{
    return AssemblyTreeMgr::GetInstance();
}

// Two named parts (a red box "Bolt" and a green-by-generic-colour cylinder "Nut"), a second
// "Bolt", a part with a non-ASCII name and a part named "Bolt_3".
std::string WriteParts(const std::string& path)
{
    XcafFixture doc;
    doc.Colour(doc.Add(Box(), "Bolt"), 1, 0, 0);
    // This colour is stored with the generic colour type rather than the default one. The test
    // still expects shapes[1] to come back green, so both kinds of colour must be picked up on
    // reading.
    doc.Colour(doc.Add(Cylinder(), "Nut"), 0, 1, 0, XCAFDoc_ColorGen);
    // A second part with the same name as the first, so the reader has to rename one of them. The
    // test expects it as "Bolt_2" at position 2.
    doc.Add(Box(2), "Bolt");
    // A non-ASCII name, which the test expects back byte for byte in the name list.
    doc.Add(Box(3), "W\xc3\xa4lzlager \xe8\x9e\xba\xe6\xa0\x93");
    doc.Add(Box(4), "Bolt_3");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // helper that returns a value.
    EXPECT_TRUE(doc.Write(path));
    return path;
}

// An assembly "Frame" holding two occurrences of the part "Bolt" (the second with its own
// colour), as the only free shape.
std::string WriteTwoInstanceAssembly(const std::string& path)
{
    XcafFixture doc;
    const TDF_Label bolt = doc.Add(Box(), "Bolt");
    // The part itself is blue and the second occurrence yellow. TwoInstanceAssembly expects both
    // read shapes to be blue.
    doc.Colour(bolt, 0, 0, 1);
    const TDF_Label frame = doc.NewAssembly("Frame");
    // Identity placement, which the test compares against AssemblyTransform::Identity().
    doc.AddComponent(frame, bolt, Translation(0, 0, 0));
    // A shift of 20 along X. The test reads it at matrix[3], so a translation (x, y, z) sits at
    // indices 3, 7 and 11 of the 16-entry matrix, with index 15 equal to 1.
    const TDF_Label second = doc.AddComponent(frame, bolt, Translation(20, 0, 0));
    doc.Colour(second, 1, 1, 0);
    EXPECT_TRUE(doc.Write(path));
    return path;
}

// "Top" holding the sub-assembly "Sub" (with a part "Pin") and a part "Plate".
std::string WriteNestedAssembly(const std::string& path)
{
    XcafFixture doc;
    const TDF_Label pin = doc.Add(Cylinder(), "Pin");
    const TDF_Label plate = doc.Add(Box(), "Plate");
    const TDF_Label sub = doc.NewAssembly("Sub");
    // The y of this shift, 2, is expected at matrix[7] of the Pin node in the tree.
    doc.AddComponent(sub, pin, Translation(1, 2, 3));
    const TDF_Label top = doc.NewAssembly("Top");
    // This 50 along Z is expected at matrix[11] of the Sub node.
    doc.AddComponent(top, sub, Translation(0, 0, 50));
    doc.AddComponent(top, plate, Translation(0, 0, 0));
    EXPECT_TRUE(doc.Write(path));
    return path;
}

} // namespace

TEST(StepXcafRead, NamesAreUniqueAndColoursFound)
{
    const ReadResult read = ReadFile(WriteParts("parts.step"));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_TRUE(read.error.isEmpty());
    // The second "Bolt" takes the counter (1); the last part's "Bolt_3" is taken by the file's
    // own name, so the lengthened key gets "_1" too.
    const std::vector<std::string> names = {"Bolt", "Nut", "Bolt_2", "W\xc3\xa4lzlager \xe8\x9e\xba\xe6\xa0\x93",
                                            "Bolt_3"};
    EXPECT_EQ(NamesOf(read.shapes), names);
    // Five keys for five shapes means no two shapes ended up under the same name.
    EXPECT_EQ(read.byName.size(), 5u);
    // Each map entry must be the same shape (same TShape and location) as the list entry carrying
    // that name.
    for (const StepShapeData& data : read.shapes)
        EXPECT_TRUE(read.byName.at(data.name).IsSame(data.shape)) << data.name;

    ASSERT_EQ(read.shapes.size(), 5u);
    EXPECT_TRUE(read.shapes[0].hasColor);
    EXPECT_DOUBLE_EQ(read.shapes[0].colorR, 1.0);
    EXPECT_DOUBLE_EQ(read.shapes[0].colorG, 0.0);
    EXPECT_TRUE(read.shapes[1].hasColor);
    EXPECT_DOUBLE_EQ(read.shapes[1].colorG, 1.0);
    EXPECT_FALSE(read.shapes[2].hasColor);
    // -1 marks "no colour", the same value a default-constructed StepShapeData holds.
    EXPECT_EQ(read.shapes[2].colorR, -1.0);
    EXPECT_TRUE(read.shapes[2].info.empty());
}

// Traced from the expected list. The fourth part, "Bolt", clashes with the first, and "Bolt_3"
// already belongs to the third, so it ends as "Bolt_3_1". The fifth part, "Bolt_3", clashes and
// becomes "Bolt_3_4".
TEST(StepXcafRead, ALengthenedNameThatIsTakenGetsAnotherSuffix)
{
    XcafFixture doc;
    doc.Add(Box(1), "Bolt");
    doc.Add(Box(2), "X");
    doc.Add(Box(3), "Bolt_3");
    doc.Add(Box(4), "Bolt");
    doc.Add(Box(5), "Bolt_3");
    ASSERT_TRUE(doc.Write("bolts.step"));
    const ReadResult read = ReadFile("bolts.step");
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(NamesOf(read.shapes), (std::vector<std::string>{"Bolt", "X", "Bolt_3", "Bolt_3_1", "Bolt_3_4"}));
    EXPECT_EQ(read.byName.size(), 5u);
}

TEST(StepXcafRead, UnnamedProductsTakeTheFileName)
{
    // Both data files are copied to the same path, so the expected name depends only on the file's
    // content. The old copy is removed first because QFile::copy will not overwrite an existing
    // file.
    for (const char* file : {"nameless_product.step", "blank_product.step"}) {
        QDir().mkpath("in");
        const std::string path = std::string("in/bracket.step");
        QFile::remove(QString::fromStdString(path));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(DataFile(std::string("step/") + file)),
                                QString::fromStdString(path)));
        const ReadResult read = ReadFile(path);
        ASSERT_TRUE(read.ok) << file << read.error.toStdString();
        ASSERT_EQ(read.shapes.size(), 1u) << file;
        // A product without a name takes the file's base name plus "_0". A blank name is kept as
        // it stands.
        EXPECT_EQ(read.shapes[0].name, file == std::string("nameless_product.step") ? "bracket_0" : " ") << file;
    }
}

TEST(StepXcafRead, FailuresEndInTheirErrorTexts)
{
    ASSERT_TRUE(ovra_test::WriteFile("garbage.step", "this is not a STEP file\n"));
    ASSERT_TRUE(ovra_test::WriteFile("empty.step", ""));
    // An empty path, a missing folder, text that is not STEP, a zero-byte file and a directory all
    // fail with one and the same error text.
    for (const std::string& path : {std::string(), std::string("missing/none.step"), std::string("garbage.step"),
                                    std::string("empty.step"), std::string(".")}) {
        const ReadResult read = ReadFile(path);
        EXPECT_FALSE(read.ok) << path;
        EXPECT_EQ(read.error.toStdString(), "XCAF ReadFile failed") << path;
        EXPECT_TRUE(read.shapes.empty());
    }
}

TEST(StepXcafRead, AFreeCompoundGivesOneEntryPerChild)
{
    // A compound with two children, added as one named part. The read is expected to split it into
    // "Group" and "Group_1", both carrying the compound's colour.
    TopoDS_Compound group;
    BRep_Builder builder;
    builder.MakeCompound(group);
    builder.Add(group, Box(1));
    builder.Add(group, Cylinder());
    XcafFixture doc;
    doc.Colour(doc.Add(group, "Group"), 0, 1, 1);
    ASSERT_TRUE(doc.Write("group.step"));
    const ReadResult read = ReadFile("group.step");
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(NamesOf(read.shapes), (std::vector<std::string>{"Group", "Group_1"}));
    for (const StepShapeData& data : read.shapes)
        EXPECT_TRUE(data.hasColor);
    // The one root part does not find a name of its own: its shape was registered by children.
    ASSERT_EQ(AssemblyTreeMgr::GetInstance().GetRoots().size(), 1u);
    EXPECT_TRUE(AssemblyTreeMgr::GetInstance().GetRoots()[0].shapeName.empty());
}

TEST(StepXcafRead, AFileWithoutShapesFailsItsTransfer)
{
    // A written part whose product lost its shape: the file reads, and nothing transfers.
    XcafFixture doc;
    doc.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(), "Wire");
    ASSERT_TRUE(doc.Write("sound.step"));
    std::string text = ovra_test::ReadFile("sound.step");
    // The whole line holding the entity is removed. Its start is one past the previous newline; if
    // the entity were on the first line, rfind would give npos, and npos + 1 wraps to 0. The erase
    // runs through the following newline.
    const std::size_t at = text.find("= SHAPE_DEFINITION_REPRESENTATION(");
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = text.rfind('\n', at) + 1;
    text.erase(start, text.find('\n', at) + 1 - start);
    ASSERT_TRUE(ovra_test::WriteFile("shapeless.step", text));
    const ReadResult read = ReadFile("shapeless.step");
    EXPECT_FALSE(read.ok);
    // This text is distinct from the ReadFile failure text, so a caller can tell a transfer with
    // no result from a file that did not load.
    EXPECT_EQ(read.error.toStdString(), "XCAF Transfer failed");
    EXPECT_TRUE(read.shapes.empty());
}

TEST(StepXcafRead, AReadThatRegistersNothingFails)
{
    // An empty compound reads and transfers, and no shape is registered for it.
    TopoDS_Compound nothing;
    // A compound with no children. It transfers, but nothing in it can be registered.
    BRep_Builder().MakeCompound(nothing);
    XcafFixture doc;
    doc.Add(nothing, "Nothing");
    ASSERT_TRUE(doc.Write("nothing.step"));
    const ReadResult read = ReadFile("nothing.step");
    EXPECT_FALSE(read.ok);
    // The third error text: the file loaded and transferred, but the result list stayed empty.
    EXPECT_EQ(read.error.toStdString(), "XCAF reader returned no shapes");
    EXPECT_TRUE(read.shapes.empty());
    // The tree was still built: one root part without a registered shape.
    ASSERT_EQ(Tree().GetRoots().size(), 1u);
    EXPECT_EQ(Tree().GetRoots()[0].displayName, "Nothing");
    EXPECT_TRUE(Tree().GetRoots()[0].shapeName.empty());
}

TEST(StepXcafRead, ABrokenFileIsReadWithoutSubShapeNames)
{
    // A written wireframe part cut short in the middle of its line's origin: the file loads
    // with failures (a syntax error, unresolved references), and the exchange library's walk
    // for sub-shape names would recurse without end on what is left.
    XcafFixture doc;
    doc.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(), "Wire");
    ASSERT_TRUE(doc.Write("sound.step"));
    const std::string sound = ovra_test::ReadFile("sound.step");
    // The first argument of LINE is its origin point's reference, such as "#12". It is cut out up
    // to the next comma.
    const std::size_t line = sound.find("= LINE('',#");
    ASSERT_NE(line, std::string::npos);
    const std::size_t ref = line + std::string("= LINE('',").size();
    const std::string origin = sound.substr(ref, sound.find(',', ref) - ref);
    // The cut keeps the text through "(0.,0.,0" of that point and resumes at the distance-accuracy
    // entry. This leaves the coordinate list unclosed and drops every entity in between.
    const std::string point = "\n" + origin + " = CARTESIAN_POINT('',(0.,0.,0";
    const std::size_t from = sound.find(point, line);
    const std::size_t to = sound.find("  'distance_accuracy_value'");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    ASSERT_TRUE(ovra_test::WriteFile("cut.step", sound.substr(0, from + point.size()) + sound.substr(to)));

    const ReadResult read = ReadFile("cut.step");
    // The read only has to end, either succeeding or giving an error text.
    EXPECT_TRUE(read.ok || !read.error.isEmpty());
    // The same cut file is read again through OvraStepReader directly, with its result ignored. It
    // runs between the cut read and the sound read checked below.
    OvraStepReader caf;
    caf.SetInputFileName("cut.step");
    caf.ReadSynchronously();
    // A sound file still gets its names afterwards.
    const ReadResult again = ReadFile("sound.step");
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(NamesOf(again.shapes), (std::vector<std::string>{"Wire"}));
}

TEST(StepXcafRead, TheLoadCheckFailsExactlyWhereTheCompleteModelCheckFails)
{
    // A written wireframe part, sound and spoilt in the ways a file breaks: the check that
    // decides on sub-shape names agrees with the session's complete model check on each.
    XcafFixture doc;
    doc.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(), "Wire");
    ASSERT_TRUE(doc.Write("sound.step"));
    const std::string sound = ovra_test::ReadFile("sound.step");
    const std::size_t line = sound.find("= LINE('',");
    ASSERT_NE(line, std::string::npos);
    // For LINE('',#p,#v), origin is the offset of #p. The code below splits out point (#p) and
    // vector (#v) by the comma and the closing bracket.
    const std::size_t origin = line + std::string("= LINE('',").size();
    const std::size_t comma = sound.find(',', origin);
    const std::size_t close = sound.find(')', comma);
    const std::string point = sound.substr(origin, comma - origin);
    const std::string vector = sound.substr(comma + 1, close - comma - 1);
    // Each case works on its own copy of the sound text. std::string::replace returns a reference,
    // which is copied out here.
    const auto replaced = [&](std::size_t at, std::size_t length, const std::string& by) {
        std::string text = sound;
        return text.replace(at, length, by);
    };
    const std::size_t pointLine = sound.find("\n" + point + " = CARTESIAN_POINT('',");
    ASSERT_NE(pointLine, std::string::npos);
    // The offset of the point's empty name, ''. Erasing three characters from there removes "'',"
    // and so leaves the point one parameter short.
    const std::size_t pointName = sound.find("('',", pointLine) + 1;
    const struct
    {
        const char* name;
        std::string text;
        bool clean;
    } cases[] = {
        {"sound", sound, true},
        {"unresolved reference", replaced(origin, point.size(), "#999999"), false},
        {"mistyped reference", replaced(origin, point.size(), vector), false},
        {"missing parameter", replaced(pointName, 3, ""), false},
        {"cut short", sound.substr(0, pointLine + point.size() + 4) + sound.substr(sound.find("ENDSEC;", pointLine)),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ovra_test::WriteFile("case.step", c.text));
        STEPCAFControl_Reader reader;
        // Every case must still load with RetDone, so only the load check tells the broken cases
        // from the sound one.
        ASSERT_EQ(reader.ReadFile("case.step"), IFSelect_RetDone);
        const bool clean = ovra_step_import::LoadedCleanly(reader);
        EXPECT_EQ(clean, c.clean);
        // IsEmpty(Standard_True) counts only fails and ignores warnings. This is the reference
        // result LoadedCleanly has to match.
        EXPECT_EQ(clean, reader.ChangeReader().WS()->ModelCheckList().IsEmpty(Standard_True));
    }
}

TEST(StepXcafRead, ReadsRepeatWithoutAppendingAndLogTheirSteps)
{
    WriteParts("parts.step");
    CStepFileReader reader;
    reader.SetInputFileName("parts.step");
    ASSERT_TRUE(reader.ReadSynchronously());
    // Read twice on one reader. The second list must equal the first rather than hold ten entries.
    const std::vector<std::string> first = NamesOf(reader.GetImportShapeDataList());
    ASSERT_TRUE(reader.ReadSynchronously());
    EXPECT_EQ(NamesOf(reader.GetImportShapeDataList()), first);
    EXPECT_TRUE(reader.ReadSucceeded());

    // The name map comes as a copy.
    auto copy = reader.GetImportShapesMap();
    copy.clear();
    EXPECT_EQ(reader.GetImportShapesMap().size(), 5u);

    // A new file name marks the last read stale.
    reader.SetInputFileName("other.step");
    EXPECT_FALSE(reader.ReadSucceeded());
    // A Latin-1 byte must come back as the UTF-8 form of the same character, and nullptr must
    // clear the error.
    reader.SetLastErrorFromLatin1("caf\xe9");
    EXPECT_EQ(reader.GetLastError(), QString::fromUtf8("caf\xc3\xa9"));
    reader.SetLastErrorFromLatin1(nullptr);
    EXPECT_TRUE(reader.GetLastError().isEmpty());

    const std::string log = ovra_test::ReadFile("ovraApplog.txt");
    const char* lines[] = {"StepReader(XCAF): start ReadFile()", "StepReader(XCAF): finish ReadFile()",
                           "StepReader(XCAF): start Transfer()", "StepReader(XCAF): finish Transfer()",
                           "StepReader(XCAF): imported 5 shapes"};
    // Each search starts at the previous hit, so the five lines must appear in this order. Each
    // one follows a "(ms): " timing prefix, and the last reports the five parts.
    std::size_t at = 0;
    for (const char* line : lines) {
        at = log.find(std::string("(ms): ") + line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

TEST(StepXcafRead, TwoInstanceAssembly)
{
    const ReadResult read = ReadFile(WriteTwoInstanceAssembly("frame.step"));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // Both occurrences are registered, and the second is renamed "Bolt_1".
    EXPECT_EQ(NamesOf(read.shapes), (std::vector<std::string>{"Bolt", "Bolt_1"}));
    // The part's own colour comes before the occurrence's.
    for (const StepShapeData& data : read.shapes) {
        EXPECT_TRUE(data.hasColor);
        EXPECT_DOUBLE_EQ(data.colorB, 1.0);
        EXPECT_DOUBLE_EQ(data.colorR, 0.0);
    }
    ASSERT_EQ(Tree().GetRoots().size(), 1u);
    const AssemblyTreeNode& root = Tree().GetRoots()[0];
    EXPECT_TRUE(root.isAssembly);
    EXPECT_EQ(root.displayName, "Frame");
    // The assembly node carries no definition id. Only parts do.
    EXPECT_TRUE(root.definitionId.empty());
    ASSERT_EQ(root.children.size(), 2u);
    const AssemblyTreeNode& a = root.children[0];
    const AssemblyTreeNode& b = root.children[1];
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.isAssembly);
    EXPECT_EQ(a.displayName, "Bolt");
    EXPECT_EQ(a.shapeName, "Bolt");
    EXPECT_EQ(b.shapeName, "Bolt_1");
    // Both occurrences point to one shared part definition, so exactly one definition exists.
    EXPECT_EQ(a.definitionId, b.definitionId);
    EXPECT_EQ(Tree().GetDefinitions().size(), 1u);
    const AssemblyPartDefinition* definition = Tree().FindDefinition(a.definitionId);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->displayName, "Bolt");
    EXPECT_EQ(definition->shapeName, "Bolt");
    // Placements: the second occurrence sits 20 along X.
    EXPECT_EQ(a.transform.matrix, AssemblyTransform::Identity().matrix);
    EXPECT_DOUBLE_EQ(b.transform.matrix[3], 20.0);
    EXPECT_DOUBLE_EQ(b.transform.matrix[0], 1.0);
    EXPECT_DOUBLE_EQ(b.transform.matrix[15], 1.0);
}

TEST(StepXcafRead, NestedSubAssembly)
{
    const ReadResult read = ReadFile(WriteNestedAssembly("nested.step"));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The sub-assembly is registered whole, beside the plate.
    EXPECT_EQ(NamesOf(read.shapes), (std::vector<std::string>{"Sub", "Plate"}));
    ASSERT_EQ(Tree().GetRoots().size(), 1u);
    const AssemblyTreeNode& top = Tree().GetRoots()[0];
    EXPECT_EQ(top.displayName, "Top");
    ASSERT_EQ(top.children.size(), 2u);
    const AssemblyTreeNode& sub = top.children[0];
    EXPECT_TRUE(sub.isAssembly);
    EXPECT_EQ(sub.displayName, "Sub");
    EXPECT_DOUBLE_EQ(sub.transform.matrix[11], 50.0);
    ASSERT_EQ(sub.children.size(), 1u);
    EXPECT_EQ(sub.children[0].displayName, "Pin");
    // Pin has no shape name because its shape is registered inside Sub. It still has a part
    // definition.
    EXPECT_TRUE(sub.children[0].shapeName.empty());
    EXPECT_FALSE(sub.children[0].definitionId.empty());
    EXPECT_DOUBLE_EQ(sub.children[0].transform.matrix[7], 2.0);
    const AssemblyTreeNode& plate = top.children[1];
    EXPECT_EQ(plate.shapeName, "Plate");
    // Two definitions, matching the two parts, Pin and Plate.
    EXPECT_EQ(Tree().GetDefinitions().size(), 2u);
}

TEST(StepXcafRead, FilesWithoutAssembliesGiveOneRootPerFreeShapeAndFailuresEmptyTheTree)
{
    const ReadResult read = ReadFile(WriteParts("parts.step"));
    ASSERT_TRUE(read.ok);
    // One root per free shape, in the same order as read.shapes. Each part is its own definition,
    // so definitionId equals id.
    ASSERT_EQ(Tree().GetRoots().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const AssemblyTreeNode& node = Tree().GetRoots()[i];
        EXPECT_FALSE(node.isAssembly);
        EXPECT_EQ(node.shapeName, read.shapes[i].name);
        EXPECT_EQ(node.definitionId, node.id);
    }
    // A failed ReadFile leaves the shared tree and its definitions empty.
    EXPECT_FALSE(ReadFile("missing.step").ok);
    EXPECT_TRUE(Tree().Empty());
    EXPECT_TRUE(Tree().GetDefinitions().empty());
}

TEST(StepXcafRead, ThreadedReadWithStartAndWait)
{
    WriteTwoInstanceAssembly("frame.step");
    CStepFileReader reader;
    reader.SetInputFileName("frame.step");
    // start() runs the read on the reader's thread. wait() gives it a deadline of 60000 ms.
    reader.start();
    ASSERT_TRUE(reader.wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(reader.ReadSucceeded()) << reader.GetLastError().toStdString();
    EXPECT_EQ(NamesOf(reader.GetImportShapeDataList()), (std::vector<std::string>{"Bolt", "Bolt_1"}));

    // ReadSynchronously on a started reader waits for its thread, then reads again.
    reader.start();
    EXPECT_TRUE(reader.ReadSynchronously());
    // ReadSynchronously returns only after the earlier thread has finished and the new read is
    // done.
    EXPECT_FALSE(reader.isRunning());
    EXPECT_EQ(reader.GetImportShapeDataList().size(), 2u);
}

TEST(StepXcafRead, ShapeDataMovesEmptyTheSource)
{
    const StepShapeData fresh;
    // -1 in each channel together with hasColor false is the default "no colour" state.
    EXPECT_EQ(fresh.colorR, -1.0);
    EXPECT_EQ(fresh.colorG, -1.0);
    EXPECT_EQ(fresh.colorB, -1.0);
    EXPECT_FALSE(fresh.hasColor);
    StepShapeData source;
    source.shape = Box();
    source.name = "Bolt";
    source.info = "spare";
    source.hasColor = true;
    // After the move, the source's strings are empty and its shape is null.
    StepShapeData moved(std::move(source));
    EXPECT_EQ(moved.name, "Bolt");
    EXPECT_TRUE(source.name.empty());
    EXPECT_TRUE(source.info.empty());
    EXPECT_TRUE(source.shape.IsNull());
    StepShapeData assigned;
    assigned = std::move(moved);
    // Move assignment also nulls the moved-from shape.
    EXPECT_TRUE(moved.shape.IsNull());
    EXPECT_TRUE(assigned.hasColor);
}

// The user interface reads the process-wide tree on its thread: a read (on a worker thread, or
// one whose import never happens) leaves it alone, and only publishing puts the file's in.
TEST(StepXcafRead, AReadKeepsItsTreeUntilItIsPublished)
{
    AssemblyTreeNode kept;
    kept.id = "kept";
    kept.displayName = "Kept";
    Tree().Clear();
    // The shared tree is seeded with a marker root so that any overwrite by a read shows up.
    Tree().SetRoots({kept});
    WriteTwoInstanceAssembly("frame.step");
    CStepFileReader reader;
    reader.SetInputFileName("frame.step");
    reader.start();
    ASSERT_TRUE(reader.wait(QDeadlineTimer(60000)));
    ASSERT_TRUE(reader.ReadSucceeded()) << reader.GetLastError().toStdString();
    // Neither the threaded read nor the synchronous one may touch the shared tree. Definitions
    // stay empty because Clear removed them.
    ASSERT_TRUE(reader.ReadSynchronously());
    ASSERT_EQ(Tree().GetRoots().size(), 1u);
    EXPECT_EQ(Tree().GetRoots()[0].id, "kept");
    EXPECT_TRUE(Tree().GetDefinitions().empty());

    // The reader holds its own tree, with Frame and its two occurrences.
    ASSERT_EQ(reader.GetAssemblyRoots().size(), 1u);
    EXPECT_EQ(reader.GetAssemblyRoots()[0].children.size(), 2u);
    // Publishing copies the reader's roots and definitions into the shared tree, replacing the
    // marker root.
    reader.PublishAssemblyTree();
    ASSERT_EQ(Tree().GetRoots().size(), 1u);
    EXPECT_EQ(Tree().GetRoots()[0].displayName, reader.GetAssemblyRoots()[0].displayName);
    EXPECT_EQ(Tree().GetRoots()[0].children.size(), 2u);
    EXPECT_EQ(Tree().GetDefinitions().size(), reader.GetAssemblyDefinitions().size());

    // A failed read has no tree of its own to give.
    reader.SetInputFileName("missing.step");
    // The failed read empties the reader's own roots, while the shared tree keeps the tree
    // published above.
    EXPECT_FALSE(reader.ReadSynchronously());
    EXPECT_TRUE(reader.GetAssemblyRoots().empty());
    EXPECT_EQ(Tree().GetRoots().size(), 1u);
}

} // namespace test_step_xcaf_read_cpp
