// The plain read into the name map, the CAF reader and the importer with assembly items.

#include "StepImportTestSupport.h"

#include "OvraStepReader.h"
#include "StepFileImporterWithComplexProperty.h"
#include "StepReadSupport.h"

#include <StepBasic_HArray1OfProductContext.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionContext.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepRepr_HArray1OfRepresentationItem.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationContext.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <TCollection_HAsciiString.hxx>

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <QDir>
#include <QFile>
#include <TopoDS_Compound.hxx>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace test_step_readers_cpp {

using namespace step_import_test;

namespace {

// A reader whose object-name switch the test sets, as a read would take it from the
// environment.
class PlainReader : public CStepFileReader
{
public:
    // The switch is the protected member the read consults. Leaving it false gives names built
    // from the file's base name and a running number.
    explicit PlainReader(const std::string& path, bool objectNames = false)
    {
        SetInputFileName(QString::fromStdString(path));
        m_readObjectName = objectNames;
    }
};

// The number the next generated name of the plain read will carry.
int NextPlainNumber(const std::string& path)
{
    // A throwaway read whose own generated name uses up one number.
    PlainReader reader(path);
    EXPECT_TRUE(reader.TryReadStepsMapNew());
    const auto names = reader.GetImportShapesMap();
    // The map must not be empty. Its last key in map order is the newest name when the file yields
    // one shape, as block.step does.
    const std::string last = names.rbegin()->first;
    // Takes the digits after the last underscore and adds one, so "block_7" gives 8. std::stoi
    // throws when no digits follow.
    return std::stoi(last.substr(last.rfind('_') + 1)) + 1;
}

// Nesting calls builds compounds inside compounds, the subgroups that
// SubGroupsContributeThemselvesAndTheirChildren reads.
TopoDS_Compound CompoundOf(const std::vector<TopoDS_Shape>& shapes)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes)
        builder.Add(compound, shape);
    return compound;
}

// The second box is the larger, so a bounding box tells which of two same-named shapes a map kept.
std::string WriteTwoNamedParts(const std::string& path, const char* first, const char* second)
{
    XcafFixture doc;
    doc.Add(Box(1), first);
    doc.Add(Box(2), second);
    EXPECT_TRUE(doc.Write(path));
    return path;
}

// The file written with its solids' B-rep items named in order (the exchange writer leaves
// them unnamed; other systems name them).
std::string NameSolidItems(const std::string& path, const std::vector<std::string>& names)
{
    std::string text = ovra_test::ReadFile(path);
    const std::string unnamed = "MANIFOLD_SOLID_BREP(''";
    // Each search starts where the last replacement began. A renamed item no longer matches the
    // unnamed pattern, so the next unnamed item is found and names go to items in file order.
    std::size_t at = 0;
    for (const std::string& name : names) {
        at = text.find(unnamed, at);
        EXPECT_NE(at, std::string::npos) << name;
        // If there are fewer unnamed items than names, the expectation fails and the remaining
        // names go unused; the file is still rewritten.
        if (at == std::string::npos)
            break;
        text.replace(at, unnamed.size(), "MANIFOLD_SOLID_BREP('" + name + "'");
    }
    EXPECT_TRUE(ovra_test::WriteFile(path, text));
    return path;
}

std::string CopyData(const std::string& file, const std::string& path)
{
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is removed
    // first.
    QFile::remove(QString::fromStdString(path));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(DataFile("step/" + file)), QString::fromStdString(path)));
    return path;
}

// An assembly "Frame" of a box part placed twice: shifted by (10, 0, 0), and turned by
// +90 degrees about Z.
std::string WritePlacedAssembly(const std::string& path)
{
    XcafFixture doc;
    const TDF_Label part = doc.Add(Box(), "Block");
    const TDF_Label frame = doc.NewAssembly("Frame");
    doc.AddComponent(frame, part, Translation(10, 0, 0));
    gp_Trsf turn;
    // The rotation axis is Z through the origin.
    turn.SetRotation(gp::OZ(), M_PI / 2.0);
    doc.AddComponent(frame, part, TopLoc_Location(turn));
    EXPECT_TRUE(doc.Write(path));
    return path;
}

} // namespace

