// The example-model registry: the registry file found under a temporary TIRVEL_ROOT, its
// element rules, the size limit and the built-in list that stands in for an unusable file.

#include "ExampleModelRegistry.h"

#include "OvraTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_example_registry_cpp {

namespace {

// Points TIRVEL_ROOT at a folder for each case, with an empty NewDocs directory inside it.
// loadExampleModelRegistry then sees either no file or the one that writeRegistry wrote.
class ExampleRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These variables are cleared so values from the environment that runs the tests don't
        // carry into a case.
        for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
            ::unsetenv(name);
        m_root = QString::fromStdString(ovra_test::CaseFolder()) + QStringLiteral("/root");
        // NewDocs is created up front so writeRegistry can open its file without making folders,
        // and so the no-file test finds the folder empty.
        QDir().mkpath(m_root + QStringLiteral("/NewDocs"));
        ::setenv("TIRVEL_ROOT", m_root.toUtf8().constData(), 1);
    }

    // Truncate replaces any earlier content, so one test can rewrite the file several times.
    // Comparing the written byte count with the content size checks that the whole content reached
    // the disk, and empty content writes 0 bytes.
    void writeRegistry(const QByteArray& content)
    {
        QFile file(m_root + QStringLiteral("/NewDocs/example_model_registry.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    // Wraps comma-separated element text in {"examples": [...]}. For example, registryOf(kValid)
    // gives a one-element array.
    static QByteArray registryOf(const QByteArray& examples) { return "{\"examples\": [" + examples + "]}"; }

    // Ids are collected in list order, so comparing these lists checks both which entries were
    // kept and their order.
    static QStringList ids(const QList<ExampleModelEntry>& entries)
    {
        QStringList list;
        for (const ExampleModelEntry& entry : entries)
            list.append(entry.id);
        return list;
    }

    // This is the id list the loader falls back on. Comparing against it is how the tests detect
    // that a file was rejected as a whole.
    static QStringList builtInIds() { return ids(builtInExampleModels()); }

    QString m_root;
};

// One element carrying only the four fields that every accepted entry in these tests has: id,
// label, example script name and model script name.
const QByteArray kValid = R"({"id": "gear", "label": "Gear", "example_script_name": "example_gear.py",
                              "model_script_name": "gear_model.py"})";

} // namespace

