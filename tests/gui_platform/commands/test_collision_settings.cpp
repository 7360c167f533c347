// The stored collision settings: load and save through the product's settings store, the
// presets, merging maps of variants (names in any spelling, the other keys, the refusals of
// values the engine cannot use) and the map written back.

#include "CollisionSettings.h"
#include "OvraGuiTestApplication.h"
#include "ProjectState.h"

#include <QSettings>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace test_collision_settings_cpp {

namespace {

// Every field of the record, the three unstored ones included.
void ExpectSameConfig(const OvraCollisionConfig& a, const OvraCollisionConfig& b)
{
    EXPECT_EQ(a.spaceIndex, b.spaceIndex);
    EXPECT_EQ(a.bvhBuilder, b.bvhBuilder);
    EXPECT_EQ(a.bvhType, b.bvhType);
    EXPECT_EQ(a.octreeMaxDepth, b.octreeMaxDepth);
    EXPECT_EQ(a.octreeBucket, b.octreeBucket);
    EXPECT_EQ(a.lbvhNeighborWindow, b.lbvhNeighborWindow);
    EXPECT_EQ(a.coarseFilter, b.coarseFilter);
    EXPECT_EQ(a.midPhase, b.midPhase);
    EXPECT_EQ(a.finePhase, b.finePhase);
    EXPECT_DOUBLE_EQ(a.lodCoarseDeflection, b.lodCoarseDeflection);
    EXPECT_DOUBLE_EQ(a.lodMidDeflection, b.lodMidDeflection);
    EXPECT_DOUBLE_EQ(a.lodFineDeflection, b.lodFineDeflection);
    EXPECT_EQ(a.curvatureRefine, b.curvatureRefine);
    EXPECT_DOUBLE_EQ(a.fuzzyScale, b.fuzzyScale);
    EXPECT_DOUBLE_EQ(a.shellInflation, b.shellInflation);
    EXPECT_EQ(a.hardware, b.hardware);
    EXPECT_EQ(a.maxThreads, b.maxThreads);
    EXPECT_EQ(a.memoryHighWaterMB, b.memoryHighWaterMB);
    EXPECT_EQ(a.priority, b.priority);
    // presetLevel, strictMode and timeBudgetSeconds are the three fields the store does not keep.
    // After a save they come back at their defaults, so the save test leaves them out of its
    // expected record.
    EXPECT_EQ(a.presetLevel, b.presetLevel);
    EXPECT_EQ(a.enableCache, b.enableCache);
    EXPECT_EQ(a.enableChunkStreaming, b.enableChunkStreaming);
    EXPECT_EQ(a.enableContainment, b.enableContainment);
    EXPECT_EQ(a.enableOverlapCheck, b.enableOverlapCheck);
    EXPECT_EQ(a.computeOverlapVolume, b.computeOverlapVolume);
    EXPECT_EQ(a.computeOverlapShape, b.computeOverlapShape);
    EXPECT_EQ(a.strictMode, b.strictMode);
    EXPECT_DOUBLE_EQ(a.timeBudgetSeconds, b.timeBudgetSeconds);
    EXPECT_EQ(a.bvhMaxIterations, b.bvhMaxIterations);
    EXPECT_DOUBLE_EQ(a.bvhSeparationFactor, b.bvhSeparationFactor);
}

// A record with every stored field away from its default.
OvraCollisionConfig AllChanged()
{
    // Only the stored fields are changed here. That lets one record serve as the expected result
    // both of a save and load round trip and of merging its own variant map.
    OvraCollisionConfig c;
    c.spaceIndex = SpaceIndexType::RTree;
    c.bvhBuilder = BvhBuilderType::LBVH;
    c.bvhType = BvhVolumeType::KDOP;
    c.octreeMaxDepth = 9;
    c.octreeBucket = 4;
    c.lbvhNeighborWindow = 3;
    c.coarseFilter = CoarseFilterType::BlockVsSmall;
    c.midPhase = MidPhaseType::TriOctree;
    c.finePhase = FinePhaseType::MeshBoolean;
    c.lodCoarseDeflection = 0.01;
    c.lodMidDeflection = 0.02;
    c.lodFineDeflection = 0.03;
    c.curvatureRefine = true;
    c.fuzzyScale = 0.5;
    c.shellInflation = 0.25;
    c.hardware = HardwareMode::GPU;
    c.maxThreads = 7;
    // This value is above the 32-bit range, so a store or map path that narrowed the field to 32
    // bits would lose it.
    c.memoryHighWaterMB = 5000000000ULL;
    c.priority = CollisionPriority::DistanceFirst;
    c.enableCache = false;
    c.enableChunkStreaming = false;
    c.enableContainment = true;
    c.enableOverlapCheck = false;
    c.computeOverlapVolume = false;
    c.computeOverlapShape = true;
    c.bvhMaxIterations = 12;
    c.bvhSeparationFactor = 7.5;
    return c;
}

class CollisionSettings : public ::testing::Test
{
protected:
    // Each test first calls ovra_test::GuiApplication(), before anything here opens the settings
    // store.
    void SetUp() override { ovra_test::GuiApplication(); }
};

TEST_F(CollisionSettings, LoadWithAnEmptyStoreGivesTheDefaults)
{
    // With nothing stored, load must give a default-constructed record in every one of the 30
    // compared fields.
    ExpectSameConfig(CollisionConfigState::load(), OvraCollisionConfig());
}

TEST_F(CollisionSettings, SaveThenLoadGivesBackTheStoredFieldsAndDefaultsForTheRest)
{
    // The three unstored fields are set on the saved record but left at their defaults on the
    // expected one. A match therefore shows that save drops them and load fills in defaults.
    OvraCollisionConfig saved = AllChanged();
    saved.presetLevel = 3;
    saved.strictMode = true;
    saved.timeBudgetSeconds = 12.0;
    CollisionConfigState::save(saved);

    OvraCollisionConfig expected = AllChanged();
    ExpectSameConfig(CollisionConfigState::load(), expected);

    // The store is read directly here, not through load. The "collision" group must hold 27 keys:
    // the 30 compared fields less the 3 unstored ones.
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    settings->beginGroup(QStringLiteral("collision"));
    EXPECT_EQ(settings->childKeys().size(), 27);
    // In the store an enumeration is kept as its number: RTree is written as 3. The variant map
    // from toVariantMap writes names instead.
    EXPECT_EQ(settings->value(QStringLiteral("spaceIndex")).toInt(), 3);
}

// A raw value written into the store under one key of the "collision" group, bypassing save.
struct StoredCase
{
    const char* key;
    QVariant stored;
};

TEST_F(CollisionSettings, LoadKeepsTheDefaultOfAStoredValueOutsideItsRange)
{
    // The cases are enumeration numbers with no member, integers just past each bound
    // (octreeMaxDepth 0 and 25, maxThreads -1 and 1025), a zero deflection, negative, NaN or
    // infinite doubles, and text that is no number.
    const StoredCase cases[] = {
        {"spaceIndex", 9},
        {"midPhase", 5},
        {"priority", -1},
        {"octreeMaxDepth", 0},
        {"octreeMaxDepth", 25},
        {"octreeBucket", 0},
        {"lbvhNeighborWindow", -3},
        {"bvhMaxIterations", 0},
        {"maxThreads", 1025},
        {"maxThreads", -1},
        {"lodMidDeflection", 0.0},
        {"lodFineDeflection", QStringLiteral("nan")},
        {"bvhSeparationFactor", -1.0},
        {"fuzzyScale", -0.1},
        {"shellInflation", QStringLiteral("inf")},
        {"octreeBucket", QStringLiteral("many")},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.key);
        {
            // The QSettings object is destroyed at the closing brace, which writes its changes out
            // before load opens its own store.
            const std::unique_ptr<QSettings> settings = MakeProductSettings();
            // This removes the previous case's keys, so each case sees only its own bad value and
            // the witness below.
            settings->clear();
            settings->setValue(QStringLiteral("collision/") + QString::fromLatin1(c.key), c.stored);
            // octreeMaxDepth gets the valid value 8 (its default is 6) as a witness that load goes
            // on reading other keys after refusing one. When the case is itself about
            // octreeMaxDepth, the bad value is written instead so it is not overwritten by 8.
            settings->setValue(QStringLiteral("collision/octreeMaxDepth"),
                               QString::fromLatin1(c.key) == QLatin1String("octreeMaxDepth") ? c.stored : QVariant(8));
        }
        const OvraCollisionConfig loaded = CollisionConfigState::load();
        // Going through toVariantMap lets one comparison cover fields of every type. The refused
        // key's entry must equal the default record's entry.
        const QVariantMap loadedMap = CollisionConfigState::toVariantMap(loaded);
        const QVariantMap defaults = CollisionConfigState::toVariantMap(OvraCollisionConfig());
        EXPECT_EQ(loadedMap.value(QString::fromLatin1(c.key)), defaults.value(QString::fromLatin1(c.key)));
        // The other fields are still read.
        if (QString::fromLatin1(c.key) != QLatin1String("octreeMaxDepth"))
            EXPECT_EQ(loaded.octreeMaxDepth, 8);
    }
}

