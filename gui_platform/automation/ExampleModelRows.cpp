// The twelve built-in examples and the acceptance contracts six of them carry.

#include "ExampleModelRegistry.h"

#include <QStringList>
#include <QVariantList>

#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

// reference_status of contracts whose dimensions come from the model scripts; these rows have no
// source_pack_path.
const QString kScriptSeeded = QStringLiteral("script_seeded_pending_source_pack");
// reference_status of the two contracts, f16 and tarn_suv, whose rows name a source pack.
const QString kExternalPack = QStringLiteral("external_source_pack_public_dimensions_v1");

// Every contract requires the first four checks; "assembly_parts" is added when the caller asks,
// which all but the f15 contract do.
QVariantList gateChecks(bool withAssemblyParts)
{
    QVariantList checks{QStringLiteral("topology"), QStringLiteral("export"), QStringLiteral("analysis"),
                        QStringLiteral("primary_bbox")};
    if (withAssemblyParts)
        checks.append(QStringLiteral("assembly_parts"));
    return checks;
}

// bbox is read by position as length, width, height and absolute tolerance, so it needs at least
// four values; every caller passes exactly four.
QVariantMap acceptance(const QString& sourceReference, const QString& status,
                       std::initializer_list<double> bbox, const QStringList& parts,
                       std::initializer_list<std::pair<const char*, int>> features, bool withAssemblyParts,
                       const QString& notes)
{
    const auto* box = bbox.begin();
    QVariantMap counts;
    // A repeated feature name would keep its last count, and the map orders counts by key rather
    // than by list order.
    for (const auto& [name, count] : features)
        counts.insert(QLatin1String(name), count);
    // Parts become a QVariantList so the contract holds only variant types.
    QVariantList partKeys;
    for (const QString& part : parts)
        partKeys.append(part);
    return {
        {QStringLiteral("source_reference"), sourceReference},
        {QStringLiteral("reference_status"), status},
        {QStringLiteral("expected_primary_bbox_m"),
         QVariantMap{{QStringLiteral("length"), box[0]},
                     {QStringLiteral("width"), box[1]},
                     {QStringLiteral("height"), box[2]},
                     {QStringLiteral("tolerance_abs"), box[3]}}},
        {QStringLiteral("required_part_keys"), partKeys},
        {QStringLiteral("minimum_feature_counts"), counts},
        {QStringLiteral("required_gate_checks"), gateChecks(withAssemblyParts)},
        {QStringLiteral("notes"), notes},
    };
}

// Twelve part keys and twelve section counts, with the 0.6 tolerance; the only contract without
// the assembly_parts check.
QVariantMap f15Acceptance()
{
    return acceptance(
        QStringLiteral("F15 script sections plus script-seeded fuselage envelope estimate."), kScriptSeeded,
        {19.43, 2.05, 1.5, 0.6},
        {"wing_l", "wing_r", "htail_l", "htail_r", "vtail_l", "vtail_r", "intake_l", "intake_r", "canopy", "spine",
         "pylon_l", "pylon_r"},
        {{"fuselage_section", 22},
         {"wing_left_section", 6},
         {"wing_right_section", 6},
         {"htail_left_section", 3},
         {"htail_right_section", 3},
         {"vtail_left_section", 3},
         {"vtail_right_section", 3},
         {"intake_left_section", 4},
         {"intake_right_section", 4},
         {"canopy_section", 5},
         {"pylon_left_section", 2},
         {"pylon_right_section", 2}},
        false,
        QStringLiteral("Seeded candidate contract. Current bbox check targets the scripted fuselage envelope, not "
                       "stores or the full tail-height package."));
}

// Eleven part keys and eight section counts, with the 0.35 tolerance; referenced as an external
// source pack.
QVariantMap f16Acceptance()
{
    return acceptance(
        QStringLiteral("F16 external source pack at source_packs/f16/exterior_v1.json, seeded from F-16 public "
                       "principal dimensions and source-pack-managed airframe stations."),
        kExternalPack, {15.03, 1.22, 1.78, 0.35},
        {"fuselage_shell", "wing_left", "wing_right", "taileron_left", "taileron_right", "vertical_tail",
         "intake_shell", "canopy_shell", "nozzle_shell", "pylon_left", "pylon_right"},
        {{"fuselage_section", 11},
         {"wing_left_section", 4},
         {"wing_right_section", 4},
         {"taileron_left_section", 3},
         {"taileron_right_section", 3},
         {"vertical_tail_section", 3},
         {"intake_section", 4},
         {"canopy_section", 6}},
        true,
        QStringLiteral("Source-pack-backed candidate. Official public principal dimensions live in the external "
                       "pack, while the current bbox gate tracks the source-pack shell envelope instead of the full "
                       "wingspan and tail-height package."));
}

