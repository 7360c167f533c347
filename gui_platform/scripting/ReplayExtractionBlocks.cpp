// The replay commands that pull one group of faces out of a payload before a feature is rebuilt
// from it: the profiles and guides of a sweep, the sections and rails of a loft, the axis and
// profile of a revolution, the operands and cuts of a Boolean, the support faces and trimmed
// boundaries of a free-form body. Each builds one compound and adds it as a new shape.

#include "ReplayBuildRules.h"

namespace ScriptingDispatch {

namespace {

using namespace ReplayRules;
namespace Codec = Ovra::ReplayCodec;

using Builder = bool (*)(const QVariantList&, TopoDS_Shape&);

// One row per replay extraction: two accepted upper-case command names, the payload keys to
// search, the builder that turns the payload list into one compound, and the prefix and display
// mode for the new shape. messagePrefix joined with missing or failed forms the debug line for
// each kind of failure.
struct Extraction
{
    const char* longName;
    const char* shortName;
    // Tried in order; the first non-empty list is the group.
    std::vector<const char*> keys;
    // Fills its shape argument and reports success; extract still rejects a null compound even
    // when this returns true.
    Builder builder;
    // Used both as the base of the result's name and as the type passed to
    // addReplayShapeToDocument.
    const char* prefix;
    const char* displayMode;
    const char* messagePrefix;
    const char* missing;
    const char* failed;
};

const std::vector<Extraction>& extractions()
{
    // A function-local static, built once on first use, so the row addresses that extractionOf
    // hands out stay valid for the life of the program.
    static const std::vector<Extraction> rows = {
        {"EXTRACTSWEEPPROFILESFROMFACES", "EXTRACTSWEEPPROFILES", {"sections", "capFaces", "faces"},
         Codec::buildFaceCompoundFromPayloads, "ReplaySweepProfiles", "surface", "extractSweepProfilesFromFaces",
         "missing profile faces", "failed to build profile compound"},
        {"EXTRACTSWEEPGUIDESFROMFACES", "EXTRACTSWEEPGUIDES", {"guides", "supportFaces", "faces"},
         Codec::buildWireCompoundFromPayloads, "ReplaySweepGuides", "wireframe", "extractSweepGuidesFromFaces",
         "missing guide faces", "failed to build guide compound"},
        {"EXTRACTLOFTSECTIONSFROMFACES", "EXTRACTLOFTSECTIONS", {"sections", "capFaces", "faces"},
         Codec::buildFaceCompoundFromPayloads, "ReplayLoftSections", "surface", "extractLoftSectionsFromFaces",
         "missing section faces", "failed to build section compound"},
        {"EXTRACTLOFTRAILSFROMFACES", "EXTRACTLOFTRAILS", {"guides", "supportFaces", "faces"},
         Codec::buildWireCompoundFromPayloads, "ReplayLoftRails", "wireframe", "extractLoftRailsFromFaces",
         "missing rail faces", "failed to build rail compound"},
        // The axis alone never falls back to "faces".
        {"EXTRACTREVOLVEAXISFROMFACES", "EXTRACTREVOLVEAXIS", {"axisFaces", "guides", "supportFaces"},
         Codec::buildRevolveAxisFromFacePayloads, "ReplayRevolveAxis", "wireframe", "extractRevolveAxisFromFaces",
         "missing axis faces", "failed to build axis compound"},
        {"EXTRACTREVOLVEPROFILEFROMFACES", "EXTRACTREVOLVEPROFILE", {"profileFaces", "capFaces", "supportFaces", "faces"},
         Codec::buildFaceCompoundFromPayloads, "ReplayRevolveProfile", "surface", "extractRevolveProfileFromFaces",
         "missing profile faces", "failed to build profile compound"},
        {"PARTITIONBOOLEANOPERANDSFROMFACES", "PARTITIONBOOLEANOPERANDS", {"operands", "faces"},
         Codec::buildFaceCompoundFromPayloads, "ReplayBooleanOperands", "surface", "partitionBooleanOperandsFromFaces",
         "missing operand faces", "failed to build operand compound"},
        {"CLASSIFYBOOLEANROLESFROMFACES", "CLASSIFYBOOLEANROLES", {"cuts", "trimmedFaces", "faces"},
         Codec::buildFaceCompoundFromPayloads, "ReplayBooleanCuts", "surface", "classifyBooleanRolesFromFaces",
         "missing cut faces", "failed to build cut compound"},
        {"EXTRACTFREEFORMSURFACESETSFROMFACES", "EXTRACTFREEFORMSURFACESETS", {"surfaceSets", "supportFaces", "faces"},
         Codec::buildFaceCompoundFromPayloads, "ReplayFreeformSurfaceSets", "surface",
         "extractFreeformSurfaceSetsFromFaces", "missing support faces", "failed to build freeform compound"},
        {"EXTRACTTRIMMEDBOUNDARIESFROMFACES", "EXTRACTTRIMMEDBOUNDARIES", {"trimBoundaries", "trimmedFaces", "faces"},
         Codec::buildTrimBoundaryCompoundFromPayloads, "ReplayTrimmedBoundaries", "wireframe",
         "extractTrimmedBoundariesFromFaces", "missing trimmed faces", "failed to build trim compound"},
    };
    return rows;
}

// Linear search over both names of every row. Returns nullptr when upperName matches none, which
// extract reports as failure.
const Extraction* extractionOf(const QString& upperName)
{
    for (const Extraction& row : extractions()) {
        if (upperName == QLatin1String(row.longName) || upperName == QLatin1String(row.shortName))
            return &row;
    }
    return nullptr;
}

bool extract(Call& call)
{
    // All twenty aliases point at this one function, so the row is looked up again from the name
    // that was called.
    const Extraction* row = extractionOf(call.upperName);
    if (!row)
        return false;
    // Example: EXTRACTLOFTRAILS with guides = [] and supportFaces holding two payloads takes
    // supportFaces. A key holding text also counts as empty and is passed over.
    const QVariantList payloads = firstListArgument(call.args, row->keys);
    if (payloads.isEmpty()) {
        qDebug() << qUtf8Printable(QStringLiteral("%1: %2").arg(QLatin1String(row->messagePrefix), QLatin1String(row->missing)));
        return false;
    }
    TopoDS_Shape compound;
    if (!row->builder(payloads, compound) || compound.IsNull()) {
        qDebug() << qUtf8Printable(QStringLiteral("%1: %2").arg(QLatin1String(row->messagePrefix), QLatin1String(row->failed)));
        return false;
    }
    // With no name argument and entityId 7, the loft-rails row gives a shape named
    // ReplayLoftRails_7, which is also stored as the last created shape.
    return registerResult(call, compound, QString::fromLatin1(row->prefix), QString::fromLatin1(row->displayMode));
}

} // namespace

void addReplayExtractionBlocks(Tables& tables)
{
    // Only aliases are filled, not blocks; each row adds both its long and its short name.
    for (const Extraction& row : extractions()) {
        tables.aliases.insert({QString::fromLatin1(row.longName), extract});
        tables.aliases.insert({QString::fromLatin1(row.shortName), extract});
    }
}

} // namespace ScriptingDispatch