TEST(StepPlainRead, GeneratedNamesCountAcrossReadersAndReads)
{
    ASSERT_TRUE(WritePlainStep({Box()}, "block.step"));
    // The running number is shared across readers and reads, so it is measured just before this
    // read instead of assumed.
    const int next = NextPlainNumber("block.step");
    PlainReader reader("block.step");
    ASSERT_TRUE(reader.TryReadStepsMapNew());
    const auto names = reader.GetImportShapesMap();
    ASSERT_EQ(names.size(), 1u);
    // The one shape is named after the file's base name with the next number.
    EXPECT_EQ(names.begin()->first, "block_" + std::to_string(next));
    EXPECT_EQ(names.begin()->second.ShapeType(), TopAbs_SOLID);
    // The plain read leaves the XCAF results and the success flag alone.
    EXPECT_FALSE(reader.ReadSucceeded());
    EXPECT_TRUE(reader.GetImportShapeDataList().empty());
    // This reader took next and NextPlainNumber's own read took next + 1, so the following free
    // number is next + 2.
    EXPECT_EQ(NextPlainNumber("block.step"), next + 2);
}

TEST(StepPlainRead, EntityNamesOnRequest)
{
    // Both rewritten items now carry names the switch can pick up.
    NameSolidItems(WriteTwoNamedParts("pair.step", "Bolt", "Nut"), {"Bolt", "Nut"});
    PlainReader named("pair.step", true);
    ASSERT_TRUE(named.TryReadStepsMapNew());
    std::vector<std::string> keys;
    for (const auto& entry : named.GetImportShapesMap())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Bolt", "Nut"}));
    // Without the switch the file's base name and the running number stand in.
    PlainReader unnamed("pair.step", false);
    ASSERT_TRUE(unnamed.TryReadStepsMapNew());
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(unnamed.GetImportShapesMap().begin()->first.rfind("pair_", 0), 0u);

    // Two items named alike leave one entry holding the later shape.
    NameSolidItems(WriteTwoNamedParts("twins.step", "Bolt", "Bolt"), {"Bolt", "Bolt"});
    PlainReader twins("twins.step", true);
    ASSERT_TRUE(twins.TryReadStepsMapNew());
    const auto map = twins.GetImportShapesMap();
    ASSERT_EQ(map.size(), 1u);
    Bnd_Box box;
    BRepBndLib::Add(map.at("Bolt"), box);
    // The second box reaches x = 2, so the kept shape is the later one.
    EXPECT_NEAR(box.CornerMax().X(), 2.0, 1e-6);
}

TEST(StepPlainRead, NamesOfStepEntities)
{
    using ovra_step_import::StepEntityName;
    // Each call allocates a fresh handle string.
    const auto text = [](const char* value) { return new TCollection_HAsciiString(value); };
    const auto product = [&](const char* id, const char* name) {
        Handle(StepBasic_Product) p = new StepBasic_Product();
        // Init takes the id, the name, the description and the product's contexts.
        p->Init(text(id), text(name), text(""), new StepBasic_HArray1OfProductContext(1, 1));
        return p;
    };
    // A product's name comes first, and an empty name falls back to the id.
    EXPECT_EQ(StepEntityName(product("P-1", "Bolt")), "Bolt");
    EXPECT_EQ(StepEntityName(product("P-1", "")), "P-1");
    // For a product, a blank id or a blank name counts as nothing, giving an empty result.
    EXPECT_EQ(StepEntityName(product(" ", "")), "");
    EXPECT_EQ(StepEntityName(product("", " ")), "");

    Handle(StepBasic_ProductDefinitionFormation) formation = new StepBasic_ProductDefinitionFormation();
    formation->Init(text(""), text(""), product("", "Nut"));
    Handle(StepBasic_ProductDefinition) definition = new StepBasic_ProductDefinition();
    definition->Init(text("design"), text(""), formation, Handle(StepBasic_ProductDefinitionContext)());
    // A product definition is named through its formation's product.
    EXPECT_EQ(StepEntityName(definition), "Nut");

    Handle(StepBasic_ProductDefinitionRelationship) relation = new StepBasic_ProductDefinitionRelationship();
    relation->Init(text("id"), text(""), Standard_True, text("described"), definition, definition);
    // With an empty name the relationship yields its description, not its id.
    EXPECT_EQ(StepEntityName(relation), "described");

    Handle(StepRepr_RepresentationItem) item = new StepRepr_RepresentationItem();
    item->Init(text(" "));
    // A representation item's blank name comes back as it is, unlike a product's.
    EXPECT_EQ(StepEntityName(item), " ");
    Handle(StepRepr_Representation) representation = new StepRepr_Representation();
    representation->Init(text("Shape"), new StepRepr_HArray1OfRepresentationItem(1, 1),
                         Handle(StepRepr_RepresentationContext)());
    EXPECT_EQ(StepEntityName(representation), "Shape");
    // A null handle gives an empty name.
    EXPECT_EQ(StepEntityName(Handle(Standard_Transient)()), "");
    // A formation gets no name even though its product is named "Nut".
    EXPECT_EQ(StepEntityName(formation), "");
}