// Each value sits on an accepted edge: depth 24 (25 is refused) and 1024 threads (1025 is
// refused). Inflation 0.0 is accepted, although a zero deflection is refused. A bucket of 1 is
// accepted, while 0 is refused.
TEST_F(CollisionSettings, LoadAcceptsTheEdgesOfEachRange)
{
    {
        const std::unique_ptr<QSettings> settings = MakeProductSettings();
        settings->setValue(QStringLiteral("collision/octreeMaxDepth"), 24);
        settings->setValue(QStringLiteral("collision/maxThreads"), 1024);
        settings->setValue(QStringLiteral("collision/shellInflation"), 0.0);
        settings->setValue(QStringLiteral("collision/octreeBucket"), 1);
    }
    const OvraCollisionConfig loaded = CollisionConfigState::load();
    EXPECT_EQ(loaded.octreeMaxDepth, 24);
    EXPECT_EQ(loaded.maxThreads, 1024);
    EXPECT_EQ(loaded.shellInflation, 0.0);
    EXPECT_EQ(loaded.octreeBucket, 1);
}

TEST_F(CollisionSettings, PresetsByNameInAnySpelling)
{
    struct Case
    {
        const char* name;
        OvraCollisionConfig expected;
    };
    // Preset names are matched after trimming, ignoring case and ignoring punctuation, so
    // "visual-ization" selects the visualization preset. The empty name and "default" both give a
    // default record.
    const Case cases[] = {
        {"", OvraCollisionConfig()},
        {"default", OvraCollisionConfig()},
        {" Fast ", OvraCollisionConfig::createFastConfig()},
        {"ACCURATE", OvraCollisionConfig::createAccurateConfig()},
        {"visual-ization", OvraCollisionConfig::createVisualizationConfig()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a fully changed record shows that a preset overwrites every field, the
        // three unstored ones included.
        OvraCollisionConfig config = AllChanged();
        // The text is filled in beforehand to show that a successful preset never writes the error
        // text.
        QString error = QStringLiteral("untouched");
        EXPECT_TRUE(CollisionConfigState::applyPreset(QString::fromLatin1(c.name), config, &error));
        ExpectSameConfig(config, c.expected);
        EXPECT_EQ(error, QStringLiteral("untouched"));
    }
}

TEST_F(CollisionSettings, AnUnknownPresetLeavesTheRecordAlone)
{
    // "Strict" is refused as a preset even though the record has a strictMode field.
    for (const char* name : {"balanced", "Strict"}) {
        OvraCollisionConfig config = AllChanged();
        QString error;
        EXPECT_FALSE(CollisionConfigState::applyPreset(QString::fromLatin1(name), config, &error));
        EXPECT_EQ(error, QStringLiteral("Unknown collision preset: %1").arg(QString::fromLatin1(name)));
        // A refused preset leaves every field as it was.
        ExpectSameConfig(config, AllChanged());
        // No text asked for: the same answer.
        EXPECT_FALSE(CollisionConfigState::applyPreset(QString::fromLatin1(name), config, nullptr));
    }
}

TEST_F(CollisionSettings, MergeTakesNamesNumbersAndTheOtherKeys)
{
    struct Case
    {
        const char* what;
        QVariantMap map;
        // Each case checks a different field, so its expectation is a predicate on the merged
        // record.
        std::function<bool(const OvraCollisionConfig&)> check;
    };
    // Keys are accepted in camelCase and snake_case. Enumerations are accepted by name (any case,
    // punctuation or blanks ignored), by number, or by number written as padded text. "hardware"
    // wins over "hardware_mode", and camelCase wins over snake_case.
    const Case cases[] = {
        {"snake key with a name", {{"space_index", "octree"}},
         [](const OvraCollisionConfig& c) { return c.spaceIndex == SpaceIndexType::Octree; }},
        {"number", {{"spaceIndex", 3}}, [](const OvraCollisionConfig& c) { return c.spaceIndex == SpaceIndexType::RTree; }},
        {"number as text", {{"spaceIndex", " 2 "}},
         [](const OvraCollisionConfig& c) { return c.spaceIndex == SpaceIndexType::Octree; }},
        {"punctuated name", {{"midPhase", "gjk-epa"}},
         [](const OvraCollisionConfig& c) { return c.midPhase == MidPhaseType::GJK_EPA; }},
        {"blanks in a name", {{"mid_phase", "Point Cloud KDTree"}},
         [](const OvraCollisionConfig& c) { return c.midPhase == MidPhaseType::PointCloudKDTree; }},
        {"hardware beats hardware_mode", {{"hardware", "cpu"}, {"hardware_mode", "GPU"}},
         [](const OvraCollisionConfig& c) { return c.hardware == HardwareMode::CPU; }},
        {"hardwareMode", {{"hardwareMode", "gpu"}}, [](const OvraCollisionConfig& c) { return c.hardware == HardwareMode::GPU; }},
        {"priority", {{"priority", "distance_first"}},
         [](const OvraCollisionConfig& c) { return c.priority == CollisionPriority::DistanceFirst; }},
        {"camelCase beats snake_case", {{"octreeMaxDepth", 10}, {"octree_max_depth", 3}},
         [](const OvraCollisionConfig& c) { return c.octreeMaxDepth == 10; }},
        {"snake_case number as text", {{"octree_bucket", "32"}}, [](const OvraCollisionConfig& c) { return c.octreeBucket == 32; }},
        {"double", {{"fuzzy_scale", 0.25}}, [](const OvraCollisionConfig& c) { return c.fuzzyScale == 0.25; }},
        {"zero inflation", {{"shellInflation", 0}}, [](const OvraCollisionConfig& c) { return c.shellInflation == 0.0; }},
        {"bool", {{"enable_cache", false}}, [](const OvraCollisionConfig& c) { return !c.enableCache; }},
        {"64-bit", {{"memoryHighWaterMB", QVariant::fromValue<qulonglong>(6000000000ULL)}},
         [](const OvraCollisionConfig& c) { return c.memoryHighWaterMB == 6000000000ULL; }},
        {"null value leaves the field", {{"spaceIndex", QVariant()}, {"octreeBucket", QVariant()}},
         [](const OvraCollisionConfig& c) { return c.spaceIndex == SpaceIndexType::UniformGrid && c.octreeBucket == 16; }},
        {"preset then field", {{"preset", "fast"}, {"finePhase", "ExactBoolean"}},
         [](const OvraCollisionConfig& c) {
             // The preset is applied first and the named field afterwards. So finePhase takes the
             // map's value, while fields the map leaves out keep the fast preset's values.
             OvraCollisionConfig fast = OvraCollisionConfig::createFastConfig();
             return c.finePhase == FinePhaseType::ExactBoolean && c.computeOverlapVolume == fast.computeOverlapVolume &&
                    c.presetLevel == fast.presetLevel && c.enableContainment == fast.enableContainment;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OvraCollisionConfig config;
        QString error;
        // On a failure the error text is printed with the assertion to show which key was refused.
        EXPECT_TRUE(CollisionConfigState::mergeVariantMap(c.map, config, &error)) << error.toStdString();
        EXPECT_TRUE(c.check(config));
    }
}

TEST_F(CollisionSettings, MergeRefusesValuesOutsideTheirRange)
{
    struct Case
    {
        const char* key;
        QVariant value;
        const char* field;
        const char* shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // "field" is the camelCase name the message uses even when the key was snake_case: "mid_phase"
    // with 5 gives "Invalid midPhase value: 5". "shown" is the value as text, so -4.0 appears as
    // "-4" and infinity as "inf".
    const Case cases[] = {
        {"spaceIndex", 9, "spaceIndex", "9"},
        {"bvhType", "sphere", "bvhType", "sphere"},
        {"mid_phase", 5, "midPhase", "5"},
        {"priority", -1, "priority", "-1"},
        {"octreeMaxDepth", 0, "octreeMaxDepth", "0"},
        {"octree_max_depth", 25, "octreeMaxDepth", "25"},
        {"octreeBucket", 0, "octreeBucket", "0"},
        {"lbvhNeighborWindow", -2, "lbvhNeighborWindow", "-2"},
        {"bvhMaxIterations", 0, "bvhMaxIterations", "0"},
        {"maxThreads", 1025, "maxThreads", "1025"},
        {"max_threads", -1, "maxThreads", "-1"},
        {"lodCoarseDeflection", 0.0, "lodCoarseDeflection", "0"},
        {"lodFineDeflection", nan, "lodFineDeflection", "nan"},
        {"bvhSeparationFactor", -4.0, "bvhSeparationFactor", "-4"},
        {"fuzzyScale", -0.5, "fuzzyScale", "-0.5"},
        {"shell_inflation", std::numeric_limits<double>::infinity(), "shellInflation", "inf"},
        {"octreeBucket", "lots", "octreeBucket", "lots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        OvraCollisionConfig config;
        QString error;
        QVariantMap map{{QString::fromLatin1(c.key), c.value}};
        EXPECT_FALSE(CollisionConfigState::mergeVariantMap(map, config, &error));
        EXPECT_EQ(error, QStringLiteral("Invalid %1 value: %2").arg(QString::fromLatin1(c.field), QString::fromLatin1(c.shown)));
        // A refused single-key merge leaves the record at its defaults.
        ExpectSameConfig(config, OvraCollisionConfig());
    }
}

TEST_F(CollisionSettings, AFailedMergeKeepsTheFieldsMergedBeforeIt)
{
    OvraCollisionConfig config;
    QString error;
    // QVariantMap iterates keys in sorted order (bvhType, coarseFilter, octreeMaxDepth,
    // spaceIndex). Yet spaceIndex is merged and the later keys are not, so the merge walks the
    // fields in its own order rather than the map's.
    const QVariantMap map{{"spaceIndex", "rtree"}, {"bvhType", "sphere"}, {"coarseFilter", "VoxelHash"},
                          {"octreeMaxDepth", 12}};
    EXPECT_FALSE(CollisionConfigState::mergeVariantMap(map, config, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid bvhType value: sphere"));
    EXPECT_EQ(config.spaceIndex, SpaceIndexType::RTree);
    // Later fields are not looked at.
    EXPECT_EQ(config.coarseFilter, CoarseFilterType::AABB);
    // 6 is the default octreeMaxDepth, so the 12 in the map was never applied.
    EXPECT_EQ(config.octreeMaxDepth, 6);
}

TEST_F(CollisionSettings, MergeOfAnUnknownPresetFailsBeforeAnyField)
{
    OvraCollisionConfig config;
    QString error;
    // The preset is checked before any field, so spaceIndex 3 is not applied and the field stays
    // at UniformGrid.
    EXPECT_FALSE(CollisionConfigState::mergeVariantMap({{"preset", "balanced"}, {"spaceIndex", 3}}, config, &error));
    EXPECT_EQ(error, QStringLiteral("Unknown collision preset: balanced"));
    EXPECT_EQ(config.spaceIndex, SpaceIndexType::UniformGrid);
    // An empty map merges successfully and changes nothing.
    EXPECT_TRUE(CollisionConfigState::mergeVariantMap({}, config, &error));
}

TEST_F(CollisionSettings, TheMapNamesEnumerationsAndMergesBackEqual)
{
    OvraCollisionConfig config;
    config.midPhase = MidPhaseType::GJK_EPA;
    // The map holds the 27 stored fields and no unstored one. Enumerations appear as names, and
    // memoryHighWaterMB stays an unsigned 64-bit value.
    QVariantMap map = CollisionConfigState::toVariantMap(config);
    EXPECT_EQ(map.size(), 27);
    EXPECT_EQ(map.value("midPhase").toString(), QStringLiteral("GJK_EPA"));
    EXPECT_EQ(map.value("coarseFilter").toString(), QStringLiteral("AABB"));
    EXPECT_EQ(map.value("spaceIndex").toString(), QStringLiteral("UniformGrid"));
    EXPECT_EQ(map.value("bvhMaxIterations").toInt(), 10000000);
    EXPECT_EQ(map.value("memoryHighWaterMB").metaType().id(), QMetaType::ULongLong);
    EXPECT_FALSE(map.contains("strictMode"));

    // A number without a name in the table (set in code) is written as "Unknown".
    config.midPhase = MidPhaseType::FaceBVH;
    // 9 has no named member, like the out-of-range number refused by load and merge.
    config.spaceIndex = static_cast<SpaceIndexType>(9);
    map = CollisionConfigState::toVariantMap(config);
    EXPECT_EQ(map.value("midPhase").toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(map.value("spaceIndex").toString(), QStringLiteral("Unknown"));

    const OvraCollisionConfig changed = AllChanged();
    OvraCollisionConfig merged;
    QString error;
    // Merging the map of the fully changed record must reproduce it. So every name and value
    // toVariantMap writes is one the merge accepts.
    EXPECT_TRUE(CollisionConfigState::mergeVariantMap(CollisionConfigState::toVariantMap(changed), merged, &error))
        << error.toStdString();
    ExpectSameConfig(merged, changed);
}

} // namespace

TEST_F(CollisionSettings, EveryListedOptionKeyIsReadByTheMerge)
{
    const auto keys = CollisionConfigState::optionKeys();
    EXPECT_EQ(keys.first().first, QStringLiteral("preset"));
    // The 27 fields, plus the snake-case twins and the two spellings of the hardware mode.
    EXPECT_GT(keys.size(), 27);
    for (const auto& key : keys) {
        SCOPED_TRACE(key.first.toStdString());
        if (key.second == CollisionConfigState::OptionKind::Boolean)
            continue; // every text converts to a Boolean
        // A value no field takes: the merge refuses it only if it reads the key.
        OvraCollisionConfig config;
        QString error;
        // "not a value" is refused by every non-Boolean key, preset included (as an unknown
        // preset). A key that is listed but never read would merge successfully and fail this
        // check.
        EXPECT_FALSE(CollisionConfigState::mergeVariantMap({{key.first, QStringLiteral("not a value")}}, config,
                                                           &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace test_collision_settings_cpp
