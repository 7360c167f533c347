// New constraints from the current selection: a face picked on a shape gives the record that
// face's reference, a whole shape only its name.
#include "AssemblyMvpStore.h"
#include "AssemblyText.h"

#include "AssemblyGeometryHelper.h"
#include "AssemblyMvpJudge.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <TopAbs_ShapeEnum.hxx>

#include <set>

namespace {

using assembly_text::SetMessage;
using assembly_text::Utf8;

// Name treated as unstable; shapes carrying it or an empty name are never recorded in a
// constraint.
const char kDefaultName[] = "Default_Name";

bool IsStableName(const std::string& name)
{
    return !name.empty() && name != kDefaultName;
}

// The axis of the longest side of the shape's box; ties go to Y, then Z.
int LongestBoxAxis(const TopoDS_Shape& shape)
{
    double centre[3];
    double size[3];
    // If the box fails, the result falls back to 0 (X). Example of the tie rule: sizes (2, 5, 5)
    // give Y.
    if (!assembly_mvp::BoxCentre(shape, centre, size))
        return 0;
    if (size[1] >= size[0] && size[1] >= size[2])
        return 1;
    if (size[2] >= size[0] && size[2] >= size[1])
        return 2;
    return 0;
}

} // namespace

// Any type other than the first four gets the Parallel wording.
QString AssemblyMvpStore::NeedsTwoShapesText(std::int32_t type)
{
    switch (type) {
    case AssemblyMvpCoincident:
        return tr("Assembly MVP Coincident requires at least two selected shapes.");
    case AssemblyMvpConcentric:
        return tr("Assembly MVP Concentric requires at least two selected shapes.");
    case AssemblyMvpDistance:
        return tr("Assembly MVP Distance requires at least two selected shapes.");
    case AssemblyMvpAngle:
        return tr("Assembly MVP Angle requires at least two selected shapes.");
    default:
        return tr("Assembly MVP Parallel requires at least two selected shapes.");
    }
}

// Builds one entry per distinct stable shape name, in selection order, so the first entry becomes
// shapeA and the second shapeB. A picked face is credited to the shape whose label owns the face's
// label and also carries an encoded face reference. Faces without a label or without a stably
// named owner are skipped. Returns false, with a message, when nothing is selected or nothing
// usable remains.
bool AssemblyMvpStore::CollectSelectionWithRefs(std::vector<AssemblyMvpSelectionEntry>& entries, QString* text)
{
    entries.clear();
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (selection.empty()) {
        SetMessage(text, tr("Assembly MVP: no shapes selected."));
        return false;
    }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::set<std::string> taken;
    for (const TopoDS_Shape& selected : selection) {
        if (selected.IsNull())
            continue;
        std::string name;
        std::string reference;
        if (selected.ShapeType() == TopAbs_FACE) {
            // The face's own sub-shape label lies directly under the label of its shape.
            const TDF_Label faceLabel = labels->GetShapeLabelWithFace(selected);
            if (faceLabel.IsNull())
                continue;
            const TDF_Label owner = faceLabel.Father();
            name = labels->GetShapeNameByLabel(owner);
            if (!IsStableName(name))
                continue;
            TopoDS_Shape face = selected;
            reference = AssemblyGeometryHelper::EncodeRefGeom(face);
        } else {
            name = labels->GetShapeName(&selected);
            if (!IsStableName(name))
                continue;
        }
        // The first pick of a shape decides its face reference.
        if (taken.insert(name).second)
            entries.push_back(AssemblyMvpSelectionEntry{name, reference});
    }
    if (entries.empty()) {
        SetMessage(text, tr("Assembly MVP: selected shapes do not have stable names."));
        return false;
    }
    return true;
}

// Like CollectSelectionWithRefs but collects names only, deduplicated in selection order, with no
// face references.
bool AssemblyMvpStore::CollectSelectedNames(std::vector<std::string>& names, QString* text)
{
    names.clear();
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (selection.empty()) {
        SetMessage(text, tr("Assembly MVP: no shapes selected."));
        return false;
    }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::set<std::string> taken;
    for (const TopoDS_Shape& selected : selection) {
        if (selected.IsNull())
            continue;
        const std::string name = labels->GetShapeName(&selected);
        if (IsStableName(name) && taken.insert(name).second)
            names.push_back(name);
    }
    if (names.empty()) {
        SetMessage(text, tr("Assembly MVP: selected shapes do not have stable names."));
        return false;
    }
    return true;
}

