// The STEP replay tooling names of the dispatcher: the replay script of a STEP file, the
// equivalence of two shapes and the acceptance run over one file or a batch. Each one hands
// its arguments to one method and keeps the record it returns; none touches the history, the
// recorder or the last error detail.

#include "ScriptingDispatch.h"

#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "PythonFileManager.h"

namespace ScriptingDispatch {

namespace {

// Defaults used when relativeTolerance or absoluteTolerance is absent; they match the 1e-4 and
// 1e-6 quoted by the help texts.
constexpr double kDefaultRelativeTolerance = 0.0001;
constexpr double kDefaultAbsoluteTolerance = 1e-6;

// The trimmed text of the key, else that of the fallback key when the first came out empty.
QString textOrFallback(const QVariantMap& args, const char* key, const char* fallbackKey)
{
    // A value of only spaces counts as empty; when both keys are empty or absent, an empty string
    // comes back.
    const QString value = text(args, QString::fromLatin1(key)).trimmed();
    if (!value.isEmpty())
        return value;
    return text(args, QString::fromLatin1(fallbackKey)).trimmed();
}

qulonglong entityId(const QVariantMap& args)
{
    const auto it = args.constFind(QStringLiteral("entityId"));
    // A missing key gives 0, and a present value that does not convert also gives 0 through
    // toULongLong.
    return it == args.constEnd() ? 0 : it.value().toULongLong();
}

// Falls back to "auto" when no scope is given.
QString scope(const QVariantMap& args) { return text(args, QStringLiteral("scope"), QStringLiteral("auto")); }

double relativeTolerance(const QVariantMap& args)
{
    return number(args, QStringLiteral("relativeTolerance"), kDefaultRelativeTolerance);
}

double absoluteTolerance(const QVariantMap& args)
{
    return number(args, QStringLiteral("absoluteTolerance"), kDefaultAbsoluteTolerance);
}

// Reads stepFilePath (else filePath), outputPath, scope and entityId, and writes the script
// through a PythonFileManager made for this call. It succeeds only when that call returns a
// non-empty path, and no result record is kept.
bool exportStepReplayScriptAlias(Call& call)
{
    const QString stepFilePath = textOrFallback(call.args, "stepFilePath", "filePath");
    const QString outputPath = text(call.args, QStringLiteral("outputPath")).trimmed();
    const QString replayScope = scope(call.args);
    const qulonglong id = entityId(call.args);
    PythonFileManager files;
    const QString scriptPath = files.exportStepReplayScript(stepFilePath, outputPath, replayScope, id);
    if (scriptPath.isEmpty()) {
        qDebug() << "[PyCmd] ExportStepReplayScript failed"
                 << "stepFilePath=" << stepFilePath << "scope=" << replayScope << "entityId=" << id;
        return false;
    }
    qDebug() << "[PyCmd] ExportStepReplayScript ->" << scriptPath;
    return true;
}

bool compareShapeEquivalenceAlias(Call& call)
{
    const QString source = textOrFallback(call.args, "source", "sourceShape");
    const QString candidate = textOrFallback(call.args, "candidate", "candidateShape");
    // The result is stored on the manager's record before it is checked, so even an empty result
    // replaces the previous one.
    PythonCommandManagerPrivate& d = call.manager->record();
    d.m_lastShapeEquivalence = call.manager->compareShapeEquivalence(source, candidate, relativeTolerance(call.args),
                                                                     absoluteTolerance(call.args));
    // An empty map marks a comparison that could not run. A comparison that ran but found the
    // shapes different also returns false, but it is logged with equivalent=false rather than as a
    // failure.
    if (d.m_lastShapeEquivalence.isEmpty()) {
        qDebug() << "[PyCmd] CompareShapeEquivalence failed"
                 << "source=" << source << "candidate=" << candidate;
        return false;
    }
    const bool equivalent = d.m_lastShapeEquivalence.value(QStringLiteral("equivalent")).toBool();
    qDebug() << "[PyCmd] CompareShapeEquivalence" << source << candidate << "equivalent=" << equivalent;
    return equivalent;
}

bool runStepReplayAcceptanceAlias(Call& call)
{
    const QString path = text(call.args, QStringLiteral("stepFilePath")).trimmed();
    const QString replayScope = scope(call.args);
    const qulonglong id = entityId(call.args);
    // The record is stored whatever it says; a record without an accepted key reads as false.
    const QVariantMap record = call.manager->runStepReplayAcceptance(path, replayScope, id, relativeTolerance(call.args),
                                                                     absoluteTolerance(call.args));
    call.manager->record().m_lastStepReplayAcceptance = record;
    const bool accepted = record.value(QStringLiteral("accepted")).toBool();
    qDebug() << "[PyCmd] RunStepReplayAcceptance"
             << "stepFilePath=" << path << "scope=" << replayScope << "entityId=" << id << "accepted=" << accepted;
    return accepted;
}

bool runStepReplayAcceptanceBatchAlias(Call& call)
{
    // The file list comes from stepFilePaths, then paths, then files, each tried only when the
    // earlier ones give an empty list; an empty list still reaches the manager. No entityId is
    // read for a batch.
    QStringList paths = call.args.value(QStringLiteral("stepFilePaths")).toStringList();
    if (paths.isEmpty())
        paths = call.args.value(QStringLiteral("paths")).toStringList();
    if (paths.isEmpty())
        paths = call.args.value(QStringLiteral("files")).toStringList();
    const QString replayScope = scope(call.args);
    const QVariantMap record = call.manager->runStepReplayAcceptanceBatch(
        paths, replayScope, relativeTolerance(call.args), absoluteTolerance(call.args));
    call.manager->record().m_lastStepReplayAcceptanceBatch = record;
    const bool accepted = record.value(QStringLiteral("accepted")).toBool();
    qDebug() << "[PyCmd] RunStepReplayAcceptanceBatch"
             << "count=" << paths.size() << "scope=" << replayScope << "accepted=" << accepted;
    return accepted;
}

} // namespace

// Four upper-case names, one for each command.
void addReplayToolingBlocks(Tables& tables)
{
    tables.aliases.insert({QStringLiteral("EXPORTSTEPREPLAYSCRIPT"), exportStepReplayScriptAlias});
    tables.aliases.insert({QStringLiteral("COMPARESHAPEEQUIVALENCE"), compareShapeEquivalenceAlias});
    tables.aliases.insert({QStringLiteral("RUNSTEPREPLAYACCEPTANCE"), runStepReplayAcceptanceAlias});
    tables.aliases.insert({QStringLiteral("RUNSTEPREPLAYACCEPTANCEBATCH"), runStepReplayAcceptanceBatchAlias});
}

} // namespace ScriptingDispatch