// Six part keys and ten feature counts, four of them (engine, exhaust, gear, serration) without
// the "_section" suffix; 1.5 is the loosest tolerance of the six contracts.
QVariantMap b2Acceptance()
{
    return acceptance(
        QStringLiteral("B2 script sections plus script-seeded centerbody envelope estimate."), kScriptSeeded,
        {40.6, 11.6, 1.3, 1.5}, {"centerbody", "wing_l", "wing_r", "intake_l", "intake_r", "canopy"},
        {{"centerbody_section", 9},
         {"wing_left_section", 6},
         {"wing_right_section", 6},
         {"intake_left_section", 3},
         {"intake_right_section", 3},
         {"canopy_section", 5},
         {"engine", 4},
         {"exhaust", 4},
         {"gear", 4},
         {"serration", 6}},
        true,
        QStringLiteral("Seeded candidate contract. Current bbox check targets the scripted centerbody envelope that "
                       "seeds the canonical shell, not the full flying-wing span package."));
}

// Twenty-two part keys, covering four tires, four rims and four suspension parts, and ten section
// counts, with the 0.5 tolerance.
QVariantMap f1Acceptance()
{
    return acceptance(
        QStringLiteral("F1 script sections plus script-seeded modern single-seater package envelope."), kScriptSeeded,
        {5.6, 2.0, 1.1, 0.5},
        {"monocoque", "nose", "sidepod_l", "sidepod_r", "front_wing", "rear_wing", "floor", "diffuser",
         "engine_cover", "halo", "tire_fl", "tire_fr", "tire_rl", "tire_rr", "rim_fl", "rim_fr", "rim_rl", "rim_rr",
         "suspension_front_l", "suspension_front_r", "suspension_rear_l", "suspension_rear_r"},
        {{"monocoque_section", 7},
         {"nose_section", 5},
         {"sidepod_left_section", 5},
         {"sidepod_right_section", 5},
         {"engine_cover_section", 5},
         {"floor_section", 4},
         {"diffuser_section", 4},
         {"front_wing_section", 4},
         {"rear_wing_section", 4},
         {"canopy_section", 5}},
        true,
        QStringLiteral("Seeded candidate contract. Current bbox check targets the scripted outer aero shell package, "
                       "not wheel contact patch flattening or setup-specific flap angles."));
}

// Seven part keys and three curve and surface counts instead of section counts; 0.25 is the
// tightest tolerance of the six.
QVariantMap carAcceptance()
{
    return acceptance(
        QStringLiteral("Tarn SUV external source pack at source_packs/tarn_suv/exterior_v1.json, seeded from Tarn "
                       "SUV public principal dimensions and source-pack-managed section stations."),
        kExternalPack, {4.7, 1.9, 1.42, 0.25},
        {"body_shell", "roof_glass", "windshield", "rear_glass", "light_set", "wheel_set", "detail_set"},
        {{"style_curve", 4}, {"seam_curve", 4}, {"wheel_arch_surface", 4}}, true,
        QStringLiteral("First source-pack-backed standard sample. Official public dimensions live in the external "
                       "pack, while section stations remain pack-managed shape controls for the current shell "
                       "envelope."));
}

// Eleven part keys and four section counts, with the 0.75 tolerance.
QVariantMap helicopterAcceptance()
{
    return acceptance(
        QStringLiteral("Helicopter script sections plus script-seeded light utility fuselage envelope."),
        kScriptSeeded, {8.3, 1.65, 1.8, 0.75},
        {"fuselage", "canopy", "tail_boom", "main_rotor", "tail_rotor", "skid_set", "tail_set", "engine_intake_l",
         "engine_intake_r", "door_l", "door_r"},
        {{"fuselage_section", 7}, {"tail_boom_section", 5}, {"canopy_section", 5}, {"engine_hump_section", 3}}, true,
        QStringLiteral("Seeded candidate contract. Current bbox check targets the scripted fuselage-plus-tail shell "
                       "and excludes main rotor span and landing skid stance envelope."));
}

// One built-in example as plain C strings, so the table needs no Qt objects until
// builtInExampleModels converts it; an empty string becomes an empty field, such as no source
// pack.
struct Row
{
    const char* id;
    const char* label;
    const char* exampleScript;
    const char* modelScript;
    const char* buildMode;
    const char* stepPath;
    const char* sourcePack;
    const char* menuTier;
    const char* maturity;
    const char* shapeHint;
    bool pilot;
    // Called once per conversion to build the contract; nullptr leaves high_fidelity_acceptance
    // empty.
    QVariantMap (*acceptance)();
};

// Menu tier and maturity of candidate rows; preview rows use kPreview for both fields.
const char* const kCandidate = "high_fidelity_candidate";
const char* const kCandidateMaturity = "hf_candidate_contract_seeded";
const char* const kPreview = "preview_concept";

