#pragma once
// Commands that change a shape on its existing label through the command manager: one
// property of any parametric primitive (the property grid's edits), one property of a
// cylinder, and a shape replaced by another. Each writes its change, with the parametric
// recompute it sets off, in one document command; its undo and redo are the document's own
// for that step, followed by the viewer, so that the steps of the commands before and after
// it stay reachable.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"
#include "PrimitiveParameterAdapter.h"

#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Status: 0 stored; 2 refused (no adapter, a name the kind lacks, a value it refuses),
// nothing changed; 1 the adapter refused to store the values, nothing changed.
class OVRA_GUI_PLATFORM_EXPORT UpdatePrimitiveParameterCommand : public IUICommand
{
public:
    UpdatePrimitiveParameterCommand(const TopoDS_Shape& shape, const QString& name, const QVariant& value);
    ~UpdatePrimitiveParameterCommand() override;

    void Execute() override;
    bool CanExecute() override;
    bool Undo() override;
    bool Redo() override;

private:
    bool ApplyParams(const PrimitiveParameterMap& params);

    TopoDS_Shape m_shape;
    TDF_Label m_label;
    QString m_name;
    QVariant m_value;
    std::int32_t m_primitiveType = -1;
    bool m_executed = false;
    PrimitiveParameterMap m_oldParams;
    PrimitiveParameterMap m_newParams;
    // The edited label and the labels the parametric recompute rebuilt.
    std::vector<TDF_Label> m_touched;
    // The parametric manager's expression texts below the label, before and after.
    std::vector<std::pair<TDF_Label, std::string>> m_oldExpressions;
    std::vector<std::pair<TDF_Label, std::string>> m_newExpressions;
};

// One of "Bottom Center", "Cylinder Radius", "Cylinder Height", "Normal", "Angle" of a
// parametric cylinder. Status: 0 applied; 2 refused or a value that does not convert.
class OVRA_GUI_PLATFORM_EXPORT UpdateCylinderParameterCommand : public IUICommand
{
public:
    UpdateCylinderParameterCommand(const TopoDS_Shape& shape, const QString& name, const QVariant& value);

    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    struct Params
    {
        gp_Pnt base;
        gp_Dir axis;
        double radius = 0.0;
        double height = 0.0;
        double angle = 0.0;
    };

    bool Prepare();
    bool Apply(const Params& params);

    TopoDS_Shape m_shape;
    TDF_Label m_label;
    QString m_name;
    QVariant m_value;
    bool m_prepared = false;
    bool m_applied = false;
    Params m_old;
    Params m_new;
    std::vector<TDF_Label> m_touched;
};

// The shape stored on the old shape's label replaced by the new one. Status: 0 written;
// 1 no document; 2 refused (no label or no new shape).
class OVRA_GUI_PLATFORM_EXPORT UpdateDirectShapeCommand : public IUICommand
{
public:
    UpdateDirectShapeCommand(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape);

    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    bool Write(const TopoDS_Shape& shape);

    TopoDS_Shape m_oldShape;
    TopoDS_Shape m_newShape;
    TDF_Label m_label;
    bool m_written = false;
};
