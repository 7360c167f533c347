// The key rows and the parameter reading of the pattern transforms.
#include "TransformArgumentRows.h"

#include "TransformCommandParameters.h"

using namespace TirvelArgumentCheck;
using TransformCommandParameters::ArgumentEntry;
using TransformCommandParameters::Reading;
using TransformCommandParameters::ValueKind;

namespace {

using TransformArgumentRows::kPrefix;

// Every pattern command gets all of its parameters, so its own defaults never apply; only the
// fill pattern's spacings and the tangent flag have defaults of their own when absent.
ArgumentEntry numberEntry(const char* key, const char* commandKey, double absent = 0.0)
{
    // Without a third argument the absent value is 0.0. Only the fill pattern's two spacings pass
    // their own, 20.0.
    return {key, commandKey, ValueKind::Number, absent};
}

// Shared by three of the four patterns. When absent it is passed on as 0.
const ArgumentEntry kCount{"count", "count", ValueKind::Integer, 0};

// Ties a short action name (without the prefix) to its command name and to entries. Each entry
// maps an argument key to a command parameter key, with the kind and the value used when absent.
struct PatternAction
{
    const char* name;
    const char* command;
    std::vector<ArgumentEntry> entries;
};

const std::vector<PatternAction>& patternActions()
{
    // The order of the entries is the order of the key rows built by patterns() and of the values
    // readEntries reads.
    static const std::vector<PatternAction> actions = {
        {"array", "Array", {kCount, numberEntry("dx", "dx"), numberEntry("dy", "dy"), numberEntry("dz", "dz")}},
        {"circular_array",
         "CircularArray",
         {kCount, numberEntry("base_x", "baseX"), numberEntry("base_y", "baseY"), numberEntry("base_z", "baseZ"),
          numberEntry("dir_x", "dirX"), numberEntry("dir_y", "dirY"), numberEntry("dir_z", "dirZ"),
          numberEntry("angle_deg", "angleDeg")}},
        {"curve_driven_array",
         "CurveDrivenArray",
         {{"curve", "curve", ValueKind::Text, QString()},
          kCount,
          {"align_to_tangent", "alignToTangent", ValueKind::Flag, true}}},
        {"fill_pattern",
         "FillPattern",
         {{"face", "face", ValueKind::Text, QString()}, numberEntry("spacing_x", "spacingX", 20.0),
          numberEntry("spacing_y", "spacingY", 20.0), {"pattern_type", "patternType", ValueKind::Integer, 0}}},
    };
    return actions;
}

const PatternAction* findPattern(const QString& action)
{
    return TransformCommandParameters::findByShortName(patternActions(), action);
}

} // namespace

// Returns false and leaves out untouched for an action not found by findPattern. Otherwise out is
// replaced whole by readEntries' reading, under the command's name.
bool TransformCommandParameters::readPattern(const QString& action, const QVariantMap& args, Reading& out)
{
    const PatternAction* pattern = findPattern(action);
    if (!pattern)
        return false;
    out = readEntries(QString::fromLatin1(pattern->command), pattern->entries, args);
    return true;
}

// Built from the same table as readPattern, so each pattern's rows and parameter reading list the
// same keys. Each rule comes from ruleOf on its entry.
Table TransformArgumentRows::patterns()
{
    Table rows;
    for (const PatternAction& pattern : patternActions()) {
        ActionArguments row{kPrefix + QLatin1String(pattern.name), {}};
        for (const ArgumentEntry& entry : pattern.entries) {
            KeyRule rule = TransformCommandParameters::ruleOf(entry);
            // A count beyond this builds more shapes than a session can display or undo.
            if (rule.key == QLatin1String("count"))
                rule = rule.between(0, 10000);
            row.keys.push_back(std::move(rule));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns the refusal found by the reading. For an action outside the table, readPattern leaves
// the reading default-constructed.
QString TransformArgumentRows::patternsReading(const QString& action, const QVariantMap& args)
{
    Reading reading;
    TransformCommandParameters::readPattern(action, args, reading);
    return reading.refusal;
}
