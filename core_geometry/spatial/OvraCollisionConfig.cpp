/*
 * Gives each collision enumeration a text form through one table per type, ordered by enumerator
 * value, and fills in the five presets. toString and fromString share a table, so text written by
 * one reads back through the other. Enumerators past a table's end, such as the face-cache mid
 * phases, are written as "Unknown" and cannot be read back.
 */
#include "OvraCollisionTypes.h"

#include <cctype>
#include <cstddef>

namespace {

template <typename Enum, std::size_t N>
const char* TextOf(Enum value, const char* const (&texts)[N])
{
    // The value is taken as its 32-bit integer. MidPhaseType::FaceBVH is 5 and kMidPhaseTexts has
    // 5 entries, so it writes "Unknown", as does any negative value.
    const auto index = static_cast<std::int32_t>(value);
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return "Unknown";
    return texts[index];
}

bool EqualIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    // Compares until either string ends, then needs both to end together: "octree" matches
    // "Octree", but "Oct" and "Octrees" do not. Only ASCII letters fold, via tolower on unsigned
    // char.
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

template <typename Enum, std::size_t N>
bool ValueOf(const std::string& text, const char* const (&texts)[N], Enum& value)
{
    // The first matching entry wins and its position becomes the enum value, so the entries must
    // stay in enumerator order.
    for (std::size_t i = 0; i < N; ++i) {
        if (EqualIgnoringCase(text, texts[i])) {
            value = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

const char* const kSpaceIndexTexts[] = {"None", "UniformGrid", "Octree", "RTree"};
const char* const kBvhBuilderTexts[] = {"SAH", "LBVH"};
const char* const kBvhVolumeTexts[] = {"AABB", "OBB", "KDOP"};
const char* const kCoarseFilterTexts[] = {"AABB", "ThickShell", "VoxelHash", "BlockVsSmall"};
// The face-cache mid phases (5 and 6) have no text form.
const char* const kMidPhaseTexts[] = {"TriBVHDistance", "GJK_EPA", "SurfaceDistance", "PointCloudKDTree",
                                      "TriOctree"};
const char* const kFinePhaseTexts[] = {"MeshBoolean", "ExactBoolean"};
const char* const kHardwareTexts[] = {"Auto", "CPU", "GPU"};
const char* const kPriorityTexts[] = {"OverlapFirst", "DistanceFirst"};

} // namespace

// Fast, balanced and strict set presetLevel, index, phases, containment, overlap output, strict
// mode and budget; every other field keeps the struct default.
OvraCollisionConfig OvraCollisionConfig::createFastConfig()
{
    OvraCollisionConfig c;
    c.presetLevel = 0;
    c.spaceIndex = SpaceIndexType::UniformGrid;
    c.midPhase = MidPhaseType::TriBVHDistance;
    c.finePhase = FinePhaseType::MeshBoolean;
    c.enableContainment = false;
    c.computeOverlapVolume = false;
    c.computeOverlapShape = false;
    c.strictMode = false;
    c.timeBudgetSeconds = 0.0;
    return c;
}

OvraCollisionConfig OvraCollisionConfig::createBalancedConfig()
{
    OvraCollisionConfig c;
    c.presetLevel = 1;
    c.spaceIndex = SpaceIndexType::UniformGrid;
    // Balanced and strict use the FaceBVH mid phase, which has no text form, so their midPhase is
    // written as "Unknown".
    c.midPhase = MidPhaseType::FaceBVH;
    c.finePhase = FinePhaseType::ExactBoolean;
    c.enableContainment = false;
    c.computeOverlapVolume = true;
    c.computeOverlapShape = false;
    c.strictMode = false;
    c.timeBudgetSeconds = 0.0;
    return c;
}

OvraCollisionConfig OvraCollisionConfig::createStrictConfig()
{
    OvraCollisionConfig c;
    c.presetLevel = 2;
    c.spaceIndex = SpaceIndexType::Octree;
    c.midPhase = MidPhaseType::FaceBVH;
    c.finePhase = FinePhaseType::ExactBoolean;
    c.enableContainment = true;
    c.computeOverlapVolume = true;
    c.computeOverlapShape = false;
    c.strictMode = true;
    // Strict is the only preset with a time budget: 240 seconds.
    c.timeBudgetSeconds = 240.0;
    return c;
}

// Accurate takes strictMode false and a budget of 0 (none) from the defaults; of the first four
// presets it alone keeps the common part's shape.
OvraCollisionConfig OvraCollisionConfig::createAccurateConfig()
{
    OvraCollisionConfig c;
    c.presetLevel = 3;
    c.spaceIndex = SpaceIndexType::Octree;
    c.midPhase = MidPhaseType::TriBVHDistance;
    c.finePhase = FinePhaseType::ExactBoolean;
    c.enableContainment = true;
    c.computeOverlapVolume = true;
    c.computeOverlapShape = true;
    return c;
}

OvraCollisionConfig OvraCollisionConfig::createVisualizationConfig()
{
    // Visualization shares level 3 with accurate but keeps the default grid index, the
    // TriBVHDistance mid phase and no containment check.
    OvraCollisionConfig c;
    c.presetLevel = 3;
    c.finePhase = FinePhaseType::ExactBoolean;
    c.computeOverlapVolume = true;
    c.computeOverlapShape = true;
    return c;
}

const char* OvraCollisionConfig::toString(SpaceIndexType value) { return TextOf(value, kSpaceIndexTexts); }
const char* OvraCollisionConfig::toString(BvhBuilderType value) { return TextOf(value, kBvhBuilderTexts); }
const char* OvraCollisionConfig::toString(BvhVolumeType value) { return TextOf(value, kBvhVolumeTexts); }
const char* OvraCollisionConfig::toString(CoarseFilterType value) { return TextOf(value, kCoarseFilterTexts); }
const char* OvraCollisionConfig::toString(MidPhaseType value) { return TextOf(value, kMidPhaseTexts); }
const char* OvraCollisionConfig::toString(FinePhaseType value) { return TextOf(value, kFinePhaseTexts); }
const char* OvraCollisionConfig::toString(HardwareMode value) { return TextOf(value, kHardwareTexts); }
const char* OvraCollisionConfig::toString(CollisionPriority value) { return TextOf(value, kPriorityTexts); }

bool OvraCollisionConfig::fromString(const std::string& text, SpaceIndexType& value)
{
    return ValueOf(text, kSpaceIndexTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, BvhBuilderType& value)
{
    return ValueOf(text, kBvhBuilderTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, BvhVolumeType& value)
{
    return ValueOf(text, kBvhVolumeTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, CoarseFilterType& value)
{
    return ValueOf(text, kCoarseFilterTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, MidPhaseType& value)
{
    return ValueOf(text, kMidPhaseTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, FinePhaseType& value)
{
    return ValueOf(text, kFinePhaseTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, HardwareMode& value)
{
    return ValueOf(text, kHardwareTexts, value);
}
bool OvraCollisionConfig::fromString(const std::string& text, CollisionPriority& value)
{
    return ValueOf(text, kPriorityTexts, value);
}
