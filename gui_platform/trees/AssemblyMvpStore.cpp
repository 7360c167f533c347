// The store's list, ids, history and the edits that need no document.
#include "AssemblyMvpStore.h"
#include "AssemblyText.h"

#include <QSet>

#include <algorithm>

#include <cmath>

namespace {

using assembly_text::SetMessage;

// Trims surrounding whitespace before converting, so " mvp_3 " typed or pasted by the user matches
// the stored "mvp_3"; the result is UTF-8 text that can be compared with the std::string ids.
std::string TrimmedUtf8(const QString& id)
{
    return id.trimmed().toStdString();
}

// Collects the trimmed, non-blank ids into a set, so duplicates collapse: {"a", " a", ""} gives
// {"a"}. A list holding only blank ids gives an empty set, which callers treat as nothing
// selected.
QSet<QString> TrimmedIdSet(const QStringList& ids)
{
    QSet<QString> set;
    for (const QString& id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            set.insert(trimmed);
    }
    return set;
}

// Exact match on the already-trimmed id. When two records share an id, only the earlier one is
// found and edited.
std::vector<AssemblyMvpConstraint>::iterator FindFirst(std::vector<AssemblyMvpConstraint>& records, const std::string& id)
{
    return std::find_if(records.begin(), records.end(),
                        [&id](const AssemblyMvpConstraint& record) { return record.id == id; });
}

} // namespace

// A function-local static is built on the first call and reused by every later call, including
// calls through GetAssemblyMvpStore.
AssemblyMvpStore& AssemblyMvpStore::Instance()
{
    static AssemblyMvpStore store;
    return store;
}

AssemblyMvpStore& GetAssemblyMvpStore()
{
    return AssemblyMvpStore::Instance();
}

QString AssemblyMvpStore::TypeDisplayName(std::int32_t type)
{
    switch (type) {
    case AssemblyMvpFix:
        return tr("Fix");
    case AssemblyMvpCoincident:
        return tr("Coincident");
    case AssemblyMvpConcentric:
        return tr("Concentric");
    case AssemblyMvpDistance:
        return tr("Distance");
    case AssemblyMvpAngle:
        return tr("Angle");
    case AssemblyMvpParallel:
        return tr("Parallel");
    default:
        return tr("Unknown");
    }
}

QString AssemblyMvpStore::AxisLetter(std::int32_t axis)
{
    if (axis == 1)
        return QStringLiteral("Y");
    if (axis == 2)
        return QStringLiteral("Z");
    return QStringLiteral("X");
}

AssemblyMvpConstraint AssemblyMvpStore::NewConstraint(std::int32_t type)
{
    // The counter is raised before the id is formatted, so with m_nextId at 4 the record gets
    // "mvp_5", and after Clear the first id is "mvp_1". The counter is saved in every snapshot, so
    // an undo also rolls it back and the next new record reuses the undone id.
    AssemblyMvpConstraint record;
    // Wraps rather than overflows after a file that carried the largest id.
    m_nextId = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nextId) + 1u);
    record.id = "mvp_" + std::to_string(m_nextId);
    record.type = type;
    return record;
}

// ---- history ------------------------------------------------------------------------------------

void AssemblyMvpStore::PushUndoSnapshot()
{
    // Copies the whole list and the counter as one undo entry. It does not touch m_redo; each edit
    // clears redo itself, and only once its change has really happened.
    m_undo.push_back(AssemblyMvpSnapshot{m_constraints, m_nextId});
}

// Edits push their snapshot before they know whether anything will change. This removes that entry
// again, so a failed edit leaves the undo depth as it was.
void AssemblyMvpStore::DropLastSnapshot()
{
    if (!m_undo.empty())
        m_undo.pop_back();
}

bool AssemblyMvpStore::StepHistory(std::vector<AssemblyMvpSnapshot>& from, std::vector<AssemblyMvpSnapshot>& to,
                                   QString* message, const QString& successText)
{
    // With an empty source history nothing moves: the list, the counter and both histories stay as
    // they were.
    if (from.empty()) {
        SetMessage(message, tr("Assembly MVP: no history available."));
        return false;
    }
    // The current state goes onto the opposite history before the stored one replaces it, so Undo
    // followed by Redo comes back to the same list and counter.
    to.push_back(AssemblyMvpSnapshot{m_constraints, m_nextId});
    // The snapshot is moved out of the vector before pop_back, while the element still exists;
    // popping first would leave nothing to take.
    AssemblyMvpSnapshot snapshot = std::move(from.back());
    from.pop_back();
    m_constraints = std::move(snapshot.constraints);
    m_nextId = snapshot.nextId;
    SetMessage(message, successText);
    return true;
}

