#pragma once
// The dispatcher's routing of an action name to its family: exact, case-sensitive and
// untrimmed tests in a fixed order, the first match deciding. Shared by the dispatcher and
// the argument check, which picks the family's key table the same way.

#include <QString>

namespace TirvelAutomationRouting {

// How the dispatcher routes an action: the first matching test decides.
enum class Route
{
    ContractVersion,
    CapabilityList,
    CapabilityDescribe,
    LastErrorDetail,
    LegacyCommandList,
    LegacyCommandDescribe,
    Context,
    Document,
    View,
    Boolean,
    Transform,
    Measure,
    Analyze,
    Feature,
    Geometry,
    Import,
    Collision,
    StepReplay,
    Script,
    Check,
    Assembly,
    Edit,
    Job,
    None,
};

Route routeOf(const QString& action);

} // namespace TirvelAutomationRouting
