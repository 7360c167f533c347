#pragma once
// The assembly actions ("assembly_tree." and "assembly_mvp."): which action a name is, and the
// reading of its arguments, as a pure step shared by the handler, the fuzz target and the
// argument tests. "shapes" is read for every name, served or not: the handler selects those
// shapes before it looks at the name.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TirvelAssembly {

enum class Action
{
    TreeGetSnapshot,
    TreeResetFromDocument,
    TreeClearSelection,
    TreeCreateFromSelection,
    TreeCreateEmpty,
    TreeMoveSelection,
    AddFix,
    AddFixes,
    AddCoincident,
    AddConcentric,
    AddDistance,
    AddAngle,
    AddParallel,
    RemoveConstraint,
    RemoveConstraints,
    EnableConstraint,
    EnableConstraints,
    DisableConstraint,
    DisableConstraints,
    RefreshFixAnchors,
    UpdateConstraintValue,
    UpdateConstraintAxis,
    UndoConstraintChange,
    RedoConstraintChange,
    ClearConstraints,
    GetAutoSolve,
    SetAutoSolve,
    Solve,
    Validate,
    Summary,
    GetConstraintCount,
    ListConstraints,
    GetConstraint,
    SaveConstraints,
    LoadConstraints,
    SaveProjectSidecar,
    SyncProjectSidecar,
    LoadProjectSidecar,
    AutoLoadProjectSidecar,
    GetRememberedConstraintFile,
    SetRememberedConstraintFile,
    QuickSaveConstraints,
    QuickLoadConstraints,
};

struct Row
{
    Action action;
    const char* name;
};

// The row of the exact action name, or null.
const Row* findRow(const QString& action);
// Every served name, in the order the handler compares them.
QStringList actionNames();

struct Parameters
{
    const Row* row = nullptr;
    // The target names: trimmed, blanks dropped, order and repeats kept.
    QStringList shapes;
    QString displayName;
    QString targetAssemblyId;
    QString constraintId;
    QStringList constraintIds;
    double distance = 0.0;
    double angleDeg = 0.0;
    double value = 0.0;
    int axisHint = 0;
    bool enabled = false;
    QString filePath;
    // Trimmed; the handler falls back to the file object's project path when it is empty.
    QString projectPathOverride;
    QString rememberedPath;
};

// Reads "shapes" and the row's arguments: the "INVALID_ARGUMENT" message of a row's check
// ("display_name is required.", ...), else empty. A name no row serves leaves `row` null.
QString read(const QString& action, const QVariantMap& args, Parameters& parameters);

} // namespace TirvelAssembly
