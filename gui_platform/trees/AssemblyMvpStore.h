#pragma once
// The process-wide store of assembly constraints: the records the user places between named
// document shapes, the counter new ids come from, and whole-list undo and redo histories kept
// apart from the document's own undo. Constraints are never written into the document; they
// live here, in constraint files and in the project's sidecar. GUI thread only, no lock.
//
// Operations that take a QString* write their result text there when it is not null, and
// leave the list, the counter and both histories unchanged when they fail.

#include "ovra_gui_platform_export.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <cstdint>
#include <string>
#include <vector>

enum AssemblyMvpConstraintType : std::int32_t
{
    AssemblyMvpFix = 0,
    AssemblyMvpCoincident = 1,
    AssemblyMvpConcentric = 2,
    AssemblyMvpDistance = 3,
    AssemblyMvpAngle = 4,
    AssemblyMvpParallel = 5
};

struct OVRA_GUI_PLATFORM_EXPORT AssemblyMvpConstraint
{
    // "mvp_<n>" when made in this process; any text when read from a file.
    std::string id;
    std::int32_t type = AssemblyMvpFix;
    bool enabled = true;
    std::string shapeA;
    // Empty for Fix.
    std::string shapeB;
    // Distance: model units; Angle: degrees.
    double value = 0.0;
    // Concentric: 0 X, 1 Y, 2 Z.
    std::int32_t axisHint = 0;
    // Fix: where the centre of shape A's bounding box is held.
    double anchorX = 0.0;
    double anchorY = 0.0;
    double anchorZ = 0.0;
    // Face references (AssemblyGeometryHelper::EncodeRefGeom); empty for a whole shape.
    std::string refGeomA;
    std::string refGeomB;
};

struct AssemblyMvpSnapshot
{
    std::vector<AssemblyMvpConstraint> constraints;
    std::int32_t nextId = 0;
};

struct AssemblyMvpResolvedShape
{
    std::string name;
    TopoDS_Shape shape;
    TDF_Label label;
    double centerX = 0.0;
    double centerY = 0.0;
    double centerZ = 0.0;
};

struct AssemblyMvpSelectionEntry
{
    std::string name;
    // Empty when the whole shape was picked.
    std::string refGeom;
};

class OVRA_GUI_PLATFORM_EXPORT AssemblyMvpStore
{
    Q_DECLARE_TR_FUNCTIONS(AssemblyMvpStore)

public:
    // Created empty on first use; lives until the process ends.
    static AssemblyMvpStore& Instance();

    AssemblyMvpStore(const AssemblyMvpStore&) = delete;
    AssemblyMvpStore& operator=(const AssemblyMvpStore&) = delete;

    // ---- the list -----------------------------------------------------------------------------
    std::vector<AssemblyMvpConstraint> Constraints() const { return m_constraints; }
    int ConstraintCount() const { return static_cast<int>(m_constraints.size()); }
    bool IsEmpty() const { return m_constraints.empty(); }
    QString ConstraintSummary() const;
    // The display name of a type code, translated ("Unknown" outside 0..5).
    static QString TypeDisplayName(std::int32_t type);
    // "X", "Y" or "Z" (anything but 1 and 2 reads as X).
    static QString AxisLetter(std::int32_t axis);

    // "AssemblyMvp/AutoSolveEnabled" of the product settings; true when absent.
    bool IsAutoSolveEnabled() const;
    void SetAutoSolveEnabled(bool enabled);

    // ---- edits ----------------------------------------------------------------------------------
    bool RemoveConstraint(const QString& id, QString* message);
    bool RemoveConstraints(const QStringList& ids, QString* message);
    bool SetConstraintsEnabled(const QStringList& ids, bool enabled, QString* message);
    bool UpdateConstraintValue(const QString& id, double value, QString* message);
    bool UpdateConstraintAxis(const QString& id, int axis, QString* message);
    // Re-reads where the Fix shapes are and anchors them there; an empty list means every Fix.
    bool RefreshFixAnchors(const QStringList& ids, QString* message);
    // One undoable step that empties the list; the redo history is emptied in every case.
    void ClearConstraints();

