#pragma once
// The single entry of the automation contract: a dotted action name and an argument map in,
// one result map (TirvelActionResult) out. Each service owns its own scripting object (so an
// undo through one service undoes only what that service did), its own file object, a
// capability catalogue, a background job registry and a context provider; all services work
// on the one document. GUI thread only, apart from the bodies of background jobs.
//
// executeAction answers the meta actions itself and hands every other action to the handler
// of its family, chosen by the action's prefix. Before the handler runs, a family that
// declares a key table for the action has the request's members checked (TirvelArgumentCheck);
// a call arriving while the service is inside another one answers "SERVICE_BUSY"; no
// exception leaves executeAction.
//
// The family handlers are split over the sources of this folder, one area each; the key
// tables of each family stand beside its handler in TirvelAutomation<Family>Arguments.cpp,
// sources that need nothing but this header, so that the check builds and fuzzes alone:
//   TirvelAutomationService.cpp      construction, dispatch, argument check, shared routines
//   TirvelAutomationMeta.cpp          contract, catalogue and context queries
//   TirvelAutomationDocument.cpp      document, edit and view actions
//   TirvelAutomationGeometry.cpp      geometry actions, shape status records
//   TirvelAutomationReplayScript.cpp  STEP replay and script routing
//   TirvelAutomationJobs.cpp          background collision and import jobs
//   TirvelAutomationJobActions.cpp    job, check, import and collision actions
//   TirvelAutomation<Family>.cpp      the handler of one modelling family (creation: Solids,
//                                     Curves, FreeForm; Boolean, Measure, Feature, Analysis,
//                                     Assembly, CollisionSettings, ScriptRuns, StepReplay)
//   transform/                        the transform actions: frame and one source per family

#include "ovra_gui_platform_export.h"

#include "TirvelArgumentCheck.h"
#include "TirvelJobRegistry.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <TopoDS_Shape.hxx>

#include <functional>
#include <memory>

class PythonCommandManager;
class PythonFileManager;
namespace TirvelCreation {
enum class SolidKind;
enum class CurveKind;
} // namespace TirvelCreation
class TirvelCapabilityInventory;
class TirvelContextProvider;

class OVRA_GUI_PLATFORM_EXPORT TirvelAutomationService : public QObject
{
    Q_OBJECT

public:
    explicit TirvelAutomationService(QObject* parent = nullptr);
    // Ends the service's background jobs first (they reach the service), then its members.
    ~TirvelAutomationService() override;

    TirvelAutomationService(const TirvelAutomationService&) = delete;
    TirvelAutomationService& operator=(const TirvelAutomationService&) = delete;

public Q_SLOTS:
    QVariantMap executeAction(const QString& action, const QVariantMap& args = QVariantMap());
    QVariantMap getContext() const;
    QVariantMap getContractVersion() const;
    QVariantMap listCapabilities() const;
    QVariantMap describeCapability(const QString& action) const;
    int activeJobCount() const;
    QVariantList activeJobSummaries() const;

public:
    // The argument check alone, as executeAction runs it before the handler (no document, no
    // files): true when the action has no key row or the members fit it, else false with the
    // first problem.
    static bool checkRequestArguments(const QString& action, const QVariantMap& args,
                                      TirvelArgumentCheck::Problem* problem = nullptr);
    // The key row of the action in its family's table, or null.
    static const TirvelArgumentCheck::ActionArguments* argumentRow(const QString& action);
    // The family's reading of an accepted request into its handler's parameters, without a
    // document: the refusal the handler would answer, empty when the parameters were read.
    static QString readActionParameters(const QString& action, const QVariantMap& args);

private:
    // ---- dispatch (TirvelAutomationService.cpp) and argument check (TirvelAutomationRouting.cpp) --
    // The busy test, then the body; whatever the body throws becomes a failure result, and the
    // service is free again afterwards.
    QVariantMap runGuarded(const QString& action, const std::function<QVariantMap()>& body);
    // The routed answer, after the busy test and the argument check.
    QVariantMap dispatchAction(const QString& action, const QVariantMap& args);
    // The key table of the action's family (by the dispatcher's routing), or null.
    static const TirvelArgumentCheck::Table* argumentTableFor(const QString& action);
    // The "INVALID_ARGUMENT" result of the first problem of the request, or an empty map when
    // the action has no key row or its members fit it.
    QVariantMap checkActionArguments(const QString& action, const QVariantMap& args) const;

    // Held for the length of an action and of each job call into the GUI thread: a call that
    // arrives meanwhile (through a local event loop) is answered "SERVICE_BUSY".
    class BusyScope
    {
    public:
        explicit BusyScope(TirvelAutomationService& service) : m_service(service) { m_service.m_busy = true; }
        ~BusyScope() { m_service.m_busy = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        TirvelAutomationService& m_service;
    };
    bool isBusy() const { return m_busy; }

