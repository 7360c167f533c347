// The read-only folder of assembly constraints under the assembly nodes: one item per
// constraint with its type, its current status (judged as the solver would mate it), its
// details and a status colour; optionally only the constraints that carry a warning.
#include "OvraAssemblyTreeMgr.h"
#include "AssemblyText.h"

#include "AssemblyMvpJudge.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QTreeWidget>

#include <TopTools_MapOfShape.hxx>

#include <algorithm>
#include <cmath>

namespace {

using assembly_text::Number;
using assembly_text::AxisLetter;
using assembly_text::Utf8;

// Distance tolerance for the box-centre fallback checks. For example, centres 0.00005 apart still
// count as coincident.
constexpr double kFolderTolerance = 0.0001;

// Translates under the tree manager's context, so these texts share its translations.
// FillConstraintItem depends on Tr returning the same string each time it compares a status.
QString Tr(const char* text)
{
    return QCoreApplication::translate("OvraAssemblyTreeMgr", text);
}

// Text for the Type column. Any value outside the six known types shows "Unknown".
QString TypeText(std::int32_t type)
{
    switch (type) {
    case AssemblyMvpFix:
        return Tr("Fix");
    case AssemblyMvpCoincident:
        return Tr("Coincident");
    case AssemblyMvpConcentric:
        return Tr("Concentric");
    case AssemblyMvpDistance:
        return Tr("Distance");
    case AssemblyMvpAngle:
        return Tr("Angle");
    case AssemblyMvpParallel:
        return Tr("Parallel");
    default:
        return Tr("Unknown");
    }
}

// Lets callers pass null when they want only the status text.
void SetWarning(bool* warning, bool value)
{
    if (warning)
        *warning = value;
}

} // namespace

// Gives the box centre of the shape registered under the name. Returns false for an empty name,
// for a name no shape answers to, or when BoxCentre fails, and callers then ignore center.
bool ShapeCenterByName(const std::string& name, double center[3])
{
    if (name.empty())
        return false;
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByName(name);
    if (shape.IsNull())
        return false;
    return assembly_mvp::BoxCentre(shape, center);
}

// Checks run in a fixed order and the first one that decides returns. The order is: disabled (no
// warning), shape A missing, Fix (Enabled once A resolves, anchor not compared), shape B missing,
// then the face judgement or the centre fallback.
QString ConstraintStatusText(const AssemblyMvpConstraint& constraint, bool* warning)
{
    SetWarning(warning, false);
    if (!constraint.enabled)
        return Tr("Disabled");
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    if (!ShapeCenterByName(constraint.shapeA, a)) {
        SetWarning(warning, true);
        return Tr("Missing Shape A");
    }
    if (constraint.type == AssemblyMvpFix)
        return Tr("Enabled");
    if (!ShapeCenterByName(constraint.shapeB, b)) {
        SetWarning(warning, true);
        return Tr("Missing Shape B");
    }
    // Faces on both sides are judged as the solver mates them; box centres would flag every
    // correct face contact.
    bool satisfied = false;
    const assembly_mvp::FaceJudgement judgement = assembly_mvp::JudgeByFaces(constraint);
    if (judgement != assembly_mvp::FaceJudgement::NotJudged) {
        satisfied = judgement == assembly_mvp::FaceJudgement::Satisfied;
    } else {
        // Fallback when faces cannot decide: the box centres are compared instead. For example, a
        // Distance with value 10 and centres 10.00005 apart gives |10.00005 − 10| = 0.00005 ≤
        // 0.0001, so it is Satisfied.
        const double dx = std::abs(a[0] - b[0]);
        const double dy = std::abs(a[1] - b[1]);
        const double dz = std::abs(a[2] - b[2]);
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        switch (constraint.type) {
        case AssemblyMvpCoincident:
            satisfied = distance <= kFolderTolerance;
            break;
        case AssemblyMvpConcentric:
            satisfied = !assembly_mvp::DiffersAcrossAxis(a, b, constraint.axisHint, kFolderTolerance);
            break;
        case AssemblyMvpDistance:
            satisfied = std::abs(distance - constraint.value) <= kFolderTolerance;
            break;
        case AssemblyMvpAngle:
        case AssemblyMvpParallel:
            // Without faces there is nothing to judge them by.
            return Tr("Not checked");
        // Unknown types are reported as Unsatisfied and carry a warning.
        default:
            satisfied = false;
            break;
        }
    }
    if (satisfied)
        return Tr("Satisfied");
    SetWarning(warning, true);
    return Tr("Unsatisfied");
}

