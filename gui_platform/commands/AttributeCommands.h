#pragma once
// Undoable changes of one display attribute of document shapes: colour, enabled flag,
// material, transparency and visibility of one shape, and the visibility of many at once.
// Each single-shape command reads the value it replaces when it is built (or re-targeted).
// The attribute lives in the shape's label and is written inside a document command (the one
// open, else one of its own), so the document counts as changed and its undo and redo take
// the value back and bring it again; the geometry viewer is asked to redraw the shape.
// Status: 0 after a run that wrote, or that found nothing to change (then the command is not
// undoable and no history keeps it); 1 otherwise.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QColor>
#include <QString>

#include <TopoDS_Shape.hxx>

#include <functional>
#include <string>
#include <vector>

// The geometry viewer's redraw of the shape's attributes; nothing without a viewer.
OVRA_GUI_PLATFORM_EXPORT void RefreshShapeAttributesInViewer(const TopoDS_Shape& shape);

// The write inside a document command: the open one takes it along, else one opened here is
// committed (aborted when the write changed nothing or threw; a throw goes on). 1 when it
// wrote (or joined an open command), 0 when it changed nothing, -1 without a document.
OVRA_GUI_PLATFORM_EXPORT int WriteInDocumentCommand(const std::function<void()>& write);

// The shared body of the five single-shape commands: a target, the new value and the old one.
template <typename Value>
class ShapeAttributeCommand : public IUICommand
{
public:
    // True when there is a target shape.
    bool CanExecute() override { return !m_shape.IsNull(); }
    void Execute() override
    {
        if (!CanExecute())
            return;
        const int written = WriteInDocumentCommand([this] { Store(m_newValue); });
        if (written < 0)
            return;
        SetUndoable(written > 0);
        RefreshShapeAttributesInViewer(m_shape);
        m_nStatus = 0;
    }
    // The document's own undo and redo of the write give the old and the new value back.
    bool Undo() override { return CanStep() && RunDocumentUndo(this, {}, RefreshHook(), false); }
    bool Redo() override { return CanStep() && RunDocumentRedo(this, {}, RefreshHook(), false); }

    const TopoDS_Shape& GetShape() const { return m_shape; }
    const Value& GetNewValue() const { return m_newValue; }
    const Value& GetOldValue() const { return m_oldValue; }

protected:
    ShapeAttributeCommand(const TopoDS_Shape& shape, const Value& value) : m_shape(shape), m_newValue(value) {}

    virtual void Store(const Value& value) = 0;

    TopoDS_Shape m_shape;
    Value m_newValue;
    Value m_oldValue{};

private:
    // A run that wrote nothing has nothing of the document to take back.
    bool CanStep() const { return !m_shape.IsNull() && IsUndoable(); }
    Hook RefreshHook() const
    {
        const TopoDS_Shape shape = m_shape;
        return [shape] { RefreshShapeAttributesInViewer(shape); };
    }
};

class OVRA_GUI_PLATFORM_EXPORT ShapeColorCommand : public ShapeAttributeCommand<QColor>
{
public:
    ShapeColorCommand(const TopoDS_Shape& shape, const QColor& color);
    void SetTarget(const TopoDS_Shape& shape, const QColor& color);

private:
    void ReadOld();
    void Store(const QColor& value) override;
};

class OVRA_GUI_PLATFORM_EXPORT ShapeEnabledCommand : public ShapeAttributeCommand<bool>
{
public:
    // An empty shape keeps the old value true.
    ShapeEnabledCommand(const TopoDS_Shape& shape, bool enabled);
    void SetTarget(const TopoDS_Shape& shape, bool enabled);

private:
    void ReadOld();
    void Store(const bool& value) override;
};

class OVRA_GUI_PLATFORM_EXPORT ShapeMaterialCommand : public ShapeAttributeCommand<QString>
{
public:
    ShapeMaterialCommand(const TopoDS_Shape& shape, const QString& material);
    void SetTarget(const TopoDS_Shape& shape, const QString& material);

private:
    void ReadOld();
    void Store(const QString& value) override;
};

class OVRA_GUI_PLATFORM_EXPORT ShapeTransparencyCommand : public ShapeAttributeCommand<double>
{
public:
    ShapeTransparencyCommand(const TopoDS_Shape& shape, double transparency);
    void SetTarget(const TopoDS_Shape& shape, double transparency);

private:
    void ReadOld();
    void Store(const double& value) override;
};

class OVRA_GUI_PLATFORM_EXPORT ShapeVisibilityCommand : public ShapeAttributeCommand<bool>
{
public:
    ShapeVisibilityCommand(const TopoDS_Shape& shape, bool visible);
    void SetTarget(const TopoDS_Shape& shape, bool visible);

private:
    void ReadOld();
    void Store(const bool& value) override;
};

// One shape of a batch, by its label's entry text (for example 0:1:1:3).
struct ShapeVisibilityChange
{
    std::string entry;
    bool visibleBefore = true;
    bool visibleAfter = true;
};

// Shows and hides many shapes in one step. Entries whose label or shape is gone are skipped;
// a batch that changed nothing fails (status 1).
class OVRA_GUI_PLATFORM_EXPORT BatchShapeVisibilityCommand : public IUICommand
{
public:
    explicit BatchShapeVisibilityCommand(std::vector<ShapeVisibilityChange> changes);

    // A non-empty list and an active document.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override { return Apply(false); }
    bool Redo() override { return Apply(true); }

    const std::vector<ShapeVisibilityChange>& GetChanges() const { return m_changes; }

private:
    // Writes the after (or before) values; true when at least one shape was changed, after
    // which trees, viewer and selection are refreshed once.
    bool Apply(bool after);

    std::vector<ShapeVisibilityChange> m_changes;
};
