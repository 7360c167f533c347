/*
 * Records the entry texts of every shape label before a command. Afterwards it picks the shape the
 * command most likely created: the label with the greatest tag that is absent from the record,
 * else the last selected shape, else the shape of the label with the greatest tag. The result is
 * named by that shape's own name, or by a requested or fallback name, and generated names are made
 * unique against every existing shape name.
 */
#include "ShapeLabelSnapshot.h"

#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <set>
#include <vector>

namespace ShapeLabelSnapshots {

std::string labelEntryString(const TDF_Label& label)
{
    if (label.IsNull())
        return std::string();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

ShapeLabelSnapshot collectShapeLabelEntries()
{
    const std::vector<TDF_Label> labels = ShapeLabelMgr::GetInstance()->GetAllShapeLabes();
    ShapeLabelSnapshot snapshot;
    snapshot.reserve(labels.size());
    for (const TDF_Label& label : labels) {
        std::string entry = labelEntryString(label);
        // Null labels give empty entries and are left out of the snapshot.
        if (!entry.empty())
            snapshot.insert(std::move(entry));
    }
    return snapshot;
}

bool isUnnamedShapeName(const std::string& name) { return name.empty() || name == "Default_Name"; }

bool findNewShapeSinceSnapshot(const ShapeLabelSnapshot& snapshot, TopoDS_Shape& out)
{
    out.Nullify();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TDF_Label newest;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const std::string entry = labelEntryString(label);
        // An empty entry can never be matched, so null labels are skipped here as well.
        if (entry.empty() || snapshot.count(entry))
            continue;
        // Only each label's own last tag is compared, not its full entry path.
        if (newest.IsNull() || label.Tag() > newest.Tag())
            newest = label;
    }
    if (newest.IsNull())
        return false;
    const TopoDS_Shape shape = labels->GetShapeByLabel(newest);
    if (shape.IsNull())
        return false;
    out = shape;
    return true;
}

bool findCreatedShape(const ShapeLabelSnapshot& snapshot, TopoDS_Shape& out)
{
    if (findNewShapeSinceSnapshot(snapshot, out) && !out.IsNull())
        return true;
    // The fallbacks can return a shape that existed before the command, for example the last
    // selected one when the command added no label.
    const std::vector<TopoDS_Shape>& selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (!it->IsNull()) {
            out = *it;
            return true;
        }
    }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TDF_Label highest;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        if (highest.IsNull() || label.Tag() > highest.Tag())
            highest = label;
    }
    // With no shape labels at all, out becomes a null shape and the result is false.
    out = highest.IsNull() ? TopoDS_Shape() : labels->GetShapeByLabel(highest);
    return !out.IsNull();
}

QString resolveCommandResultName(const ShapeLabelSnapshot& snapshot, const QString& requested, const QString& fallback)
{
    TopoDS_Shape shape;
    if (findCreatedShape(snapshot, shape)) {
        const std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
        // A created shape that is unnamed or called "Default_Name" falls through to the requested
        // name, then the fallback.
        if (!isUnnamedShapeName(name))
            return QString::fromStdString(name);
    }
    return requested.isEmpty() ? fallback : requested;
}

QString uniqueGeneratedName(const QString& base)
{
    std::set<std::string> taken;
    for (const std::string& name : ShapeLabelMgr::GetInstance()->GetAllShapeNames())
        taken.insert(name);
    if (!taken.count(base.toStdString()))
        return base;
    // Returns the first free suffix. For example, base Sew with Sew and Sew_1 taken gives Sew_2.
    for (int suffix = 1;; ++suffix) {
        const QString candidate = QStringLiteral("%1_%2").arg(base, QString::number(suffix));
        if (!taken.count(candidate.toStdString()))
            return candidate;
    }
}

} // namespace ShapeLabelSnapshots
