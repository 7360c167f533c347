// Reading the command line into the two option records, and the start-up functor.

#include "StartupOptions.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// The value after the option at index, consuming it; false with the warning when none follows.
bool TakeValue(const QStringList& arguments, int& index, QString* value, const char* missingWarning)
{
    // The option is the last argument: for {"prog", "--script"}, index 1 gives 2 >= 2, so the
    // value and the index stay unchanged.
    if (index + 1 >= arguments.size()) {
        qWarning().noquote() << missingWarning;
        return false;
    }
    *value = arguments.at(++index);
    return true;
}

} // namespace

StartupScriptOptions ParseStartupScriptOptions()
{
    return ParseStartupScriptOptions(QCoreApplication::arguments());
}

StartupScriptOptions ParseStartupScriptOptions(const QStringList& arguments)
{
    StartupScriptOptions options;
    // Index 0 is the program. A repeated "--script" replaces the earlier path, and a value taken
    // after "--script" never reaches the bare ".py" branch.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--script")) {
            TakeValue(arguments, i, &options.scriptPath, "[StartupScript] Missing path after --script");
        } else if (argument == QLatin1String("--exit-after-script")) {
            options.exitAfterScript = true;
        } else if (argument.endsWith(QLatin1String(".py"), Qt::CaseInsensitive)) {
            // A bare script name counts only while no script was named before it.
            if (options.scriptPath.isEmpty())
                options.scriptPath = argument;
        }
    }
    return options;
}

StartupAgentActionOptions ParseStartupAgentActionOptions()
{
    return ParseStartupAgentActionOptions(QCoreApplication::arguments());
}

StartupAgentActionOptions ParseStartupAgentActionOptions(const QStringList& arguments)
{
    StartupAgentActionOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // As in the script parser, a repeated option keeps its last value, and an option's value
        // is never read as an option itself.
        if (argument == QLatin1String("--agent-action-json"))
            TakeValue(arguments, i, &options.payloadJson, "[StartupAgentAction] Missing payload after --agent-action-json");
        else if (argument == QLatin1String("--agent-action-file"))
            TakeValue(arguments, i, &options.payloadFile, "[StartupAgentAction] Missing path after --agent-action-file");
        else if (argument == QLatin1String("--agent-action-output"))
            TakeValue(arguments, i, &options.outputPath, "[StartupAgentAction] Missing path after --agent-action-output");
        else if (argument == QLatin1String("--agent-session-root"))
            TakeValue(arguments, i, &options.sessionRoot, "[StartupAgentAction] Missing path after --agent-session-root");
        else if (argument == QLatin1String("--exit-after-agent-action"))
            options.exitAfterAgentAction = true;
    }
    return options;
}

bool SuppressSavePromptOnClose(const StartupScriptOptions& script, const StartupAgentActionOptions& agent)
{
    // A session root of only spaces counts as absent here, matching the trimmed test in
    // RunStartupAgentActionIfRequested.
    return !agent.sessionRoot.trimmed().isEmpty() || agent.exitAfterAgentAction || script.exitAfterScript;
}

// A payload of " " takes the agent branch: the reader trims it to nothing and returns an empty
// request, so no result is written and no exit happens. With only a session root given, both
// payloads are empty and the script branch runs.
void StartupTimerLambda::operator()() const
{
    // Exactly empty: a blank payload still chooses the action (which then does nothing).
    if (agentOptions.payloadJson.isEmpty() && agentOptions.payloadFile.isEmpty())
        RunStartupScriptIfRequested(scriptOptions);
    else
        RunStartupAgentActionIfRequested(agentOptions);
}
