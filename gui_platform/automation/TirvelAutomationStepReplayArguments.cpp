// The parameter reading of the STEP replay runs (their keys stand in the STEP replay table).
#include "TirvelParameterReaders.h"
#include "TirvelStepReplayParameters.h"

#include "TirvelArgumentCheck.h"

namespace TirvelStepReplay {

namespace {

// For example, an absent relative_tolerance gives the 1e-4 passed in, while a present one is read
// as given.
double toleranceOr(const QVariantMap& args, const QString& key, double absent)
{
    // A present key counts as given, also when it holds no number (then 0).
    return args.contains(key) ? TirvelArgumentCheck::readNumber(args.value(key)) : absent;
}

} // namespace

// Resets out first. Any action other than these three gets an empty refusal and default
// parameters, so it is never refused here.
QString read(const QString& action, const QVariantMap& args, Parameters& out)
{
    out = Parameters();
    const bool batch = action == QLatin1String("step_replay.run_acceptance_batch");
    const bool single = action == QLatin1String("step_replay.run_acceptance");
    const bool exportScript = action == QLatin1String("step_replay.export_script");
    if (!batch && !single && !exportScript)
        return QString();

    // The batch needs a non-empty path list and reads no entity id. The single run and the export
    // need one path, and only they read entity_id.
    if (batch) {
        out.stepFilePaths = TirvelArgumentCheck::readStringList(args.value(QStringLiteral("step_file_paths")));
        if (out.stepFilePaths.isEmpty())
            return QStringLiteral("Missing required argument: step_file_paths");
    } else {
        out.stepFilePath = TirvelArgumentCheck::readString(args.value(QStringLiteral("step_file_path")));
        if (out.stepFilePath.isEmpty())
            return QStringLiteral("Missing required argument: step_file_path");
        out.entityId = TirvelArgumentCheck::readUnsigned64(args.value(QStringLiteral("entity_id")));
    }
    const QString scope = TirvelArgumentCheck::readString(args.value(QStringLiteral("scope")));
    // A blank or absent scope keeps the default from Parameters().
    if (!scope.isEmpty())
        out.scope = scope;
    // Only the export reads output_path; only the two acceptance runs read the tolerances, with
    // defaults 1e-4 and 1e-6.
    if (exportScript) {
        out.outputPath = TirvelArgumentCheck::readString(args.value(QStringLiteral("output_path")));
    } else {
        out.relativeTolerance = toleranceOr(args, QStringLiteral("relative_tolerance"), 1e-4);
        out.absoluteTolerance = toleranceOr(args, QStringLiteral("absolute_tolerance"), 1e-6);
    }
    return QString();
}

} // namespace TirvelStepReplay

// Check-only: the read parameters are dropped and only the refusal is returned.
QString TirvelParameterReaders::stepReplay(const QString& action, const QVariantMap& args)
{
    TirvelStepReplay::Parameters parameters;
    return TirvelStepReplay::read(action, args, parameters);
}