    // ---- routines shared by every handler (TirvelAutomationService.cpp) ---------------------------
    // A failure with the scripting object's last error detail, when it has one, as
    // data "last_error_detail".
    QVariantMap failureResult(const QString& action, const QString& code, const QString& message) const;
    // The value as text, trimmed; empty for a missing key.
    QString requireString(const QVariantMap& args, const QString& key) const;
    // The value as a list of trimmed texts, blank ones dropped.
    QStringList requireStringList(const QVariantMap& args, const QString& key) const;
    // Clears the selection for no names, else selects exactly these.
    bool restoreSelection(const QStringList& names);
    static QVariantMap pointToVariantMap(double x, double y, double z);
    // A single-quoted Python string literal of the text.
    static QString pythonStringLiteral(const QString& text);

    // ---- the key tables, one per family (TirvelAutomation<Family>Arguments.cpp) -------------------
    static const TirvelArgumentCheck::Table& metaArgumentTable();
    static const TirvelArgumentCheck::Table& documentArgumentTable();
    static const TirvelArgumentCheck::Table& viewArgumentTable();
    static const TirvelArgumentCheck::Table& editArgumentTable();
    static const TirvelArgumentCheck::Table& booleanArgumentTable();
    static const TirvelArgumentCheck::Table& transformArgumentTable();
    static const TirvelArgumentCheck::Table& measureArgumentTable();
    static const TirvelArgumentCheck::Table& analyzeArgumentTable();
    static const TirvelArgumentCheck::Table& featureArgumentTable();
    static const TirvelArgumentCheck::Table& geometryArgumentTable();
    static const TirvelArgumentCheck::Table& importArgumentTable();
    static const TirvelArgumentCheck::Table& collisionArgumentTable();
    static const TirvelArgumentCheck::Table& stepReplayArgumentTable();
    static const TirvelArgumentCheck::Table& scriptArgumentTable();
    static const TirvelArgumentCheck::Table& checkArgumentTable();
    static const TirvelArgumentCheck::Table& assemblyArgumentTable();
    static const TirvelArgumentCheck::Table& jobArgumentTable();

    // ---- document, edit and view actions (TirvelAutomationDocument.cpp) ---------------------------
    QVariantMap executeDocumentAction(const QString& action, const QVariantMap& args);
    QVariantMap executeViewAction(const QString& action, const QVariantMap& args);
    QVariantMap executeEditAction(const QString& action);

    // ---- geometry actions and shape status (TirvelAutomationGeometry.cpp) --------------------------
    QVariantMap executeGeometryAction(const QString& action, const QVariantMap& args);
    QVariantMap successGeometryResult(const QString& action, const QString& message, const QVariantMap& data,
                                      const QStringList& requestedNames, const QStringList& resultNames) const;
    QVariantMap failureGeometryResult(const QString& action, const QString& code, const QString& message,
                                      const QStringList& requestedNames, const QStringList& resultNames) const;
    QVariantMap buildGeometryStatus(const QStringList& requestedNames, const QStringList& resultNames) const;
    QVariantMap buildShapeStatusRecord(const QString& name) const;
    TopoDS_Shape findShapeByExactName(const QString& name) const;
    QStringList collectAllShapeNames() const;
    int countAllShapes() const;

    // ---- STEP replay and script routing (TirvelAutomationReplayScript.cpp) -------------------------
    QVariantMap executeStepReplayAction(const QString& action, const QVariantMap& args);
    QVariantMap executeScriptAction(const QString& action, const QVariantMap& args);

    // ---- job, check, import and collision actions (TirvelAutomationJobActions.cpp) -----------------
    QVariantMap executeImportAction(const QString& action, const QVariantMap& args);
    QVariantMap executeCollisionAction(const QString& action, const QVariantMap& args);
    QVariantMap executeCheckAction(const QString& action, const QVariantMap& args);
    QVariantMap executeJobAction(const QString& action, const QVariantMap& args) const;

    // ---- background collision and import jobs (TirvelAutomationJobs.cpp) --------------------------
    QVariantMap startCollisionJob(const QString& action, const QVariantMap& args);
    QVariantMap startImportJob(const QString& action, const QVariantMap& args);
    QVariantMap globalCollisionCheckOnGuiThread(const QStringList& names, const QVariantMap& configuration);
    bool importGeometryOnGuiThread(const QString& filePath);
    // From the destructor: cancels the active jobs, waits for them while pumping events, then
    // cuts the jobs' link to this service.
    void shutdownJobs();
    // What the job bodies hold instead of the service itself (defined with the jobs).
    struct JobServiceLink;
    // ---- background job bodies and their link (TirvelAutomationJobs.cpp, TirvelJobServiceLink.cpp) -
    // The link, made on first use (on this service's thread, before any job exists).
    std::shared_ptr<JobServiceLink> jobLink();
    // The bodies, on the jobs' worker threads: they reach the service only through the link.
    static TirvelJobRegistry::JobOutcome runCollisionJobBody(const std::shared_ptr<JobServiceLink>& link,
                                                             const QStringList& names, const QVariantMap& config,
                                                             const std::function<bool()>& isCancelled);
    static TirvelJobRegistry::JobOutcome runImportJobBody(const std::shared_ptr<JobServiceLink>& link,
                                                          const QString& path, const QString& format,
                                                          const QSet<QString>& namesBefore, int countBefore,
                                                          const std::function<bool()>& isCancelled);
    // The job tests reach the link, the registry and the bodies.
    friend struct TirvelAutomationServiceTestAccess;
    // The transform frame reaches the scripting object, the snapshot and the result builders.
    friend class TransformCall;

