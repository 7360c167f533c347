#pragma once
// The parameters of the STEP replay runs (acceptance of one file or of a batch, script
// export), read from a request that passed the argument check. Pure: no document, no files;
// the handlers and the request fuzz target share the reading.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TirvelStepReplay {

struct Parameters
{
    QString stepFilePath;      // run_acceptance, export_script: trimmed
    QStringList stepFilePaths; // run_acceptance_batch: trimmed, blanks dropped
    QString scope = QStringLiteral("auto"); // trimmed; blank becomes "auto"
    quint64 entityId = 0;      // 0 lets the run choose the solid
    double relativeTolerance = 1e-4;
    double absoluteTolerance = 1e-6;
    QString outputPath; // export_script: trimmed; empty lets the file object choose
};

// The refusal text of a missing path ("Missing required argument: step_file_path" or
// "... step_file_paths"), empty when read. Actions of other families read nothing.
QString read(const QString& action, const QVariantMap& args, Parameters& out);

} // namespace TirvelStepReplay
