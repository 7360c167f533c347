// From a constraint's shape name to the document shape and the centre of its bounding box,
// the Fix anchors that follow it, and the auto-solve setting.
#include "AssemblyMvpStore.h"

#include "ProjectState.h"
#include "ShapeLabelMgr.h"

#include <QSet>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>

namespace {

const char kAutoSolveKey[] = "AssemblyMvp/AutoSolveEnabled";

void SetMessage(QString* message, const QString& text)
{
    if (message)
        *message = text;
}

} // namespace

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
    Bnd_Box box;
    try {
        BRepBndLib::Add(shape, box, true);
    } catch (const Standard_Failure&) {
        return false;
    }
    if (box.IsVoid())
        return false;
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    out.name = name;
    out.shape = shape;
    out.label = label;
    out.centerX = (xmin + xmax) / 2.0;
    out.centerY = (ymin + ymax) / 2.0;
    out.centerZ = (zmin + zmax) / 2.0;
    return true;
}

bool AssemblyMvpStore::RefreshFixAnchors(const QStringList& ids, QString* message)
{
    QSet<QString> set;
    for (const QString& id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            set.insert(trimmed);
    }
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