    // ---- history --------------------------------------------------------------------------------
    bool Undo(QString* message);
    bool Redo(QString* message);
    // Empties the list and both histories and restarts the ids (new, open and close of a project).
    void Clear();
    void PushUndoSnapshot();
    bool StepHistory(std::vector<AssemblyMvpSnapshot>& from, std::vector<AssemblyMvpSnapshot>& to, QString* message,
                     const QString& successText);
    int UndoDepth() const { return static_cast<int>(m_undo.size()); }
    int RedoDepth() const { return static_cast<int>(m_redo.size()); }
    std::int32_t NextIdCounter() const { return m_nextId; }

    // ---- from the selection -----------------------------------------------------------------
    bool AddFixFromSelection(QString* message);
    bool AddFixesFromSelection(QString* message);
    bool AddCoincidentFromSelection(QString* message);
    bool AddConcentricFromSelection(QString* message);
    bool AddDistanceFromSelection(double distance, QString* message);
    bool AddAngleFromSelection(double angleDeg, QString* message);
    bool AddParallelFromSelection(QString* message);
    bool CollectSelectionWithRefs(std::vector<AssemblyMvpSelectionEntry>& entries, QString* text);
    bool CollectSelectedNames(std::vector<std::string>& names, QString* text);

    // ---- validation and solving ---------------------------------------------------------------
    QString ValidateConstraints();
    bool Solve(QString* message, QStringList* movedNames);
    // Solves through the command manager as one undoable command.
    bool RunSolveCommand(QString* message);
    // Run by the transform commands after they changed shapes; does nothing (true, message
    // cleared) when auto-solve is off or no constraint is enabled.
    bool AutoSolveAfterTransform(const QString& operation, QString* message);
    bool MoveShapeByTransform(const std::string& name, const gp_Trsf& transform, std::vector<TopoDS_Shape>& moved,
                              QString* message);
    bool MoveShapeByTranslation(const std::string& name, double dx, double dy, double dz,
                                std::vector<TopoDS_Shape>& moved, QString* message);
    void SelectShapesByNames(const QStringList& names);

    // The named document shape, its label and the centre of its bounding box.
    bool ResolveShapeByName(const std::string& name, AssemblyMvpResolvedShape& out);

    // ---- files ------------------------------------------------------------------------------------
    bool SaveToFile(const QString& path, QString* message) const;
    bool LoadFromFile(const QString& path, QString* message);
    // Empty when the project has no file yet.
    QString ProjectSidecarPath(QString* message) const;
    bool SaveProjectSidecar(QString* message) const;
    bool LoadProjectSidecar(QString* message);
    // On project open: loads the sidecar when there is one; a project without one is fine.
    bool AutoLoadProjectSidecar(QString* message);
    // On project save: writes the sidecar, or removes a stale one when there is nothing to keep.
    bool SyncProjectSidecar(QString* message);

private:
    AssemblyMvpStore() = default;

    // A record of the type with the next id.
    AssemblyMvpConstraint NewConstraint(std::int32_t type);
    // Drops the snapshot the failing operation pushed.
    void DropLastSnapshot();
    // Appends a record made from the first two entries; the common tail of the pair operations.
    bool AddPairFromSelection(std::int32_t type, double value, QString* message);
    static QString NeedsTwoShapesText(std::int32_t type);

    std::vector<AssemblyMvpConstraint> m_constraints;
    std::int32_t m_nextId = 0;
    std::vector<AssemblyMvpSnapshot> m_undo;
    std::vector<AssemblyMvpSnapshot> m_redo;
};

// The store (the same object as AssemblyMvpStore::Instance).
OVRA_GUI_PLATFORM_EXPORT AssemblyMvpStore& GetAssemblyMvpStore();