// Text for column 3. Fix shows its anchor, Concentric its axis, Distance its value, and every
// other type only the two shape names.
QString ConstraintDetailsText(const AssemblyMvpConstraint& constraint)
{
    const QString a = Utf8(constraint.shapeA);
    const QString b = Utf8(constraint.shapeB);
    switch (constraint.type) {
    case AssemblyMvpFix:
        return Tr("%1 | Anchor (%2, %3, %4)")
            .arg(a, Number(constraint.anchorX), Number(constraint.anchorY), Number(constraint.anchorZ));
    case AssemblyMvpConcentric:
        return Tr("%1 -> %2 | axis=%3").arg(a, b, AxisLetter(constraint.axisHint));
    case AssemblyMvpDistance:
        return Tr("%1 -> %2 | d=%3").arg(a, b, Number(constraint.value));
    default:
        return Tr("%1 -> %2").arg(a, b);
    }
}

// Tooltip shared by the id and details columns. Only the default case names the shapes.
QString ConstraintToolTipText(const AssemblyMvpConstraint& constraint)
{
    switch (constraint.type) {
    case AssemblyMvpFix:
        return QStringLiteral("(%1, %2, %3)")
            .arg(Number(constraint.anchorX), Number(constraint.anchorY), Number(constraint.anchorZ));
    case AssemblyMvpConcentric:
        return QStringLiteral("Axis %1").arg(AxisLetter(constraint.axisHint));
    case AssemblyMvpDistance:
        return Tr("Distance %1").arg(Number(constraint.value));
    default:
        return Tr("A: %1  B: %2").arg(Utf8(constraint.shapeA), Utf8(constraint.shapeB));
    }
}

// Column 2 shows "All satisfied" when there are no warnings. Column 3 reads, for example, "2 shown
// / 5 total" when filtered with 2 warnings among 5, and "5 total" otherwise.
void FillConstraintFolderItem(QTreeWidgetItem* folder, int shown, int warnings, int total, bool filtered)
{
    folder->setText(0, Tr("Constraints"));
    folder->setText(1, Tr("Constraint Folder"));
    folder->setText(2, warnings < 1 ? Tr("All satisfied") : Tr("%1 warnings").arg(warnings));
    folder->setText(3, filtered ? Tr("%1 shown / %2 total").arg(shown).arg(total) : Tr("%1 total").arg(total));
    folder->setData(0, ItemKindRole, static_cast<int>(AssemblyItemKind::ConstraintFolder));
}

void FillConstraintItem(QTreeWidgetItem* item, const AssemblyMvpConstraint& constraint)
{
    bool warning = false;
    const QString status = ConstraintStatusText(constraint, &warning);
    const QString tip = ConstraintToolTipText(constraint);
    item->setText(0, Utf8(constraint.id));
    item->setToolTip(0, tip);
    item->setText(1, TypeText(constraint.type));
    item->setText(2, status);
    item->setToolTip(2, status);
    item->setText(3, ConstraintDetailsText(constraint));
    item->setToolTip(3, tip);
    // Status colour is green by default, grey for Disabled or Not checked, and orange for any
    // other status that set the warning.
    QColor colour(0, 120, 0);
    if (status == Tr("Disabled") || status == Tr("Not checked"))
        colour = QColor(120, 120, 120);
    else if (warning)
        colour = QColor(180, 80, 0);
    item->setForeground(2, QBrush(colour));
    // The role data carry the id and both shape names, so the selection code can resolve shapes
    // from the item alone.
    item->setData(0, ItemKindRole, static_cast<int>(AssemblyItemKind::Constraint));
    item->setData(0, ConstraintIdRole, Utf8(constraint.id));
    item->setData(0, ConstraintShapeARole, Utf8(constraint.shapeA));
    item->setData(0, ConstraintShapeBRole, Utf8(constraint.shapeB));
}