bool AssemblyMvpStore::Undo(QString* message)
{
    // Undo takes the newest entry from m_undo and parks the present state in m_redo; Redo below is
    // the same step with the two histories swapped.
    return StepHistory(m_undo, m_redo, message, tr("Assembly MVP: undone last constraint change."));
}

bool AssemblyMvpStore::Redo(QString* message)
{
    return StepHistory(m_redo, m_undo, message, tr("Assembly MVP: redone last constraint change."));
}

void AssemblyMvpStore::Clear()
{
    // No snapshot is pushed and both histories are emptied, so this cannot be undone. Resetting
    // m_nextId to 0 makes the next id "mvp_1".
    m_constraints.clear();
    m_undo.clear();
    m_redo.clear();
    m_nextId = 0;
}

void AssemblyMvpStore::ClearConstraints()
{
    // Clearing an already empty list pushes nothing, so no empty undo step appears. m_redo is
    // still cleared.
    if (!m_constraints.empty()) {
        PushUndoSnapshot();
        m_constraints.clear();
    }
    m_redo.clear();
}

// ---- edits --------------------------------------------------------------------------------------

bool AssemblyMvpStore::RemoveConstraint(const QString& id, QString* message)
{
    const std::string key = TrimmedUtf8(id);
    // A blank id is rejected before any snapshot is taken, so nothing needs dropping on this path.
    if (key.empty()) {
        SetMessage(message, tr("Assembly MVP: constraint id is empty."));
        return false;
    }
    PushUndoSnapshot();
    const std::size_t before = m_constraints.size();
    // Erase-remove drops every record with the key, so duplicate ids from a file all go in one
    // step. The message shows the id as it was passed, untrimmed.
    m_constraints.erase(std::remove_if(m_constraints.begin(), m_constraints.end(),
                                       [&key](const AssemblyMvpConstraint& c) { return c.id == key; }),
                        m_constraints.end());
    // An unchanged size means no record matched. The snapshot pushed above is dropped, so the
    // failed removal leaves no undo step.
    if (m_constraints.size() == before) {
        DropLastSnapshot();
        SetMessage(message, tr("Assembly MVP: constraint '%1' not found.").arg(id));
        return false;
    }
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP removed constraint '%1'.").arg(id));
    return true;
}

bool AssemblyMvpStore::RemoveConstraints(const QStringList& ids, QString* message)
{
    const QSet<QString> set = TrimmedIdSet(ids);
    if (set.isEmpty()) {
        SetMessage(message, tr("Assembly MVP: no constraint ids selected."));
        return false;
    }
    PushUndoSnapshot();
    const std::size_t before = m_constraints.size();
    m_constraints.erase(std::remove_if(m_constraints.begin(), m_constraints.end(),
                                       [&set](const AssemblyMvpConstraint& c) {
                                           return set.contains(QString::fromStdString(c.id));
                                       }),
                        m_constraints.end());
    // The count is of records actually removed, not of ids given. With five records and ids
    // {"mvp_1", "mvp_9"} where only mvp_1 exists, the message reads "removed 1 constraints".
    const std::size_t removed = before - m_constraints.size();
    if (removed == 0) {
        DropLastSnapshot();
        SetMessage(message, tr("Assembly MVP: selected constraints were not found."));
        return false;
    }
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP removed %1 constraints.").arg(removed));
    return true;
}

bool AssemblyMvpStore::SetConstraintsEnabled(const QStringList& ids, bool enabled, QString* message)
{
    // Only an empty list is caught here. A list of blank ids passes, yields an empty set, changes
    // nothing, and fails below with the "not changed" text after its snapshot is dropped.
    if (ids.isEmpty()) {
        SetMessage(message, tr("Assembly MVP: no constraint ids selected."));
        return false;
    }
    const QSet<QString> set = TrimmedIdSet(ids);
    PushUndoSnapshot();
    int changed = 0;
    for (AssemblyMvpConstraint& record : m_constraints) {
        // Only records whose flag actually flips are counted. Disabling three ids of which two are
        // already off gives changed == 1; if all are already in the wanted state, the call fails.
        if (set.contains(QString::fromStdString(record.id)) && record.enabled != enabled) {
            record.enabled = enabled;
            ++changed;
        }
    }
    if (changed == 0) {
        DropLastSnapshot();
        SetMessage(message, tr("Assembly MVP: selected constraints were not changed."));
        return false;
    }
    m_redo.clear();
    SetMessage(message,
               tr("Assembly MVP %1 %2 constraints.").arg(enabled ? tr("enabled") : tr("disabled")).arg(changed));
    return true;
}

