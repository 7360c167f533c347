// The routing of action names to families and the key-table lookup of the argument check.
// Kept apart from the handlers so that the check can be built and fuzzed on its own, with
// the family tables of the TirvelAutomation*Arguments.cpp sources.
#include "TirvelAutomationRouting.h"
#include "TirvelAutomationService.h"
#include "TirvelParameterReaders.h"

namespace TirvelAutomationRouting {

// Tests run top to bottom and the first match wins, so exact names come before prefixes, and the
// specific "geometry.*." prefixes come before bare "geometry.". For example,
// "geometry.measure.volume" routes to Measure, while "geometry.box" reaches Geometry.
Route routeOf(const QString& action)
{
    // Exact, case-sensitive and untrimmed: "Document.open" and " context.get" match nothing.
    if (action == QLatin1String("contract.get_version"))
        return Route::ContractVersion;
    if (action == QLatin1String("capability.list"))
        return Route::CapabilityList;
    if (action == QLatin1String("capability.describe"))
        return Route::CapabilityDescribe;
    if (action == QLatin1String("diagnostics.get_last_error_detail"))
        return Route::LastErrorDetail;
    if (action == QLatin1String("legacy_command.list"))
        return Route::LegacyCommandList;
    if (action == QLatin1String("legacy_command.describe"))
        return Route::LegacyCommandDescribe;
    if (action == QLatin1String("context.get"))
        return Route::Context;
    if (action.startsWith(QLatin1String("document.")))
        return Route::Document;
    if (action.startsWith(QLatin1String("view.")))
        return Route::View;
    if (action.startsWith(QLatin1String("geometry.boolean.")))
        return Route::Boolean;
    if (action.startsWith(QLatin1String("geometry.transform.")))
        return Route::Transform;
    if (action.startsWith(QLatin1String("geometry.measure.")))
        return Route::Measure;
    if (action.startsWith(QLatin1String("geometry.analyze.")))
        return Route::Analyze;
    if (action.startsWith(QLatin1String("geometry.feature.")))
        return Route::Feature;
    // Catches geometry names not claimed by the five sub-prefixes above; moving this test higher
    // would swallow them.
    if (action.startsWith(QLatin1String("geometry.")))
        return Route::Geometry;
    if (action.startsWith(QLatin1String("import.")))
        return Route::Import;
    if (action.startsWith(QLatin1String("collision.")))
        return Route::Collision;
    if (action.startsWith(QLatin1String("step_replay.")))
        return Route::StepReplay;
    if (action.startsWith(QLatin1String("script.")))
        return Route::Script;
    if (action.startsWith(QLatin1String("check.")))
        return Route::Check;
    // Two prefixes share one route and so one argument table.
    if (action.startsWith(QLatin1String("assembly_mvp.")) || action.startsWith(QLatin1String("assembly_tree.")))
        return Route::Assembly;
    // Only these two exact names route to Edit; any other "edit." name gives None.
    if (action == QLatin1String("edit.undo") || action == QLatin1String("edit.redo"))
        return Route::Edit;
    if (action.startsWith(QLatin1String("job.")))
        return Route::Job;
    return Route::None;
}


} // namespace TirvelAutomationRouting

using TirvelAutomationRouting::Route;
using TirvelAutomationRouting::routeOf;

// Maps each route to its family's key table, with all seven meta routes sharing one table. A name
// routed to None has no table and gives nullptr.
const TirvelArgumentCheck::Table* TirvelAutomationService::argumentTableFor(const QString& action)
{
    switch (routeOf(action)) {
    case Route::ContractVersion:
    case Route::CapabilityList:
    case Route::CapabilityDescribe:
    case Route::LastErrorDetail:
    case Route::LegacyCommandList:
    case Route::LegacyCommandDescribe:
    case Route::Context:
        return &metaArgumentTable();
    case Route::Document:
        return &documentArgumentTable();
    case Route::View:
        return &viewArgumentTable();
    case Route::Boolean:
        return &booleanArgumentTable();
    case Route::Transform:
        return &transformArgumentTable();
    case Route::Measure:
        return &measureArgumentTable();
    case Route::Analyze:
        return &analyzeArgumentTable();
    case Route::Feature:
        return &featureArgumentTable();
    case Route::Geometry:
        return &geometryArgumentTable();
    case Route::Import:
        return &importArgumentTable();
    case Route::Collision:
        return &collisionArgumentTable();
    case Route::StepReplay:
        return &stepReplayArgumentTable();
    case Route::Script:
        return &scriptArgumentTable();
    case Route::Check:
        return &checkArgumentTable();
    case Route::Assembly:
        return &assemblyArgumentTable();
    case Route::Edit:
        return &editArgumentTable();
    case Route::Job:
        return &jobArgumentTable();
    case Route::None:
        break;
    }
    return nullptr;
}

const TirvelArgumentCheck::ActionArguments* TirvelAutomationService::argumentRow(const QString& action)
{
    const TirvelArgumentCheck::Table* table = argumentTableFor(action);
    // No table means no row. Otherwise the row is whatever findAction gives for the exact name in
    // that table.
    return table ? TirvelArgumentCheck::findAction(*table, action) : nullptr;
}

bool TirvelAutomationService::checkRequestArguments(const QString& action, const QVariantMap& args,
                                                    TirvelArgumentCheck::Problem* problem)
{
    const TirvelArgumentCheck::ActionArguments* row = argumentRow(action);
    // An action without a row passes this check untouched. Only a found row has its keys checked
    // against the arguments, with any problem written through problem.
    return !row || TirvelArgumentCheck::checkArguments(row->keys, args, problem);
}

QString TirvelAutomationService::readActionParameters(const QString& action, const QVariantMap& args)
{
    // Each reading answers only its own family's actions.
    using namespace TirvelParameterReaders;
    // Readers run in list order and the first non-empty refusal is returned. The order decides
    // which message wins only when more than one reader refuses the same action.
    for (Reader reading : {&solids, &curves, &freeForm, &boolean, &collisionSettings, &measure, &feature, &analysis,
                           &assembly, &scriptRuns, &stepReplay, &transform}) {
        const QString refusal = reading(action, args);
        if (!refusal.isEmpty())
            return refusal;
    }
    // Empty means no reader refused, which includes names that no reader recognises.
    return QString();
}