// Part of each tree population. It adds nothing when the store holds no constraints.
void OvraAssemblyTreeMgr::AddConstraintFolder(int topLevelNodeItems)
{
    std::vector<AssemblyMvpConstraint> constraints = GetAssemblyMvpStore().Constraints();
    if (constraints.empty())
        return;
    // Groups constraints by type, then by id in plain string order, so "mvp_10" sorts before
    // "mvp_9".
    std::stable_sort(constraints.begin(), constraints.end(),
                     [](const AssemblyMvpConstraint& x, const AssemblyMvpConstraint& y) {
                         if (x.type != y.type)
                             return x.type < y.type;
                         return x.id < y.id;
                     });
    // Statuses are worked out first, in a list parallel to the sorted constraints, because the
    // folder's counts are needed before any child is added. FillConstraintItem works each status
    // out again for its own texts.
    std::vector<bool> warnings;
    int warningCount = 0;
    for (const AssemblyMvpConstraint& constraint : constraints) {
        bool warning = false;
        ConstraintStatusText(constraint, &warning);
        warnings.push_back(warning);
        warningCount += warning ? 1 : 0;
    }
    const int total = static_cast<int>(constraints.size());
    const int shown = m_showOnlyUnsatisfied ? warningCount : total;
    // When there is exactly one top-level node item, the folder goes under it; otherwise the
    // folder becomes a top-level item of its own.
    QTreeWidgetItem* folder = topLevelNodeItems == 1 ? new QTreeWidgetItem(m_treeWidget->topLevelItem(0))
                                                     : new QTreeWidgetItem(m_treeWidget);
    FillConstraintFolderItem(folder, shown, warningCount, total, m_showOnlyUnsatisfied);
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        if (m_showOnlyUnsatisfied && !warnings[i])
            continue;
        auto* item = new QTreeWidgetItem(folder);
        FillConstraintItem(item, constraints[i]);
        // Only shown items enter the id map, so with the filter on, satisfied constraints have no
        // entry.
        m_itemsByConstraintId[Utf8(constraints[i].id)] = item;
    }
    folder->setExpanded(true);
}

void OvraAssemblyTreeMgr::m_Slot_ToggleUnsatisfiedConstraintFilter()
{
    // The whole tree is rebuilt, because both the folder's counts and its rows depend on the
    // filter.
    m_showOnlyUnsatisfied = !m_showOnlyUnsatisfied;
    PopulateTree();
}

namespace {

// Constraint items add both named shapes and stop there. Assembly and part items add their own
// shape, then recurse into their children. Any other kind, such as the constraint folder, adds
// nothing, and its children are not visited.
void AddItemShapesToSelection(QTreeWidgetItem* item)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    const int kind = ItemKind(item);
    if (kind == static_cast<int>(AssemblyItemKind::Constraint)) {
        for (int role : {ConstraintShapeARole, ConstraintShapeBRole}) {
            const std::string name = item->data(0, role).toString().toStdString();
            if (name.empty())
                continue;
            const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByName(name);
            if (!shape.IsNull())
                selection->AddToSelectionList(shape);
        }
        return;
    }
    if (kind != static_cast<int>(AssemblyItemKind::Assembly) && kind != static_cast<int>(AssemblyItemKind::Part))
        return;
    const TopoDS_Shape shape = ResolveItemShape(item);
    if (!shape.IsNull())
        selection->AddToSelectionList(shape);
    for (int i = 0; i < item->childCount(); ++i)
        AddItemShapesToSelection(item->child(i));
}

// Counts the levels of the subtree, including the item itself: a leaf gives 1, and an assembly
// with part children gives 2.
int SubtreeDepth(const QTreeWidgetItem* item)
{
    int deepest = 0;
    for (int i = 0; i < item->childCount(); ++i)
        deepest = std::max(deepest, SubtreeDepth(item->child(i)));
    return deepest + 1;
}

} // namespace

// Rebuilds the global selection from the tree's selected items on every change. The selection is
// cleared first, even when there is no tree widget.
void OvraAssemblyTreeMgr::m_Slot_onSelectionChanged()
{
    OvraSelectionMgr::GetInstance()->ClearSelList();
    if (!m_treeWidget)
        return;
    const QList<QTreeWidgetItem*> selected = m_treeWidget->selectedItems();
    int constraints = 0;
    int depth = 0;
    for (QTreeWidgetItem* item : selected) {
        if (ItemKind(item) == static_cast<int>(AssemblyItemKind::Constraint))
            ++constraints;
        AddItemShapesToSelection(item);
        depth = std::max(depth, SubtreeDepth(item));
    }
    // Shapes are counted with their location stripped. The same part placed twice, or picked both
    // directly and through its assembly, therefore counts as one part.
    TopTools_MapOfShape distinct;
    for (const TopoDS_Shape& shape : OvraSelectionMgr::GetInstance()->GetshapeListNoptr())
        distinct.Add(shape.Located(TopLoc_Location()));
    if (!selected.isEmpty())
        m_selectionSummary = tr("Assembly: %1 nodes, %2 parts, %3 constraints, depth %4")
                                 .arg(selected.size())
                                 .arg(distinct.Extent())
                                 .arg(constraints)
                                 .arg(depth);
    else
        m_selectionSummary.clear();
    // Also emitted when nothing is selected, in which case the summary is empty.
    Q_EMIT m_assemblyTree_signal_SelectionChanged();
}