TEST_F(ExampleRegistryTest, NoFileGivesTheTwelveBuiltInExamples)
{
    const QList<ExampleModelEntry> entries = loadExampleModelRegistry();
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(ids(entries), (QStringList{"f15", "f16", "b2", "tiger_tank", "iowa_battleship", "f1_race_car", "t34_tank",
                                         "tarn_suv", "helicopter", "laptop", "cpu_chip", "space_station"}));
    // Counts the entries that have pilot_standard set. Exactly one is expected, the Tarn SUV
    // checked next.
    int pilots = 0;
    for (const ExampleModelEntry& entry : entries) {
        EXPECT_EQ(entry.builder_entry, "build_and_export");
        EXPECT_TRUE(entry.implemented);
        EXPECT_EQ(entry.quality_gate, defaultQualityGate());
        pilots += entry.pilot_standard ? 1 : 0;
    }
    EXPECT_EQ(pilots, 1);

    // Index 7 is "tarn_suv" in the id list above.
    const ExampleModelEntry& car = entries.at(7);
    EXPECT_EQ(car.label, "Tarn SUV");
    EXPECT_EQ(car.example_script_name, "example_tarn_suv.py");
    EXPECT_EQ(car.model_script_name, "tarn_suv_high_fidelity_model.py");
    EXPECT_EQ(car.step_path, "out/TarnSUV_high_fidelity.step");
    EXPECT_EQ(car.source_pack_path, "source_packs/tarn_suv/exterior_v1.json");
    EXPECT_EQ(car.primary_shape_hint, "tsuvhf_outer_shell");
    EXPECT_EQ(car.menu_tier, "standard_sample");
    EXPECT_EQ(car.maturity, "standard_contract_v1");
    EXPECT_TRUE(car.pilot_standard);
    // The acceptance contract's source reference includes the entry's source pack path.
    EXPECT_TRUE(car.high_fidelity_acceptance.value("source_reference").toString().contains(car.source_pack_path));

    const ExampleModelEntry& f15 = entries.at(0);
    EXPECT_EQ(f15.default_build_mode, "zero_v1");
    EXPECT_EQ(f15.primary_shape_hint, "f15final_outer_shell");
    // f15's contract is checked field by field: reference status, the expected bounding box with
    // its absolute tolerance, part keys, feature counts and the gate checks.
    const QVariantMap contract = f15.high_fidelity_acceptance;
    EXPECT_EQ(contract.value("reference_status").toString(), "script_seeded_pending_source_pack");
    const QVariantMap bbox = contract.value("expected_primary_bbox_m").toMap();
    EXPECT_DOUBLE_EQ(bbox.value("length").toDouble(), 19.43);
    EXPECT_DOUBLE_EQ(bbox.value("tolerance_abs").toDouble(), 0.6);
    EXPECT_EQ(contract.value("required_part_keys").toStringList().size(), 12);
    EXPECT_EQ(contract.value("minimum_feature_counts").toMap().value("fuselage_section").toInt(), 22);
    EXPECT_EQ(contract.value("required_gate_checks").toStringList(),
              (QStringList{"topology", "export", "analysis", "primary_bbox"}));
    // Entry 1 (f16) has one more required gate check than f15, ending with "assembly_parts".
    EXPECT_EQ(entries.at(1).high_fidelity_acceptance.value("required_gate_checks").toStringList().last(),
              "assembly_parts");

    // The preview concepts carry no contract; tiger and iowa have no build mode.
    for (const int index : {3, 4, 6, 9, 10, 11})
        EXPECT_TRUE(entries.at(index).high_fidelity_acceptance.isEmpty()) << index;
    EXPECT_TRUE(entries.at(3).default_build_mode.isEmpty());
    EXPECT_EQ(entries.at(4).model_script_name, "iowa_battleship_concept_model.py");

    // The default gate's draft direction is {0, 0, 1}, a unit vector along z, given with a 2
    // degree angle tolerance.
    const QVariantMap gate = defaultQualityGate();
    EXPECT_EQ(gate.value("draft").toMap().value("dir").toList(), (QVariantList{0.0, 0.0, 1.0}));
    EXPECT_DOUBLE_EQ(gate.value("draft").toMap().value("angle_tol_deg").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(gate.value("thickness").toMap().value("min_thickness").toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(gate.value("min_radius").toMap().value("min_radius").toDouble(), 0.2);
}

TEST_F(ExampleRegistryTest, UnusableFilesGiveTheBuiltInList)
{
    // Each content here makes the whole file unusable. The cases are: empty bytes, invalid JSON, a
    // top-level array, no "examples" key, "examples" as an object, an empty array, an array
    // without objects, a lone element with a blank model script name, and a lone element with a
    // numeric id.
    const QByteArray cases[] = {
        "",
        "not json",
        "[1, 2]",
        "{}",
        "{\"examples\": {}}",
        "{\"examples\": []}",
        "{\"examples\": [1, \"x\", null, []]}",
        registryOf(R"({"id": "a", "label": "A", "example_script_name": "e.py", "model_script_name": " "})"),
        registryOf(R"({"id": 5, "label": "A", "example_script_name": "e.py", "model_script_name": "m.py"})"),
    };
    for (const QByteArray& content : cases) {
        writeRegistry(content);
        EXPECT_EQ(ids(loadExampleModelRegistry()), builtInIds()) << content.constData();
    }
}

TEST_F(ExampleRegistryTest, OnlyValidElementsAreKeptInFileOrder)
{
    writeRegistry(registryOf(kValid + R"(,
        {"id": "bad", "label": "Bad", "example_script_name": "e.py", "model_script_name": ""},
        {"id": "  second  ", "label": " Second ", "example_script_name": " e2.py ", "model_script_name": "m2.py",
         "extra": 1},
        {"id": "gear", "label": "Gear again", "example_script_name": "e3.py", "model_script_name": "m3.py"})"));
    const QList<ExampleModelEntry> entries = loadExampleModelRegistry();
    // "bad" is dropped for its empty model script name. "  second  " is trimmed to "second". The
    // second "gear" is kept, so ids need not be unique. The unknown key "extra" does not reject an
    // element.
    EXPECT_EQ(ids(entries), (QStringList{"gear", "second", "gear"}));
    EXPECT_EQ(entries.at(1).label, "Second");
    EXPECT_EQ(entries.at(1).example_script_name, "e2.py");
    EXPECT_EQ(entries.at(2).label, "Gear again");
}

TEST_F(ExampleRegistryTest, FieldsReadWithTheirTypes)
{
    writeRegistry(registryOf(R"(
        {"id": "a", "label": "A", "example_script_name": "e.py", "model_script_name": "m.py"},
        {"id": "b", "label": "B", "example_script_name": "e.py", "model_script_name": "m.py",
         "implemented": false, "pilot_standard": true, "builder_entry": " build ", "default_build_mode": "v2",
         "step_path": "out/B.step", "source_pack_path": "p.json", "menu_tier": "t", "maturity": "m",
         "primary_shape_hint": "h", "quality_gate": {"k": [1, 2]}, "high_fidelity_acceptance": {"notes": "n"}},
        {"id": "c", "label": "C", "example_script_name": "e.py", "model_script_name": "m.py",
         "implemented": "yes", "pilot_standard": "true", "builder_entry": 7, "quality_gate": [1],
         "high_fidelity_acceptance": "none"})"));
    const QList<ExampleModelEntry> entries = loadExampleModelRegistry();
    ASSERT_EQ(entries.size(), 3);

    const ExampleModelEntry& a = entries.at(0);
    // Entry a sets no optional field and gets the defaults: implemented true, pilot_standard
    // false, and an empty builder_entry and maps.
    EXPECT_TRUE(a.implemented);
    EXPECT_FALSE(a.pilot_standard);
    EXPECT_TRUE(a.builder_entry.isEmpty());
    EXPECT_TRUE(a.quality_gate.isEmpty()) << "a file entry never gets the default gate";
    EXPECT_TRUE(a.high_fidelity_acceptance.isEmpty());

    const ExampleModelEntry& b = entries.at(1);
    EXPECT_FALSE(b.implemented);
    EXPECT_TRUE(b.pilot_standard);
    // The builder entry " build " is trimmed to "build".
    EXPECT_EQ(b.builder_entry, "build");
    EXPECT_EQ(b.default_build_mode, "v2");
    EXPECT_EQ(b.step_path, "out/B.step");
    EXPECT_EQ(b.source_pack_path, "p.json");
    EXPECT_EQ(b.menu_tier, "t");
    EXPECT_EQ(b.maturity, "m");
    EXPECT_EQ(b.primary_shape_hint, "h");
    // JSON numbers come through QVariant as doubles, so [1, 2] compares equal to {1.0, 2.0}.
    EXPECT_EQ(b.quality_gate.value("k").toList(), (QVariantList{1.0, 2.0}));
    EXPECT_EQ(b.high_fidelity_acceptance.value("notes").toString(), "n");

    const ExampleModelEntry& c = entries.at(2);
    EXPECT_FALSE(c.implemented) << "a present, non-Boolean value reads false";
    EXPECT_FALSE(c.pilot_standard);
    // A numeric builder_entry reads as empty. A quality_gate given as an array and an acceptance
    // given as a string both read as empty maps.
    EXPECT_TRUE(c.builder_entry.isEmpty());
    EXPECT_TRUE(c.quality_gate.isEmpty());
    EXPECT_TRUE(c.high_fidelity_acceptance.isEmpty());
}

TEST_F(ExampleRegistryTest, ScriptNamesThatLeaveTheRootsAreSkipped)
{
    writeRegistry(registryOf(kValid + R"(,
        {"id": "abs", "label": "Abs", "example_script_name": "/tmp/example.py", "model_script_name": "m.py"},
        {"id": "up", "label": "Up", "example_script_name": "e.py", "model_script_name": "../../outside.py"},
        {"id": "mid", "label": "Mid", "example_script_name": "examples/../../e.py", "model_script_name": "m.py"},
        {"id": "sub", "label": "Sub", "example_script_name": "e.py", "model_script_name": "models/m.py"})"));
    // An absolute path, a leading "../.." and "examples/../../e.py" are all skipped. A plain
    // subfolder such as "models/m.py" is kept.
    EXPECT_EQ(ids(loadExampleModelRegistry()), (QStringList{"gear", "sub"}));

    // A file of nothing but such entries is unusable as a whole.
    writeRegistry(registryOf(
        R"({"id": "abs", "label": "Abs", "example_script_name": "/bin/sh", "model_script_name": "m.py"})"));
    EXPECT_EQ(ids(loadExampleModelRegistry()), builtInIds());
}

// The limit is inclusive: a file of exactly kExampleRegistryMaxBytes is read, and one byte more
// sends the loader to the built-in list.
TEST_F(ExampleRegistryTest, FilesOverFourMebibytesAreNotRead)
{
    const QByteArray body = registryOf(kValid);
    QByteArray atLimit = body;
    // Spaces are JSON whitespace, so the padded file parses just like the body alone.
    atLimit.append(QByteArray(kExampleRegistryMaxBytes - body.size(), ' '));
    ASSERT_EQ(atLimit.size(), kExampleRegistryMaxBytes);
    writeRegistry(atLimit);
    EXPECT_EQ(ids(loadExampleModelRegistry()), QStringList{"gear"});

    writeRegistry(atLimit + ' ');
    EXPECT_EQ(ids(loadExampleModelRegistry()), builtInIds());
}

TEST_F(ExampleRegistryTest, ARegistryThatIsNoPlainFileIsIgnored)
{
    // A directory at the registry path is treated like no usable file.
    QDir().mkpath(m_root + QStringLiteral("/NewDocs/example_model_registry.json"));
    EXPECT_EQ(ids(loadExampleModelRegistry()), builtInIds());
}

TEST_F(ExampleRegistryTest, ProcessListIsReadOnce)
{
    writeRegistry(registryOf(kValid));
    // exampleModelRegistry hands back a reference to a single process-wide list. Later changes to
    // the file are not seen.
    const QList<ExampleModelEntry>& first = exampleModelRegistry();
    EXPECT_EQ(ids(first), QStringList{"gear"});
    writeRegistry("{}");
    const QList<ExampleModelEntry>& second = exampleModelRegistry();
    // Both calls return the same object, not a fresh load.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(ids(second), QStringList{"gear"});
}

TEST(ExampleRegistryParser, ParsesBytesWithoutTouchingTheDisk)
{
    // Parsing bytes does not fall back to the built-in list: empty input, or an element without
    // the required fields, gives an empty list.
    EXPECT_TRUE(parseExampleModelRegistry(QByteArray()).isEmpty());
    EXPECT_TRUE(parseExampleModelRegistry("{\"examples\": [{}]}").isEmpty());
    EXPECT_EQ(parseExampleModelRegistry("{\"examples\": [" + kValid + "]}").size(), 1);
}

} // namespace test_example_registry_cpp
