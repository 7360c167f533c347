/*
 * Undoable commands that change one attribute of a shape (colour, enabled flag, material,
 * transparency, visibility), plus a batch visibility command, a viewer refresh helper and a helper
 * that runs a write inside a document transaction. Each single-shape command keeps its shape, new
 * value and old value. The constructor and SetTarget both call ReadOld after setting the shape, so
 * the old value always belongs to the current target. Store writes a value through the label
 * manager. The batch command resolves label entries to shapes and writes either the before or the
 * after visibility of every entry.
 */
#include "AttributeCommands.h"

#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDocStd_Document.hxx>

#include <exception>

namespace {

ShapeLabelMgr* Labels()
{
    return ShapeLabelMgr::GetInstance();
}

} // namespace

void RefreshShapeAttributesInViewer(const TopoDS_Shape& shape)
{
    // Does nothing when the GUI manager has no geometry viewer.
    if (SarnBasicViewer* viewer = SarnTopGUIManager::GetInstance()->GetGeometryViewer())
        viewer->RefreshShapeAttributes(shape);
}

// Answers -1 with no document, 1 when the write ran and is kept, and 0 when the commit refuses. An
// exception aborts the transaction opened here and is rethrown.
int WriteInDocumentCommand(const std::function<void()>& write)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return -1;
    // A command that is already open is joined rather than nested. The caller's transaction then
    // holds the write.
    if (doc->HasOpenCommand()) {
        write();
        return 1;
    }
    doc->NewCommand();
    try {
        write();
    } catch (...) {
        if (doc->HasOpenCommand())
            doc->AbortCommand();
        throw;
    }
    // The write may itself close the command, in which case there is nothing left to commit.
    if (!doc->HasOpenCommand())
        return 1;
    // An empty transaction is no step of the document's undo list.
    return doc->CommitCommand() ? 1 : 0;
}

// ---- colour -----------------------------------------------------------------------------------

ShapeColorCommand::ShapeColorCommand(const TopoDS_Shape& shape, const QColor& color)
    : ShapeAttributeCommand(shape, color)
{
    // The old value is read at construction, before any Store, so it records the state at that
    // moment.
    ReadOld();
}

void ShapeColorCommand::SetTarget(const TopoDS_Shape& shape, const QColor& color)
{
    m_shape = shape;
    m_newValue = color;
    ReadOld();
}

void ShapeColorCommand::ReadOld()
{
    // Starts from 0,0,0, which stays unless the label manager fills the components. Alpha is
    // always 1.
    double red = 0.0, green = 0.0, blue = 0.0;
    Labels()->GetShapeColor(m_shape, red, green, blue);
    m_oldValue = QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), 1.0f);
}

void ShapeColorCommand::Store(const QColor& value)
{
    // Stores the red, green and blue fractions; the colour's alpha is not stored.
    double red = value.redF(), green = value.greenF(), blue = value.blueF();
    Labels()->SetShapeColor(m_shape, red, green, blue);
}

// ---- enabled flag -----------------------------------------------------------------------------

ShapeEnabledCommand::ShapeEnabledCommand(const TopoDS_Shape& shape, bool enabled)
    : ShapeAttributeCommand(shape, enabled)
{
    ReadOld();
}

void ShapeEnabledCommand::SetTarget(const TopoDS_Shape& shape, bool enabled)
{
    m_shape = shape;
    m_newValue = enabled;
    ReadOld();
}

void ShapeEnabledCommand::ReadOld()
{
    // A null shape keeps true as its old enabled value instead of asking the label manager.
    m_oldValue = true;
    if (!m_shape.IsNull())
        m_oldValue = Labels()->GetIsShapeEnabled(m_shape);
}

void ShapeEnabledCommand::Store(const bool& value)
{
    Labels()->SetIsShapeEnabled(m_shape, value);
}

// ---- material ---------------------------------------------------------------------------------

ShapeMaterialCommand::ShapeMaterialCommand(const TopoDS_Shape& shape, const QString& material)
    : ShapeAttributeCommand(shape, material)
{
    ReadOld();
}