bool AssemblyMvpStore::UpdateConstraintValue(const QString& id, double value, QString* message)
{
    const auto it = FindFirst(m_constraints, TrimmedUtf8(id));
    if (it == m_constraints.end()) {
        SetMessage(message, tr("Assembly MVP: constraint '%1' not found.").arg(id));
        return false;
    }
    // Only Distance values are editable here. An Angle record is refused even though it also
    // carries a value.
    if (it->type != AssemblyMvpDistance) {
        SetMessage(message, tr("Assembly MVP: only Distance constraints have editable values."));
        return false;
    }
    if (value < 0.0) {
        SetMessage(message, tr("Assembly MVP: distance must be non-negative."));
        return false;
    }
    // A difference within 1e-6 counts as no change. Setting 10.0 to 10.0000005 fails with the "not
    // changed" text and adds no undo step.
    if (std::abs(it->value - value) <= 1e-6) {
        SetMessage(message, tr("Assembly MVP: selected constraints were not changed."));
        return false;
    }
    const std::ptrdiff_t index = it - m_constraints.begin();
    // The snapshot copies the list before the new value is written, so Undo brings back the old
    // distance.
    PushUndoSnapshot();
    m_constraints[static_cast<std::size_t>(index)].value = value;
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP updated distance for '%1'.").arg(id));
    return true;
}

bool AssemblyMvpStore::UpdateConstraintAxis(const QString& id, int axis, QString* message)
{
    // The range is checked before the lookup, so axis 3 is refused even for an unknown id.
    if (axis < 0 || axis > 2) {
        SetMessage(message, tr("Assembly MVP: invalid axis hint."));
        return false;
    }
    const auto it = FindFirst(m_constraints, TrimmedUtf8(id));
    if (it == m_constraints.end()) {
        SetMessage(message, tr("Assembly MVP: constraint '%1' not found.").arg(id));
        return false;
    }
    if (it->type != AssemblyMvpConcentric) {
        SetMessage(message, tr("Assembly MVP: only Concentric constraints have editable axis."));
        return false;
    }
    // Unlike UpdateConstraintValue, an unchanged axis succeeds: it returns true, pushes no
    // snapshot and leaves redo intact.
    if (it->axisHint == axis) {
        SetMessage(message, tr("Assembly MVP axis for '%1' already matches %2.").arg(id, AxisLetter(axis)));
        return true;
    }
    const std::ptrdiff_t index = it - m_constraints.begin();
    PushUndoSnapshot();
    m_constraints[static_cast<std::size_t>(index)].axisHint = axis;
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP updated axis for '%1' to %2.").arg(id, AxisLetter(axis)));
    return true;
}

// ---- summary ------------------------------------------------------------------------------------

QString AssemblyMvpStore::ConstraintSummary() const
{
    if (m_constraints.empty())
        return tr("Assembly MVP: no constraints.");
    QStringList lines;
    // The first line carries the count. Each further line follows "[id] Type shapeA [on|off]",
    // e.g. "[mvp_3] Distance boxA [on] -> boxB = 12.5".
    lines << tr("Assembly MVP constraints: %1").arg(m_constraints.size());
    for (const AssemblyMvpConstraint& record : m_constraints) {
        QString line = QStringLiteral("[%1] %2 %3")
                           .arg(QString::fromStdString(record.id), TypeDisplayName(record.type),
                                QString::fromStdString(record.shapeA));
        line += record.enabled ? QStringLiteral(" [on]") : QStringLiteral(" [off]");
        if (!record.shapeB.empty())
            line += QStringLiteral(" -> %1").arg(QString::fromStdString(record.shapeB));
        // 'g' with 6 significant digits shortens values, so 12.3456789 prints as 12.3457. Angles
        // get a " deg" suffix and other types print no value.
        if (record.type == AssemblyMvpDistance)
            line += QStringLiteral(" = %1").arg(QString::number(record.value, 'g', 6));
        else if (record.type == AssemblyMvpAngle)
            line += QStringLiteral(" = %1 deg").arg(QString::number(record.value, 'g', 6));
        // The axis is printed only for Concentric. Other types keep axisHint 0, which would
        // otherwise read as X.
        if (record.type == AssemblyMvpConcentric)
            line += QStringLiteral(" axis=%1").arg(AxisLetter(record.axisHint));
        if (!record.refGeomA.empty())
            line += QStringLiteral(" refA=%1").arg(QString::fromStdString(record.refGeomA));
        if (!record.refGeomB.empty())
            line += QStringLiteral(" refB=%1").arg(QString::fromStdString(record.refGeomB));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
