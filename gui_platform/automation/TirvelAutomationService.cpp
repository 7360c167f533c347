// The service object, the dispatcher with its busy rule, argument check and exception guard,
// and the small routines every handler shares.
#include "TirvelAutomationService.h"

#include "OvraCommandManager.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "TirvelActionResult.h"
#include "TirvelAutomationRouting.h"
#include "TirvelCapabilityInventory.h"
#include "TirvelContextProvider.h"
#include "TirvelJobRegistry.h"
#include "TirvelPythonLiteral.h"

#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include <exception>

using TirvelAutomationRouting::Route;
using TirvelAutomationRouting::routeOf;

namespace {

QString unexpectedErrorText(const std::exception& error)
{
    const char* text = error.what();
    // A null or empty what() text becomes "unknown exception"; any other text is decoded with the
    // local 8-bit codec.
    return text && *text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown exception");
}

// Whatever a handler throws ends here, as a failure that names the error.
QVariantMap unexpectedFailure(const QString& action, const QString& error)
{
    TirvelActionResult record = TirvelActionResult::failure(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                                            QStringLiteral("Action failed with an unexpected error."),
                                                            false);
    // The data holds only the error text, without the last_error_detail that failureResult adds.
    record.setData(QVariantMap{{QStringLiteral("error"), error}});
    return record.toVariantMap();
}

} // namespace

// ---- construction and destruction ------------------------------------------------------------------

TirvelAutomationService::TirvelAutomationService(QObject* parent)
    : QObject(parent),
      m_commandManager(new PythonCommandManager(this)),
      m_fileManager(new PythonFileManager(this)),
      m_capabilityInventory(new TirvelCapabilityInventory()),
      m_jobRegistry(new TirvelJobRegistry()),
      m_contextProvider(new TirvelContextProvider(m_fileManager, m_jobRegistry, m_capabilityInventory))
{
}

TirvelAutomationService::~TirvelAutomationService()
{
    // The jobs are ended before any member they reach is freed. The context provider goes before
    // the registry and catalogue it was built with.
    shutdownJobs();
    delete m_contextProvider;
    m_contextProvider = nullptr;
    delete m_capabilityInventory;
    m_capabilityInventory = nullptr;
    delete m_jobRegistry;
    m_jobRegistry = nullptr;
    m_visibilitySnapshot.clear();
    // The QObject base deletes the scripting object and the file object.
}

// ---- dispatch -----------------------------------------------------------------------------------

QVariantMap TirvelAutomationService::executeAction(const QString& action, const QVariantMap& args)
{
    // The argument check runs inside the guard, so it too is refused while busy, and an exception
    // it throws becomes a failure result.
    return runGuarded(action, [&] {
        const QVariantMap refusal = checkActionArguments(action, args);
        if (!refusal.isEmpty())
            return refusal;
        return dispatchAction(action, args);
    });
}

QVariantMap TirvelAutomationService::runGuarded(const QString& action, const std::function<QVariantMap()>& body)
{
    // A call from inside another one (a local event loop of the import command runs timers)
    // would act on a half-done action: it is refused and changes nothing.
    if (m_busy) {
        return TirvelActionResult::failure(action, QStringLiteral("SERVICE_BUSY"),
                                           QStringLiteral("Automation service is busy with another action."), true)
            .toVariantMap();
    }
    // The same for a call made while a command of the window runs its local event loop (the
    // assistant's answer arriving during a STEP import): the action would run inside the
    // command's step and go with its undo.
    if (OvraCommandManager::GetInstance()->IsRunningCommand()) {
        return TirvelActionResult::failure(action, QStringLiteral("SERVICE_BUSY"),
                                           QStringLiteral("A command is still running; try again when it has ended."),
                                           true)
            .toVariantMap();
    }
    // BusyScope clears m_busy on every exit, including the exception paths below. A nested call
    // was already refused above, so resetting to false loses nothing.
    const BusyScope busy(*this);
    try {
        return body();
    } catch (const Standard_Failure& failure) {
        const char* text = failure.GetMessageString();
        // Uses the exception's message when it has one, else the name of its dynamic type.
        return unexpectedFailure(action, text && *text ? QString::fromLocal8Bit(text)
                                                       : QString::fromLatin1(failure.DynamicType()->Name()));
    } catch (const std::exception& error) {
        return unexpectedFailure(action, unexpectedErrorText(error));
    } catch (...) {
        return unexpectedFailure(action, QStringLiteral("unknown exception"));
    }
}