// Shared by the five two-shape adders. Only the first two entries are used and any further picks
// are ignored. Distance collects names only, so a Distance added here has no face references and
// the solver places it by box centres.
bool AssemblyMvpStore::AddPairFromSelection(std::int32_t type, double value, QString* message)
{
    std::vector<AssemblyMvpSelectionEntry> entries;
    if (type == AssemblyMvpDistance) {
        std::vector<std::string> names;
        if (!CollectSelectedNames(names, message))
            return false;
        for (const std::string& name : names)
            entries.push_back(AssemblyMvpSelectionEntry{name, std::string()});
    } else if (!CollectSelectionWithRefs(entries, message)) {
        return false;
    }
    if (entries.size() < 2) {
        SetMessage(message, NeedsTwoShapesText(type));
        return false;
    }
    const AssemblyMvpSelectionEntry& first = entries[0];
    const AssemblyMvpSelectionEntry& second = entries[1];
    int axis = 0;
    // For Concentric, the axisHint comes from the longest side of the first shape's box. The
    // solver uses it as the shared axis when face references cannot give a transform.
    if (type == AssemblyMvpConcentric) {
        AssemblyMvpResolvedShape resolved;
        if (!ResolveShapeByName(first.name, resolved)) {
            SetMessage(message, tr("Assembly MVP: failed to resolve the reference shape."));
            return false;
        }
        axis = LongestBoxAxis(resolved.shape);
    } else if (type == AssemblyMvpDistance && value < 0.0) {
        SetMessage(message, tr("Assembly MVP Distance must be non-negative."));
        return false;
    }

    PushUndoSnapshot();
    AssemblyMvpConstraint record = NewConstraint(type);
    record.shapeA = first.name;
    record.shapeB = second.name;
    // The value is stored only for Distance and Angle; other types keep whatever NewConstraint
    // set.
    if (type == AssemblyMvpDistance || type == AssemblyMvpAngle)
        record.value = value;
    // Stays 0 for every type but Concentric.
    record.axisHint = axis;
    record.refGeomA = first.refGeom;
    record.refGeomB = second.refGeom;
    m_constraints.push_back(record);
    // Adding a constraint invalidates the redo list.
    m_redo.clear();

    const QString a = Utf8(first.name);
    const QString b = Utf8(second.name);
    switch (type) {
    case AssemblyMvpCoincident:
        SetMessage(message, tr("Assembly MVP added Coincident: %1 -> %2").arg(a, b));
        break;
    case AssemblyMvpConcentric:
        SetMessage(message, tr("Assembly MVP added Concentric(%1): %2 -> %3").arg(AxisLetter(axis), a, b));
        break;
    case AssemblyMvpDistance:
        SetMessage(message, tr("Assembly MVP added Distance(%1): %2 -> %3").arg(QString::number(value, 'g', 6), a, b));
        break;
    case AssemblyMvpAngle:
        SetMessage(message,
                   tr("Assembly MVP added Angle(%1 deg): %2 -> %3").arg(QString::number(value, 'g', 6), a, b));
        break;
    default:
        SetMessage(message, tr("Assembly MVP added Parallel: %1 -> %2").arg(a, b));
        break;
    }
    return true;
}

bool AssemblyMvpStore::AddCoincidentFromSelection(QString* message)
{
    return AddPairFromSelection(AssemblyMvpCoincident, 0.0, message);
}

bool AssemblyMvpStore::AddConcentricFromSelection(QString* message)
{
    return AddPairFromSelection(AssemblyMvpConcentric, 0.0, message);
}

bool AssemblyMvpStore::AddDistanceFromSelection(double distance, QString* message)
{
    return AddPairFromSelection(AssemblyMvpDistance, distance, message);
}

bool AssemblyMvpStore::AddAngleFromSelection(double angleDeg, QString* message)
{
    return AddPairFromSelection(AssemblyMvpAngle, angleDeg, message);
}

bool AssemblyMvpStore::AddParallelFromSelection(QString* message)
{
    return AddPairFromSelection(AssemblyMvpParallel, 0.0, message);
}

// Needs exactly one distinct stable name. Selecting two faces of the same shape still counts as
// one. The anchor is the shape's current box centre, so the new Fix holds the shape where it is
// now.
bool AssemblyMvpStore::AddFixFromSelection(QString* message)
{
    std::vector<std::string> names;
    if (!CollectSelectedNames(names, message))
        return false;
    if (names.size() != 1) {
        SetMessage(message, tr("Assembly MVP Fix requires exactly one selected shape."));
        return false;
    }
    AssemblyMvpResolvedShape resolved;
    if (!ResolveShapeByName(names.front(), resolved)) {
        SetMessage(message, tr("Assembly MVP: failed to resolve selected shape."));
        return false;
    }
    PushUndoSnapshot();
    AssemblyMvpConstraint record = NewConstraint(AssemblyMvpFix);
    record.shapeA = names.front();
    record.anchorX = resolved.centerX;
    record.anchorY = resolved.centerY;
    record.anchorZ = resolved.centerZ;
    m_constraints.push_back(record);
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP added Fix: %1").arg(Utf8(names.front())));
    return true;
}

// Adds one Fix per resolvable selected name and skips the others. If none was added, the snapshot
// is dropped so the undo list gains no empty step.
bool AssemblyMvpStore::AddFixesFromSelection(QString* message)
{
    std::vector<std::string> names;
    if (!CollectSelectedNames(names, message))
        return false;
    PushUndoSnapshot();
    int added = 0;
    for (const std::string& name : names) {
        AssemblyMvpResolvedShape resolved;
        if (!ResolveShapeByName(name, resolved))
            continue;
        AssemblyMvpConstraint record = NewConstraint(AssemblyMvpFix);
        record.shapeA = name;
        record.anchorX = resolved.centerX;
        record.anchorY = resolved.centerY;
        record.anchorZ = resolved.centerZ;
        m_constraints.push_back(record);
        ++added;
    }
    if (added == 0) {
        DropLastSnapshot();
        SetMessage(message, tr("Assembly MVP: failed to add Fix constraints for the current selection."));
        return false;
    }
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP added %1 Fix constraints.").arg(added));
    return true;
}
