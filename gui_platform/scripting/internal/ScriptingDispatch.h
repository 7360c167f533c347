#pragma once
// The pieces of the named-command dispatcher that its families share: the state of one call,
// the argument readers with their defaults, the shape lookups with the selection fallback,
// and the name tables through which the frame finds a family's argument block, a name the
// dispatcher answers itself, or the step that stores a command's result. Each family source
// adds its rows to the tables; the frame only knows the tables.

#include <QDebug>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IUICommand;
class PythonCommandManager;

namespace ScriptingDispatch {

// One executeCommand call.
struct Call
{
    PythonCommandManager* manager = nullptr;
    // The name as the caller passed it, and trimmed and upper-cased for the alias rows.
    QString name;
    QString upperName;
    QVariantMap args;
    // The registry command being prepared; null on the alias roads.
    std::unique_ptr<IUICommand> command;
    // The manager's last-result fields that blocks and result steps write.
    QVariantMap* lastMeasurement = nullptr;
    QVariantMap* lastCollisionCheck = nullptr;
    QString* lastErrorDetail = nullptr;
};

// An argument block: reads the arguments into the call's command; false ends the call.
using Block = bool (*)(Call& call);
// A name the dispatcher answers itself: the call's result.
using AliasHandler = bool (*)(Call& call);
// Stores what a command computed, after it ran with status 0.
using ResultStep = void (*)(Call& call);

struct Tables
{
    // Exact names of registry commands (and "Delete", which only continues).
    std::map<QString, Block> blocks;
    // Exact edit names.
    std::map<QString, Block> editBlocks;
    // Trimmed, upper-case names.
    std::map<QString, AliasHandler> aliases;
    std::map<QString, ResultStep> resultSteps;
};

// Filled once from every family.
const Tables& tables();

// The families' rows.
void addCreationBlocks(Tables& tables);
void addBooleanBlocks(Tables& tables);
void addTransformBlocks(Tables& tables);
void addAttributeBlocks(Tables& tables);
void addMeasurementBlocks(Tables& tables);
void addViewBlocks(Tables& tables);
void addReferenceBlocks(Tables& tables);
void addSurfaceFeatureBlocks(Tables& tables);
void addEditBlocks(Tables& tables);
// STEP replay tooling: script export, shape equivalence, acceptance run and batch.
void addReplayToolingBlocks(Tables& tables);
// Curve family: B-spline through points, offset, extension and trim of a curve.
void addCurveBlocks(Tables& tables);
// ---- replay build commands (Replay*Blocks.cpp) ----
void addReplayFaceBlocks(Tables& tables);
void addReplaySolidBlocks(Tables& tables);
void addReplayFeatureBlocks(Tables& tables);
void addReplayExtractionBlocks(Tables& tables);
// ---- end of the replay build commands ----
// ---- solid features, sweeps and lofts, surface constructions --------------------------------
void addSolidFeatureBlocks(Tables& tables);
void addSweepLoftBlocks(Tables& tables);
void addSurfaceBuildBlocks(Tables& tables);

// The scale law of a sweep from a number (1 to it), a list (1 to its one value, or its first
// two values), or a map with "startScale" and/or "endScale"; anything else, an empty list or
// a map with neither key leaves it off at 1 to 1.
void parseSweepScaleLaw(const QVariant& value, bool& enabled, double& startScale, double& endScale);

// The snapshot road of the feature and surface slots: runs the named command, writes
// "executeCommand('<command>') returned: <result>" when asked, and reports "" on failure,
// else the created shape's name, the requested name or the fallback text.
QString runSnapshotCommand(PythonCommandManager& manager, const QString& command, const QVariantMap& args,
                           const QString& name, const QString& fallback, bool logResult);
// Puts the shape on the target's label in one document transaction, sets the name again when
// one is given and the display mode, and refreshes the tree and viewer; false, with the
// transaction aborted, on any exception or without a document. The change is one step named
// `stepName` of the owner's history (runOwnedChange).
bool replaceShapeOnLabel(PythonCommandManager* owner, const QString& stepName, const TDF_Label& label,
                         const TopoDS_Shape& shape, const std::string& name, const std::string& displayMode);

// ---- owned steps ---------------------------------------------------------------------------
// Every change a slot makes to the document is one step of its scripting object's history, so
// that the object's undo and redo reach it and everything before it. Without an object the
// step goes to the application's command manager instead.
//
// Runs the command as the named commands run (every transaction it commits is its own; a
// throw takes them back and goes on) and keeps it in the history when it ends with status 0.
bool runOwnedCommand(PythonCommandManager* owner, std::unique_ptr<IUICommand> command);
// A change with no command of its own, run as one step named `stepName`: true when the change
// reported success; false after a failure, with whatever it committed taken back.
bool runOwnedChange(PythonCommandManager* owner, const QString& stepName, std::function<bool()> change);

// The view preset on the main window's geometry viewer (else its CAD viewer): the body of
// the scripting object's setView.
bool applyViewPreset(const QString& preset);

// ---- arguments: an absent key gives the default; a present one Qt's conversion (0 when it
// does not convert) ---------------------------------------------------------------------------
double number(const QVariantMap& args, const QString& key, double fallback);
int integer(const QVariantMap& args, const QString& key, int fallback);
bool flag(const QVariantMap& args, const QString& key, bool fallback);
QString text(const QVariantMap& args, const QString& key, const QString& fallback = QString());
// A list of names: a text list, a list of values as texts, or one non-empty text.
QStringList names(const QVariantMap& args, const QString& key = QStringLiteral("shapes"));
gp_Pnt point(const QVariantMap& args, const char* keyX, const char* keyY, const char* keyZ,
             const gp_Pnt& fallback = gp_Pnt(0.0, 0.0, 0.0));
// Points from a list of [x, y, z] (or [x, y] at z = 0) elements; others skipped.
std::vector<gp_Pnt> pointList(const QVariant& value);
// A list of integers when the value converts to a list; false (nothing read) otherwise.
bool integerList(const QVariant& value, std::vector<int>& out);

// Below this squared length a direction is refused (the smallest normal double).
constexpr double kMinSquaredLength = 2.2250738585072014e-308;
constexpr double kPi = 3.141592653589793;
inline double radians(double degrees) { return degrees * kPi / 180.0; }

// ---- shapes ------------------------------------------------------------------------------------
// The shape bearing exactly the name (the first in label order); null for "" or no match.
TopoDS_Shape shapeByName(const QString& name);
// A copy of the current selection, in selection order.
std::vector<TopoDS_Shape> selection();
// The name stored on the shape's label ("Default_Name" without one).
QString shapeName(const TopoDS_Shape& shape);

// The strict rule: every listed name must resolve (debug "<prefix> <name>" on the first that
// does not); no names takes the selection; nothing gives "<noShapes>". False ends the call.
bool strictShapes(const QStringList& list, const char* notFound, const char* noShapes,
                  std::vector<TopoDS_Shape>& out);
// Every listed name resolved in order; the first that is not ends with "<name>: shape not
// found: <missing>" and false.
bool resolveAll(const Call& call, const QStringList& list, std::vector<TopoDS_Shape>& out);
// The list idiom of the measurement commands: "<name>: shape not found:" and "<name>: no
// shapes provided or selected".
bool listIdiomShapes(const Call& call, std::vector<TopoDS_Shape>& out);
// The lenient rule: missing names skipped; none found takes the selection.
std::vector<TopoDS_Shape> lenientShapes(const QStringList& list);

// Adds a rebuilt shape to the document in one transaction, named "requested" (else
// "<prefix>_<seconds since 1970>", made unique), with the display mode when one is given; the
// name the slot reports, "" without a document or when adding fails.
// The addition is one step of the owner's history, named after the prefix.
QString addReplayShapeToDocument(PythonCommandManager* owner, const QString& requestedName, const TopoDS_Shape& shape,
                                 const QString& namePrefix, const QString& displayMode);

template <typename T>
T* commandAs(Call& call)
{
    return dynamic_cast<T*>(call.command.get());
}

} // namespace ScriptingDispatch
