/*
 * Collects visibility changes in a ChangeList, which keys each record by the entry string of its
 * label so that a shape mentioned twice keeps one record. Each Build function makes a fresh
 * ChangeList, feeds it the selected shapes or every top-level label, and takes its vector once.
 * The Build functions only read the selection and the label manager. ApplyVisibilityChanges is
 * where a command is handed to the command manager.
 */
#include "ShapeVisibilityChanges.h"

#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <string>
#include <unordered_map>

namespace {

// An empty string stands for "no label": ChangeList::Add drops any shape whose entry comes back
// empty.
std::string entryOf(const TDF_Label& label)
{
    if (label.IsNull())
        return std::string();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// Records in the order of first mention, one per label entry.
class ChangeList
{
public:
    void Add(const TopoDS_Shape& shape, bool visible)
    {
        if (shape.IsNull())
            return;
        // When the label manager returns a null label for this shape, entryOf yields an empty
        // entry and the overload below drops the shape.
        Add(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape), shape, visible);
    }

    // A top-level label with its shape.
    void Add(const TDF_Label& label, const TopoDS_Shape& shape, bool visible)
    {
        const std::string entry = entryOf(label);
        if (entry.empty())
            return;
        // On a repeat only visibleAfter changes; visibleBefore keeps the state read at the first
        // mention. For example, show-only with a visible selected top-level shape A first records
        // A as true to false, then turns it into true to true.
        const auto found = m_index.find(entry);
        if (found != m_index.end()) {
            m_changes[found->second].visibleAfter = visible;
            return;
        }
        ShapeVisibilityChange change;
        change.entry = entry;
        // Read before anything in the batch is applied, so it is the state the command starts
        // from.
        change.visibleBefore = ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape);
        change.visibleAfter = visible;
        // The index is the position push_back is about to fill, that is the size before the push.
        m_index.emplace(entry, m_changes.size());
        m_changes.push_back(std::move(change));
    }

    void AddSelection(bool visible)
    {
        // Works on a copy of the selection list; an empty selection adds nothing, and the
        // resulting empty list makes ApplyVisibilityChanges return without a command.
        const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        for (const TopoDS_Shape& shape : selection)
            Add(shape, visible);
    }

    void AddTopLevel(bool visible)
    {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        for (const TDF_Label& label : labels->GetAllShapeLabes())
            Add(label, labels->GetShapeByLabel(label), visible);
    }

    // Moves the vector out, so Take is meant to be called once, as each Build function does, after
    // all Add calls.
    std::vector<ShapeVisibilityChange> Take() { return std::move(m_changes); }

private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<ShapeVisibilityChange> m_changes;
};

} // namespace

std::vector<ShapeVisibilityChange> BuildSelectionVisibilityChanges(bool visible)
{
    ChangeList changes;
    changes.AddSelection(visible);
    return changes.Take();
}

std::vector<ShapeVisibilityChange> BuildShowAllVisibilityChanges()
{
    ChangeList changes;
    changes.AddTopLevel(true);
    return changes.Take();
}

std::vector<ShapeVisibilityChange> BuildShowOnlySelectionVisibilityChanges()
{
    ChangeList changes;
    changes.AddTopLevel(false);
    changes.AddSelection(true);
    return changes.Take();
}

void ApplyVisibilityChanges(std::vector<ShapeVisibilityChange> changes)
{
    if (changes.empty())
        return;
    // The list is moved into the command, so the caller's vector is not used after this call.
    OvraCommandManager::GetInstance()->ExecuteCommand(new BatchShapeVisibilityCommand(std::move(changes)));
}