void ShapeMaterialCommand::SetTarget(const TopoDS_Shape& shape, const QString& material)
{
    m_shape = shape;
    m_newValue = material;
    ReadOld();
}

void ShapeMaterialCommand::ReadOld()
{
    m_oldValue = QString::fromStdString(Labels()->GetShapeMaterial(m_shape));
}

void ShapeMaterialCommand::Store(const QString& value)
{
    // Stored as UTF-8 bytes, and ReadOld reads them back with fromStdString, which also decodes
    // UTF-8.
    Labels()->SetShapeMaterial(m_shape, value.toUtf8().toStdString());
}

// ---- transparency -----------------------------------------------------------------------------

ShapeTransparencyCommand::ShapeTransparencyCommand(const TopoDS_Shape& shape, double transparency)
    : ShapeAttributeCommand(shape, transparency)
{
    ReadOld();
}

void ShapeTransparencyCommand::SetTarget(const TopoDS_Shape& shape, double transparency)
{
    m_shape = shape;
    m_newValue = transparency;
    ReadOld();
}

void ShapeTransparencyCommand::ReadOld()
{
    m_oldValue = Labels()->GetShapeTransparent(m_shape);
}

void ShapeTransparencyCommand::Store(const double& value)
{
    Labels()->SetShapeTransparent(m_shape, value);
}

// ---- visibility -------------------------------------------------------------------------------

ShapeVisibilityCommand::ShapeVisibilityCommand(const TopoDS_Shape& shape, bool visible)
    : ShapeAttributeCommand(shape, visible)
{
    ReadOld();
}

void ShapeVisibilityCommand::SetTarget(const TopoDS_Shape& shape, bool visible)
{
    m_shape = shape;
    m_newValue = visible;
    ReadOld();
}

void ShapeVisibilityCommand::ReadOld()
{
    m_oldValue = Labels()->GetShapeVisibilty(m_shape);
}

void ShapeVisibilityCommand::Store(const bool& value)
{
    Labels()->SetShapeVisibilty(m_shape, value);
}

// ---- batch visibility -------------------------------------------------------------------------

BatchShapeVisibilityCommand::BatchShapeVisibilityCommand(std::vector<ShapeVisibilityChange> changes)
    : m_changes(std::move(changes))
{
}

bool BatchShapeVisibilityCommand::CanExecute()
{
    // Needs at least one change and an open document.
    return !m_changes.empty() && !ShapeDocMgr::GetInstance()->GetDoc().IsNull();
}

void BatchShapeVisibilityCommand::Execute()
{
    // Status 0 means at least one shape was set, and 1 means none was.
    m_nStatus = Apply(true) ? 0 : 1;
}

// after chooses visibleAfter; otherwise visibleBefore is written back. Empty entries, entries with
// no label and labels with no shape are skipped. The tree, viewer and selection are refreshed only
// when something changed.
bool BatchShapeVisibilityCommand::Apply(bool after)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull() || m_changes.empty())
        return false;
    int changed = 0;
    for (const ShapeVisibilityChange& change : m_changes) {
        if (change.entry.empty())
            continue;
        TDF_Label label;
        // Standard_False makes the lookup create no label for an unknown entry. Such an entry
        // yields a null label and is skipped.
        TDF_Tool::Label(doc->GetData(), TCollection_AsciiString(change.entry.c_str()), label, Standard_False);
        if (label.IsNull())
            continue;
        const TopoDS_Shape shape = Labels()->GetShapeByLabel(label);
        if (shape.IsNull())
            continue;
        Labels()->SetShapeVisibilty(shape, after ? change.visibleAfter : change.visibleBefore);
        ++changed;
    }
    // For example, with three entries of which two do not resolve, one shape is set and the answer
    // is true.
    if (changed == 0)
        return false;
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    gui->UpdateGeometryTreeAndViewer();
    gui->m_Slot_SelectionChanged();
    return true;
}