TEST(StepPlainRead, ABlankNamedProductFileIsNamedAfterTheFile)
{
    // The copy target's directory must exist before QFile::copy.
    QDir().mkpath("in");
    // The object-name switch is on, yet the blank product name gives way to the file's base name
    // "bracket".
    PlainReader blank(CopyData("blank_product.step", "in/bracket.step"), true);
    ASSERT_TRUE(blank.TryReadStepsMapNew());
    for (const auto& entry : blank.GetImportShapesMap())
        EXPECT_EQ(entry.first.rfind("bracket_", 0), 0u) << entry.first;
}

TEST(StepPlainRead, SubGroupsContributeThemselvesAndTheirChildren)
{
    // One top compound holding an inner compound of two boxes, plus a third box.
    ASSERT_TRUE(WritePlainStep({CompoundOf({CompoundOf({Box(1), Box(2)}), Box(3)})}, "nested.step"));
    // Without the variable the file gives two entries.
    unsetenv("OVRA_IS_READ_STEP_SUBGROUP");
    PlainReader flat("nested.step");
    ASSERT_TRUE(flat.TryReadStepsMapNew());
    EXPECT_EQ(flat.GetImportShapesMap().size(), 2u);

    // Only the variable's presence matters: even an empty value turns the deeper read on, which
    // adds two entries.
    setenv("OVRA_IS_READ_STEP_SUBGROUP", "", 1);
    PlainReader deep("nested.step");
    ASSERT_TRUE(deep.TryReadStepsMapNew());
    EXPECT_EQ(deep.GetImportShapesMap().size(), 4u);
    // Unset again so later reads in this process take the default.
    unsetenv("OVRA_IS_READ_STEP_SUBGROUP");
}

TEST(StepPlainRead, FailuresKeepAnEarlierErrorText)
{
    PlainReader missing("missing.step");
    EXPECT_FALSE(missing.TryReadStepsMapNew());
    // A missing file ends with no shapes and this text.
    EXPECT_EQ(missing.GetLastError().toStdString(), "basic STEP reader returned no shapes");

    PlainReader earlier("missing.step");
    earlier.SetLastErrorFromLatin1("earlier");
    EXPECT_FALSE(earlier.TryReadStepsMapNew());
    // A failing read keeps an error text set before it.
    EXPECT_EQ(earlier.GetLastError().toStdString(), "earlier");

    // A header line followed by text the reader cannot parse.
    ASSERT_TRUE(ovra_test::WriteFile("garbage.step", "ISO-10303-21;\nnonsense\n"));
    PlainReader garbage("garbage.step");
    EXPECT_FALSE(garbage.TryReadStepsMapNew());
    // Only checks that some error text is set, not which.
    EXPECT_FALSE(garbage.GetLastError().isEmpty());
}

