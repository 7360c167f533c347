// The key rows of the seam healing transforms and their reading. The scripting methods clamp
// the values themselves; the action passes and echoes them as given.
#include "TransformArgumentRows.h"
#include "TransformCurveSurfaceEditReadings.h"

#include <vector>

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

// Builds the key rows of one healing action. The five keys shared by all three actions always come
// first. The seven retry keys follow only when a G1 key name is given, and the caller names the
// two ratio keys. For example, healingKeys(nullptr, nullptr) gives five keys, while
// healingKeys("min_g1_ratio", "min_g2_ratio") gives twelve.
std::vector<KeyRule> healingKeys(const char* g1Key, const char* g2Key)
{
    std::vector<KeyRule> keys{string("name"), stringArray("shapes"), number("tolerance"), boolean("strict_validation"),
                              number("continuity_tolerance")};
    if (!g1Key)
        return keys;
    // The two action-named ratio keys lead the retry keys, in the same order readSeamHealing reads
    // them.
    for (const KeyRule& rule :
         {number(QLatin1String(g1Key)), number(QLatin1String(g2Key)), boolean("retry_on_fail"),
          number("retry_tolerance_scale"), integer("max_retries"), boolean("auto_reparameterize_on_fail"),
          number("reparameterize_scale")})
        keys.push_back(rule);
    return keys;
}

} // namespace

// The plain action accepts no retry keys. The Ex and workflow rows differ only in the names of
// their two ratio keys.
Table TransformArgumentRows::healing()
{
    return {
        {kPrefix + QStringLiteral("heal_surface_seams"), healingKeys(nullptr, nullptr)},
        {kPrefix + QStringLiteral("heal_surface_seams_ex"), healingKeys("min_g1_ratio", "min_g2_ratio")},
        {kPrefix + QStringLiteral("auto_heal_surface_workflow"), healingKeys("target_g1_ratio", "target_g2_ratio")},
    };
}

// Returns false for any action outside the three, with healing reset and refusal left as it was.
// Otherwise it returns true, and refusal is set only when the name or the shapes fall short.
bool TransformReadings::readSeamHealing(const QString& action, const QVariantMap& args, SeamHealing& healing,
                                        QString& refusal)
{
    // Resetting first drops the values of an earlier reading, so every default comes from
    // SeamHealing() or from the workflow branch below.
    healing = SeamHealing();
    if (action == kPrefix + QStringLiteral("heal_surface_seams")) {
        healing.operation = QStringLiteral("HealSurfaceSeams");
    } else if (action == kPrefix + QStringLiteral("heal_surface_seams_ex")) {
        healing.operation = QStringLiteral("HealSurfaceSeamsEx");
        // retrying makes the body take one of the two retrying scripting calls, and makes the
        // reading below take the seven retry keys.
        healing.retrying = true;
    } else if (action == kPrefix + QStringLiteral("auto_heal_surface_workflow")) {
        healing.operation = QStringLiteral("AutoHealSurfaceWorkflow");
        healing.retrying = true;
        // workflow also selects the "target_" ratio keys here and the workflow call in the body.
        healing.workflow = true;
        // The workflow forgives more by default: it validates strictly, retries twice with a
        // tolerance growing four times and re-parameterises the inputs between attempts.
        healing.strictValidation = true;
        healing.g1Ratio = 0.7;
        healing.g2Ratio = 0.2;
        healing.retryOnFail = true;
        healing.retryToleranceScale = 4.0;
        healing.maxRetries = 2;
        healing.autoReparameterizeOnFail = true;
        healing.reparameterizeScale = 1.2;
    } else {
        return false;
    }
    refusal.clear();
    healing.name = readString(args.value(QStringLiteral("name")));
    healing.shapes = readStringList(args.value(QStringLiteral("shapes")));
    // numberOr and booleanOr fall back to the value already held. An absent key therefore keeps
    // the default just set: a workflow call without "strict_validation" stays strict.
    healing.tolerance = numberOr(args, QStringLiteral("tolerance"), healing.tolerance);
    healing.strictValidation = booleanOr(args, QStringLiteral("strict_validation"), healing.strictValidation);
    healing.continuityTolerance = numberOr(args, QStringLiteral("continuity_tolerance"), healing.continuityTolerance);
    if (healing.retrying) {
        const QString g1Key = healing.workflow ? QStringLiteral("target_g1_ratio") : QStringLiteral("min_g1_ratio");
        const QString g2Key = healing.workflow ? QStringLiteral("target_g2_ratio") : QStringLiteral("min_g2_ratio");
        healing.g1Ratio = numberOr(args, g1Key, healing.g1Ratio);
        healing.g2Ratio = numberOr(args, g2Key, healing.g2Ratio);
        healing.retryOnFail = booleanOr(args, QStringLiteral("retry_on_fail"), healing.retryOnFail);
        healing.retryToleranceScale =
            numberOr(args, QStringLiteral("retry_tolerance_scale"), healing.retryToleranceScale);
        // max_retries is replaced only when present, so an absent key keeps the default (2 for the
        // workflow).
        const auto retries = args.constFind(QStringLiteral("max_retries"));
        if (retries != args.constEnd())
            healing.maxRetries = readInteger(retries.value());
        healing.autoReparameterizeOnFail =
            booleanOr(args, QStringLiteral("auto_reparameterize_on_fail"), healing.autoReparameterizeOnFail);
        healing.reparameterizeScale = numberOr(args, QStringLiteral("reparameterize_scale"), healing.reparameterizeScale);
    }
    // Checked after every value is read. For example, a name with shapes ["A"] gives
    // "HealSurfaceSeamsEx requires name and at least two shapes."
    if (healing.name.isEmpty() || healing.shapes.size() < 2)
        refusal = healing.operation + QStringLiteral(" requires name and at least two shapes.");
    return true;
}

// Gives only the refusal text, which is empty for a complete reading or for an action outside the
// three. The body repeats the same reading through readSeamHealing.
QString TransformArgumentRows::healingReading(const QString& action, const QVariantMap& args)
{
    TransformReadings::SeamHealing healing;
    QString refusal;
    TransformReadings::readSeamHealing(action, args, healing, refusal);
    return refusal;
}