QVariantMap TirvelAutomationService::dispatchAction(const QString& action, const QVariantMap& args)
{
    switch (routeOf(action)) {
    case Route::ContractVersion:
        return getContractVersion();
    case Route::CapabilityList:
        return listCapabilities();
    case Route::CapabilityDescribe: {
        // capability.describe takes the described action's name under the key "action", trimmed.
        const QString name = requireString(args, QStringLiteral("action"));
        if (name.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Missing required argument: action"));
        return describeCapability(name);
    }
    case Route::LastErrorDetail: {
        QVariantMap data;
        data.insert(QStringLiteral("detail"), m_commandManager->getLastErrorDetail());
        return TirvelActionResult::success(action, QStringLiteral("Last error detail retrieved."), data).toVariantMap();
    }
    case Route::LegacyCommandList: {
        QVariantMap data;
        data.insert(QStringLiteral("commands"), m_commandManager->getAvailableCommands());
        return TirvelActionResult::success(action, QStringLiteral("Legacy command list retrieved."), data)
            .toVariantMap();
    }
    case Route::LegacyCommandDescribe: {
        const QString name = requireString(args, QStringLiteral("command_name"));
        if (name.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Missing required argument: command_name"));
        QVariantMap data;
        data.insert(QStringLiteral("command_name"), name);
        data.insert(QStringLiteral("help"), m_commandManager->getCommandHelp(name));
        return TirvelActionResult::success(action, QStringLiteral("Legacy command help retrieved."), data)
            .toVariantMap();
    }
    case Route::Context:
        return getContext();
    case Route::Document:
        return executeDocumentAction(action, args);
    case Route::View:
        return executeViewAction(action, args);
    case Route::Boolean:
        return executeBooleanAction(action, args);
    case Route::Transform:
        return executeTransformAction(action, args);
    case Route::Measure:
        return executeMeasureAction(action, args);
    case Route::Analyze:
        return executeAnalyzeAction(action, args);
    case Route::Feature:
        return executeFeatureAction(action, args);
    case Route::Geometry:
        return executeGeometryAction(action, args);
    case Route::Import:
        return executeImportAction(action, args);
    case Route::Collision:
        return executeCollisionAction(action, args);
    case Route::StepReplay:
        return executeStepReplayAction(action, args);
    case Route::Script:
        return executeScriptAction(action, args);
    case Route::Check:
        return executeCheckAction(action, args);
    case Route::Assembly:
        return executeAssemblyAction(action, args);
    case Route::Edit:
        // Edit actions receive no arguments.
        return executeEditAction(action);
    case Route::Job:
        return executeJobAction(action, args);
    // An unrouted action falls through to the same NOT_IMPLEMENTED answer that
    // notImplementedResult gives.
    case Route::None:
        break;
    }
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                         QStringLiteral("Action is not implemented in TirvelAutomationService."));
}

QVariantMap TirvelAutomationService::checkActionArguments(const QString& action, const QVariantMap& args) const
{
    const TirvelArgumentCheck::ActionArguments* row = argumentRow(action);
    TirvelArgumentCheck::Problem problem;
    // An action without a key row is not checked at all. checkArguments fills problem only when it
    // returns false.
    if (!row || TirvelArgumentCheck::checkArguments(row->keys, args, &problem))
        return QVariantMap();
    // The argument name and the allowed keys are merged into failureResult's data, beside any
    // last_error_detail it already holds.
    QVariantMap result = failureResult(action, QStringLiteral("INVALID_ARGUMENT"), problem.message);
    QVariantMap data = result.value(QStringLiteral("data")).toMap();
    data.insert(QStringLiteral("argument"), problem.argument);
    data.insert(QStringLiteral("allowed_arguments"), TirvelArgumentCheck::allowedArguments(row->keys));
    result.insert(QStringLiteral("data"), data);
    return result;
}

// ---- shared routines ---------------------------------------------------------------------------

QVariantMap TirvelAutomationService::failureResult(const QString& action, const QString& code,
                                                   const QString& message) const
{
    TirvelActionResult record = TirvelActionResult::failure(action, code, message, false);
    // The detail is trimmed, and one that is only whitespace is left out.
    const QString detail = m_commandManager ? m_commandManager->getLastErrorDetail().trimmed() : QString();
    if (!detail.isEmpty())
        record.setData(QVariantMap{{QStringLiteral("last_error_detail"), detail}});
    return record.toVariantMap();
}

QString TirvelAutomationService::requireString(const QVariantMap& args, const QString& key) const
{
    // A missing key gives an invalid QVariant and an empty text. A non-text value becomes
    // QVariant's text form, so the number 5 reads as "5".
    return args.value(key).toString().trimmed();
}

QStringList TirvelAutomationService::requireStringList(const QVariantMap& args, const QString& key) const
{
    QStringList names;
    // A value that is not a list reads as an empty list. Example: [" a ", "", 3] gives ["a", "3"].
    for (const QVariant& element : args.value(key).toList()) {
        const QString text = element.toString().trimmed();
        if (!text.isEmpty())
            names.append(text);
    }
    return names;
}

bool TirvelAutomationService::restoreSelection(const QStringList& names)
{
    // An empty list clears the selection instead of selecting nothing.
    if (names.isEmpty())
        return m_commandManager->clearSelection();
    return m_commandManager->selectShapeNames(names, true);
}

QVariantMap TirvelAutomationService::pointToVariantMap(double x, double y, double z)
{
    QVariantMap point;
    point.insert(QStringLiteral("x"), x);
    point.insert(QStringLiteral("y"), y);
    point.insert(QStringLiteral("z"), z);
    return point;
}

// Always emits single quotes, so a double quote passes unescaped. Backslash, single quote, CR and
// LF get their short escapes. Other code units below 0x20 become two-digit hex escapes, so tab
// becomes \x09. Everything from 0x20 up, non-ASCII included, is copied as it is. Example: it's
// C:\a becomes 'it\'s C:\\a'.
QString pythonSingleQuotedLiteral(const QString& text)
{
    QString escaped;
    // Reserves room for the two quotes; escapes may still grow the string beyond this.
    escaped.reserve(text.size() + 2);
    escaped.append(QLatin1Char('\''));
    for (const QChar character : text) {
        const ushort unit = character.unicode();
        if (character == QLatin1Char('\\'))
            escaped.append(QStringLiteral("\\\\"));
        else if (character == QLatin1Char('\''))
            escaped.append(QStringLiteral("\\'"));
        else if (character == QLatin1Char('\r'))
            escaped.append(QStringLiteral("\\r"));
        else if (character == QLatin1Char('\n'))
            escaped.append(QStringLiteral("\\n"));
        else if (unit < 0x20)
            escaped.append(QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0')));
        else
            escaped.append(character);
    }
    escaped.append(QLatin1Char('\''));
    return escaped;
}


QString TirvelAutomationService::pythonStringLiteral(const QString& text)
{
    // The class-scope name for the same free function that the script runner uses.
    return pythonSingleQuotedLiteral(text);
}

QVariantMap TirvelAutomationService::notImplementedResult(const QString& action) const
{
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                         QStringLiteral("Action is not implemented in TirvelAutomationService."));
}

// ---- family entries handed on unchanged to the modelling handlers -----------------------------------

QVariantMap TirvelAutomationService::executeBooleanAction(const QString& action, const QVariantMap& args)
{
    return runBoolean(action, args);
}

QVariantMap TirvelAutomationService::executeMeasureAction(const QString& action, const QVariantMap& args)
{
    return runMeasure(action, args);
}

QVariantMap TirvelAutomationService::executeAnalyzeAction(const QString& action, const QVariantMap& args)
{
    return runAnalyze(action, args);
}

QVariantMap TirvelAutomationService::executeFeatureAction(const QString& action, const QVariantMap& args)
{
    return runFeature(action, args);
}

QVariantMap TirvelAutomationService::executeAssemblyAction(const QString& action, const QVariantMap& args)
{
    return runAssembly(action, args);
}

QVariantMap TirvelAutomationService::executeTransformAction(const QString& action, const QVariantMap& args)
{
    return runTransform(action, args);
}