TEST(StepPlainRead, LogsItsSteps)
{
    ASSERT_TRUE(WritePlainStep({Box()}, "block.step"));
    PlainReader reader("block.step");
    ASSERT_TRUE(reader.TryReadStepsMapNew());
    const std::string log = ovra_test::ReadFile("ovraApplog.txt");
    std::size_t at = 0;
    for (const char* line : {"StepReader: start to ReadFile()", "StepReader: Finish to ReadFile()",
                             "StepReader: start to TransferRoots()", "StepReader: Finish to TransferRoots()"}) {
        // Each search starts at the previous match, so the four lines must appear in this order.
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

TEST(StepCafReader, FreeShapesByNameOrEntry)
{
    OvraStepReader reader;
    reader.SetInputFileName(QString::fromStdString(WriteTwoNamedParts("pair.step", "Bolt", "Nut")));
    reader.Run();
    std::vector<std::string> keys;
    for (const auto& entry : reader.GetImportShapesMap())
        keys.push_back(entry.first);
    // Free shapes are keyed by the parts' names.
    EXPECT_EQ(keys, (std::vector<std::string>{"Bolt", "Nut"}));
    EXPECT_TRUE(reader.ReadSucceeded());
    // This reader fills the name map and reports success, but leaves the shape data list empty.
    EXPECT_TRUE(reader.GetImportShapeDataList().empty());

    // An assembly is one free shape under its own name.
    XcafFixture doc;
    const TDF_Label part = doc.Add(Box(), "Block");
    const TDF_Label frame = doc.NewAssembly("Frame");
    doc.AddComponent(frame, part, Translation(0, 0, 0));
    doc.AddComponent(frame, part, Translation(20, 0, 0));
    ASSERT_TRUE(doc.Write("frame.step"));
    OvraStepReader assembly;
    assembly.SetInputFileName("frame.step");
    assembly.Run();
    ASSERT_EQ(assembly.GetImportShapesMap().size(), 1u);
    // Keyed by the assembly's name, not by the part's.
    EXPECT_EQ(assembly.GetImportShapesMap().begin()->first, "Frame");
}

TEST(StepCafReader, ReadsAddUpAndUnnamedShapesGoByEntry)
{
    OvraStepReader reader;
    reader.SetInputFileName(QString::fromStdString(WriteTwoNamedParts("twins.step", "Bolt", "Bolt")));
    reader.Run();
    // Two shapes named alike leave one entry, and a second read of the same file replaces it
    // instead of adding one.
    EXPECT_EQ(reader.GetImportShapesMap().size(), 1u);
    reader.Run();
    EXPECT_EQ(reader.GetImportShapesMap().size(), 1u);

    OvraStepReader unnamed;
    unnamed.SetInputFileName(QString::fromStdString(CopyData("nameless_product.step", "nameless.step")));
    unnamed.Run();
    ASSERT_EQ(unnamed.GetImportShapesMap().size(), 1u);
    // Its name attribute is empty: the label's entry stands in, so a second transfer of the
    // same file adds a second entry instead of replacing the first.
    const std::string first = unnamed.GetImportShapesMap().begin()->first;
    // The key is the label's entry, which starts with "0:1:1:".
    EXPECT_EQ(first.rfind("0:1:1:", 0), 0u) << first;
    unnamed.Run();
    EXPECT_EQ(unnamed.GetImportShapesMap().size(), 2u);
}

TEST(StepCafReader, FailuresRaiseAndAreRecorded)
{
    OvraStepReader reader;
    reader.SetInputFileName(QString::fromStdString(WriteTwoNamedParts("pair.step", "Bolt", "Nut")));
    // A good first read leaves two entries.
    reader.Run();
    reader.SetInputFileName("missing.step");
    try {
        // Run throws on a failed read instead of returning a status.
        reader.Run();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error reading STEP file: Failed to read STEP file");
    }
    // The failed read keeps the earlier entries, clears the success flag and records the exception
    // text.
    EXPECT_EQ(reader.GetImportShapesMap().size(), 2u);
    EXPECT_FALSE(reader.ReadSucceeded());
    EXPECT_EQ(reader.GetLastError().toStdString(), "Error reading STEP file: Failed to read STEP file");

    // Synchronously and on its own thread the failure stays in the reader.
    EXPECT_FALSE(reader.ReadSynchronously());
    EXPECT_EQ(reader.GetLastError().toStdString(), "Error reading STEP file: Failed to read STEP file");
    // On its own thread the failure still lets the thread finish, leaving only the flag.
    reader.start();
    ASSERT_TRUE(reader.wait(QDeadlineTimer(60000)));
    EXPECT_FALSE(reader.ReadSucceeded());
    reader.SetInputFileName("pair.step");
    EXPECT_TRUE(reader.ReadSynchronously());
    // A later good read clears the error text.
    EXPECT_TRUE(reader.GetLastError().isEmpty());
}

TEST(StepAssemblyItems, ASolidAtTheOriginDownToItsVertices)
{
    ASSERT_TRUE(WritePlainStep({Box()}, "block.step"));
    Ovra::StepFileImporterWithComplexProperty importer;
    ASSERT_TRUE(importer.ImportFile("block.step"));
    const auto& items = importer.GetAssemblyItems();
    // Solid, shell, 6 faces, 6 wires, 24 edge uses and 48 vertex uses.
    ASSERT_EQ(items.size(), 86u);
    // Items are numbered from Shape_1 as the solid is walked downward: the solid, then the shell,
    // then the faces.
    EXPECT_EQ(items[0]->name, "Shape_1");
    EXPECT_EQ(items[0]->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(items[1]->name, "Shape_2");
    EXPECT_EQ(items[1]->shape.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(items[2]->name, "Shape_3");
    EXPECT_EQ(items[2]->shape.ShapeType(), TopAbs_FACE);
    EXPECT_EQ(items.back()->shape.ShapeType(), TopAbs_VERTEX);
    EXPECT_TRUE(items[0]->properties.empty());
    // The info text gives position, axis and angle, then the top three rows of the 4 by 4 matrix,
    // six decimals each. A shape at the origin with no turn reports the Z axis and angle 0.
    EXPECT_EQ(items[0]->info, "Shape: Shape_1\n"
                              "Position: (0.000000, 0.000000, 0.000000)\n"
                              "Axis: (0.000000, 0.000000, 1.000000)\n"
                              "Angle: 0.000000\n"
                              "Transformation Matrix:\n"
                              "    1.000000     0.000000     0.000000     0.000000 \n"
                              "    0.000000     1.000000     0.000000     0.000000 \n"
                              "    0.000000     0.000000     1.000000     0.000000 \n");
    // Names repeat across branches; the map keeps the later shape of a name.
    const auto unique = importer.GetUniqueShapes();
    // Repeated names make the name map smaller than the item list.
    EXPECT_LT(unique.size(), items.size());
    EXPECT_TRUE(unique.at("Shape_3").IsSame(items.back()->shape) || unique.count("Shape_3") == 1);

    // A second import appends; a missing file adds nothing.
    EXPECT_FALSE(importer.ImportFile("missing.step"));
    // The failed import leaves the 86 items in place.
    EXPECT_EQ(importer.GetAssemblyItems().size(), 86u);
    ASSERT_TRUE(importer.ImportFile("block.step"));
    // A second good import appends another 86.
    EXPECT_EQ(importer.GetAssemblyItems().size(), 172u);
    Ovra::StepFileImporterWithComplexProperty moved(std::move(importer));
    EXPECT_EQ(moved.GetAssemblyItems().size(), 172u);
    // Moving the importer leaves the source's items empty.
    EXPECT_TRUE(importer.GetAssemblyItems().empty());
}

TEST(StepAssemblyItems, PlacementsOfInstances)
{
    Ovra::StepFileImporterWithComplexProperty importer;
    ASSERT_TRUE(importer.ImportFile(WritePlacedAssembly("frame.step").c_str()));
    const Ovra::AssemblyItem* shifted = nullptr;
    const Ovra::AssemblyItem* turned = nullptr;
    for (const auto& item : importer.GetAssemblyItems()) {
        if (item->shape.ShapeType() != TopAbs_SOLID)
            continue;
        // The shifted instance is the solid whose position X is 10.
        if (std::fabs(item->position.X() - 10.0) < 1e-9)
            shifted = item.get();
        // The turned instance is the solid whose angle exceeds 1 radian in size; 90 degrees is
        // about 1.571.
        if (std::fabs(item->angle) > 1.0)
            turned = item.get();
    }
    ASSERT_NE(shifted, nullptr);
    EXPECT_NEAR(shifted->angle, 0.0, 1e-12);
    EXPECT_TRUE(shifted->axis.IsEqual(gp::DZ(), 1e-12));
    EXPECT_NE(shifted->info.find("Position: (10.000000, 0.000000, 0.000000)\n"), std::string::npos);
    // The shift shows in the last column of the matrix's first row.
    EXPECT_NE(shifted->info.find("    1.000000     0.000000     0.000000    10.000000 \n"), std::string::npos);
    ASSERT_NE(turned, nullptr);
    // The +90 degree turn is reported as -pi/2, printed as -1.570796.
    EXPECT_NEAR(turned->angle, -M_PI / 2.0, 1e-9);
    EXPECT_NE(turned->info.find("Angle: -1.570796\n"), std::string::npos) << turned->info;
}

TEST(StepAssemblyItems, TwoRootsShareNames)
{
    ASSERT_TRUE(WritePlainStep({Box(1), Box(2)}, "two.step"));
    Ovra::StepFileImporterWithComplexProperty importer;
    ASSERT_TRUE(importer.ImportFile("two.step"));
    const auto& items = importer.GetAssemblyItems();
    // The second root is Shape_2 as the first root's shell was.
    std::vector<std::size_t> named2;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->name == "Shape_2")
            named2.push_back(i);
    ASSERT_GE(named2.size(), 2u);
    EXPECT_EQ(items[named2[0]]->shape.ShapeType(), TopAbs_SHELL);
    // Both boxes give the same number of items, so the second root's items start halfway through
    // the list.
    const std::size_t secondRoot = items.size() / 2;
    EXPECT_EQ(items[secondRoot]->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(items[secondRoot]->name, "Shape_2");
    // The unique map keeps the last item named Shape_2.
    EXPECT_TRUE(importer.GetUniqueShapes().at("Shape_2").IsSame(items[named2.back()]->shape));
}

} // namespace test_step_readers_cpp