    // ---- family entries handed on to the modelling handlers -----------------------------------------
    QVariantMap executeBooleanAction(const QString& action, const QVariantMap& args);
    QVariantMap executeMeasureAction(const QString& action, const QVariantMap& args);
    QVariantMap executeAnalyzeAction(const QString& action, const QVariantMap& args);
    QVariantMap executeFeatureAction(const QString& action, const QVariantMap& args);
    QVariantMap executeAssemblyAction(const QString& action, const QVariantMap& args);
    QVariantMap executeTransformAction(const QString& action, const QVariantMap& args);

    // ---- the modelling handlers (one source per family, TirvelAutomation<Family>.cpp, transform/) ---
    QVariantMap runBoolean(const QString& action, const QVariantMap& args);
    QVariantMap runMeasure(const QString& action, const QVariantMap& args);
    QVariantMap runAnalyze(const QString& action, const QVariantMap& args);
    QVariantMap runFeature(const QString& action, const QVariantMap& args);
    QVariantMap runAssembly(const QString& action, const QVariantMap& args);
    QVariantMap runTransform(const QString& action, const QVariantMap& args);
    QVariantMap runCollisionConfiguration(const QString& action, const QVariantMap& args);
    QVariantMap runCreateBox(const QString& action, const QVariantMap& args);
    QVariantMap runCreateCylinder(const QString& action, const QVariantMap& args);
    QVariantMap runCreateSphere(const QString& action, const QVariantMap& args);
    QVariantMap runCreateCone(const QString& action, const QVariantMap& args);
    QVariantMap runCreateTorus(const QString& action, const QVariantMap& args);
    QVariantMap runCreatePlane(const QString& action, const QVariantMap& args);
    QVariantMap runCreateAxis(const QString& action, const QVariantMap& args);
    QVariantMap runCreatePoint(const QString& action, const QVariantMap& args);
    QVariantMap runCreateLine(const QString& action, const QVariantMap& args);
    QVariantMap runCreateCircle(const QString& action, const QVariantMap& args);
    QVariantMap runCreateRectangle(const QString& action, const QVariantMap& args);
    QVariantMap runCreateArc(const QString& action, const QVariantMap& args);
    QVariantMap runCreateEllipse(const QString& action, const QVariantMap& args);
    QVariantMap runCreateBezier(const QString& action, const QVariantMap& args);
    QVariantMap runCreatePolygon(const QString& action, const QVariantMap& args);
    QVariantMap runCreatePolyhedron(const QString& action, const QVariantMap& args);
    QVariantMap runCreateBSpline(const QString& action, const QVariantMap& args);
    QVariantMap runCreateNurbsSurface(const QString& action, const QVariantMap& args);
    QVariantMap runExampleScriptAction(const QString& action, const QVariantMap& args);
    QVariantMap runScriptFileAction(const QString& action, const QVariantMap& args);
    QVariantMap runStepReplayExportScript(const QString& action, const QVariantMap& args);
    QVariantMap runStepReplayAcceptance(const QString& action, const QVariantMap& args);
    QVariantMap runStepReplayAcceptanceBatch(const QString& action, const QVariantMap& args);
    // The answer of a handler whose family is not built yet.
    QVariantMap notImplementedResult(const QString& action) const;

    // ---- reference and free-form creation (TirvelAutomationFreeForm.cpp) ----------------------------
    // Runs the reference command over its read parameters (or answers the reading's refusal)
    // and reports the names that appeared.
    QVariantMap runReferenceCommand(const QString& action, const QString& refusal, const QString& command,
                                    const QVariantMap& parameters, const QString& failure, const QString& success);

    // ---- solid and planar curve creation (TirvelAutomationSolids.cpp, TirvelAutomationCurves.cpp) ---
    // The one flow of each family, behind its per-kind handlers.
    QVariantMap createSolid(TirvelCreation::SolidKind kind, const QString& action, const QVariantMap& args);
    QVariantMap createCurve(TirvelCreation::CurveKind kind, const QString& action, const QVariantMap& args);

    // ---- members --------------------------------------------------------------------------------------
    PythonCommandManager* m_commandManager = nullptr;
    PythonFileManager* m_fileManager = nullptr;
    TirvelCapabilityInventory* m_capabilityInventory = nullptr;
    TirvelJobRegistry* m_jobRegistry = nullptr;
    TirvelContextProvider* m_contextProvider = nullptr;
    // Filled by the transform action that isolates the selection, read by the one that
    // restores it; nothing else touches it.
    QHash<QString, bool> m_visibilitySnapshot;
    bool m_busy = false;
    // The jobs' guarded way back to this service; null until a job needs it.
    std::shared_ptr<JobServiceLink> m_jobLink;
};
