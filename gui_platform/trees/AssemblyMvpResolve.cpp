// From a constraint's shape name to the document shape and the centre of its bounding box,
// the Fix anchors that follow it, and the auto-solve setting.
#include "AssemblyMvpStore.h"
#include "AssemblyText.h"

#include "AssemblyMvpJudge.h"
#include "ProjectState.h"
#include "ShapeLabelMgr.h"

#include <QSet>


namespace {

using assembly_text::SetMessage;

// Settings key for the auto-solve switch; when it is unset, auto-solve reads as enabled.
const char kAutoSolveKey[] = "AssemblyMvp/AutoSolveEnabled";

} // namespace

// Fails on an empty name, an unknown shape, a shape without a label, or a shape whose box cannot
// be computed. out is written only on success, so a failed call leaves the caller's value
// unchanged.
bool AssemblyMvpStore::ResolveShapeByName(const std::string& name, AssemblyMvpResolvedShape& out)
{
    if (name.empty())
        return false;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape shape = labels->GetShapeByName(name);
    if (shape.IsNull())
        return false;
    const TDF_Label label = labels->GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    double centre[3];
    if (!assembly_mvp::BoxCentre(shape, centre))
        return false;
    out.name = name;
    out.shape = shape;
    out.label = label;
    out.centerX = centre[0];
    out.centerY = centre[1];
    out.centerZ = centre[2];
    return true;
}

// Ids are trimmed and blanks are dropped. An empty set means every Fix record; otherwise only the
// listed ids are touched. Each matching Fix, enabled or not, has its anchor reset to the current
// box centre of its shape. Records whose shape cannot be resolved are skipped.
bool AssemblyMvpStore::RefreshFixAnchors(const QStringList& ids, QString* message)
{
    QSet<QString> set;
    for (const QString& id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            set.insert(trimmed);
    }
    // The snapshot is taken before any anchor changes. If nothing was refreshed it is dropped
    // again, so the undo list gains no empty step.
    PushUndoSnapshot();
    int refreshed = 0;
    for (AssemblyMvpConstraint& record : m_constraints) {
        if (record.type != AssemblyMvpFix)
            continue;
        if (!set.isEmpty() && !set.contains(QString::fromStdString(record.id)))
            continue;
        AssemblyMvpResolvedShape resolved;
        if (!ResolveShapeByName(record.shapeA, resolved))
            continue;
        record.anchorX = resolved.centerX;
        record.anchorY = resolved.centerY;
        record.anchorZ = resolved.centerZ;
        ++refreshed;
    }
    if (refreshed == 0) {
        DropLastSnapshot();
        SetMessage(message, set.isEmpty() ? tr("Assembly MVP: no Fix constraints were refreshed.")
                                          : tr("Assembly MVP: selected Fix constraints were not refreshed."));
        return false;
    }
    // A successful edit invalidates everything that could be redone.
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP refreshed %1 Fix anchors.").arg(refreshed));
    return true;
}

bool AssemblyMvpStore::IsAutoSolveEnabled() const
{
    return MakeProductSettings()->value(QLatin1String(kAutoSolveKey), true).toBool();
}

void AssemblyMvpStore::SetAutoSolveEnabled(bool enabled)
{
    MakeProductSettings()->setValue(QLatin1String(kAutoSolveKey), enabled);
}