// Table order is the order of the built-in list. Six rows carry a contract and six do not. Only
// tarn_suv is a pilot standard with tier "standard_sample". f15 builds in "zero_v1" mode, two
// preview rows have no build mode, and the rest use "high_fidelity_v1".
const Row kRows[] = {
    {"f15", "F15", "example_f15.py", "f15_high_fidelity_model.py", "zero_v1", "out/F15_high_fidelity.step", "",
     kCandidate, kCandidateMaturity, "f15final_outer_shell", false, f15Acceptance},
    {"f16", "F16", "example_f16.py", "f16_high_fidelity_model.py", "high_fidelity_v1", "out/F16_high_fidelity.step",
     "source_packs/f16/exterior_v1.json", kCandidate, kCandidateMaturity, "f16_hf_outer_shell", false,
     f16Acceptance},
    {"b2", "B2", "example_b2.py", "b2_high_fidelity_model.py", "high_fidelity_v1", "out/B2_high_fidelity.step", "",
     kCandidate, kCandidateMaturity, "b2_hf_outer_shell", false, b2Acceptance},
    {"tiger_tank", "Tiger Tank", "example_tiger_tank.py", "tiger_tank_high_fidelity_model.py", "",
     "out/TigerTank_high_fidelity.step", "", kPreview, kPreview, "", false, nullptr},
    {"iowa_battleship", "Iowa Battleship", "example_iowa_battleship.py", "iowa_battleship_concept_model.py", "",
     "out/IowaBattleship_concept.step", "", kPreview, kPreview, "", false, nullptr},
    {"f1_race_car", "F1 Race Car", "example_f1.py", "f1_high_fidelity_model.py", "high_fidelity_v1",
     "out/F1_high_fidelity.step", "", kCandidate, kCandidateMaturity, "f1hf_outer_shell", false, f1Acceptance},
    {"t34_tank", "T34 Tank", "example_t34.py", "t34_high_fidelity_model.py", "high_fidelity_v1",
     "out/T34Tank_high_fidelity.step", "", kPreview, kPreview, "", false, nullptr},
    {"tarn_suv", "Tarn SUV", "example_tarn_suv.py", "tarn_suv_high_fidelity_model.py", "high_fidelity_v1",
     "out/TarnSUV_high_fidelity.step", "source_packs/tarn_suv/exterior_v1.json", "standard_sample",
     "standard_contract_v1", "tsuvhf_outer_shell", true, carAcceptance},
    {"helicopter", "Helicopter", "example_helicopter.py", "helicopter_high_fidelity_model.py", "high_fidelity_v1",
     "out/Helicopter_high_fidelity.step", "", kCandidate, kCandidateMaturity, "helihf_outer_shell", false,
     helicopterAcceptance},
    {"laptop", "Laptop", "example_laptop.py", "laptop_high_fidelity_model.py", "high_fidelity_v1",
     "out/Laptop_high_fidelity.step", "", kPreview, kPreview, "", false, nullptr},
    {"cpu_chip", "CPU Chip", "example_cpu_chip.py", "cpu_chip_high_fidelity_model.py", "high_fidelity_v1",
     "out/CPUChip_high_fidelity.step", "", kPreview, kPreview, "", false, nullptr},
    {"space_station", "Space Station", "example_space_station.py", "space_station_high_fidelity_model.py",
     "high_fidelity_v1", "out/SpaceStation_high_fidelity.step", "", kPreview, kPreview, "", false, nullptr},
};

} // namespace

// Builds fresh entries on every call; nothing here is cached.
QList<ExampleModelEntry> builtInExampleModels()
{
    // Computed once per call and assigned to all twelve entries.
    const QVariantMap gate = defaultQualityGate();
    QList<ExampleModelEntry> entries;
    entries.reserve(static_cast<qsizetype>(std::size(kRows)));
    for (const Row& row : kRows) {
        ExampleModelEntry entry;
        entry.id = QString::fromLatin1(row.id);
        entry.label = QString::fromLatin1(row.label);
        entry.example_script_name = QString::fromLatin1(row.exampleScript);
        entry.model_script_name = QString::fromLatin1(row.modelScript);
        // Every built-in row uses the same builder entry; the table has no column for it.
        entry.builder_entry = QStringLiteral("build_and_export");
        entry.default_build_mode = QString::fromLatin1(row.buildMode);
        entry.step_path = QString::fromLatin1(row.stepPath);
        entry.source_pack_path = QString::fromLatin1(row.sourcePack);
        entry.menu_tier = QString::fromLatin1(row.menuTier);
        entry.maturity = QString::fromLatin1(row.maturity);
        entry.primary_shape_hint = QString::fromLatin1(row.shapeHint);
        entry.pilot_standard = row.pilot;
        // Set explicitly because built-in rows have no "implemented" column, unlike parsed
        // entries.
        entry.implemented = true;
        entry.quality_gate = gate;
        // Rows with a null pointer keep an empty acceptance map, which is how callers can tell
        // preview rows from contract rows.
        if (row.acceptance)
            entry.high_fidelity_acceptance = row.acceptance();
        entries.append(entry);
    }
    return entries;
}
