#include "ParameterUpdateCommands.h"

#include "CylinderShapeParaCreator.h"
#include "IGeometryEditCommand.h"
#include "ParameterDisplayNames.h"
#include "ParametricFeatureManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QVector3D>

#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace PDN = ParameterDisplayNames;

namespace {

// After a label's parameters were written and its shape rebuilt in place: the parametric
// dependents recomputed without a document transaction of their own, or the display swapped
// to the new shape.
void AfterParametersWritten(const TDF_Label& label, const TopoDS_Shape& oldShape,
                            const std::function<void(ParametricFeatureManager&)>& markDirty)
{
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    if (parametric.IsEnabled()) {
        markDirty(parametric);
        parametric.RecomputeAllDirty(false);
        parametric.ClearPendingParametricTransaction();
    } else {
        const TopoDS_Shape newShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        if (!newShape.IsNull()) {
            if (!oldShape.IsNull()) {
                gui->UpdateShapeToDocNoUpdateTree(oldShape, newShape);
            } else if (SarnBasicViewer* viewer = gui->GetDEDOzadad()) {
                viewer->RefreshShapeFromLabel(label, newShape);
            }
        }
    }
    gui->UpdateGeometryTreeAndViewer();
}

} // namespace

// ---- one property of any primitive ------------------------------------------------------------

UpdatePrimitiveParameterCommand::UpdatePrimitiveParameterCommand(const TopoDS_Shape& shape, const QString& name,
                                                                 const QVariant& value)
    : m_shape(shape)
    , m_name(name)
    , m_value(value)
{
    if (shape.IsNull())
        return;
    m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    m_primitiveType = ShapeLabelMgr::GetInstance()->GetPrimitiveType(shape);
}

UpdatePrimitiveParameterCommand::~UpdatePrimitiveParameterCommand() = default;

bool UpdatePrimitiveParameterCommand::CanExecute()
{
    return !m_shape.IsNull() && !m_label.IsNull() && m_primitiveType >= 0 &&
           GetPrimitiveParameterAdapter(m_primitiveType) != nullptr;
}

void UpdatePrimitiveParameterCommand::Execute()
{
    if (!CanExecute()) {
        m_nStatus = 2;
        return;
    }
    const PrimitiveParameterAdapter* adapter = GetPrimitiveParameterAdapter(m_primitiveType);
    if (!adapter->loadParams(m_label, m_oldParams)) {
        m_nStatus = 2;
        return;
    }
    m_newParams = m_oldParams;
    if (!adapter->applyParam(m_name, m_value, m_newParams)) {
        m_nStatus = 2;
        return;
    }
    m_executed = true;
    m_nStatus = ApplyParams(m_newParams) ? 0 : 1;
}

bool UpdatePrimitiveParameterCommand::ApplyParams(const PrimitiveParameterMap& params)
{
    const PrimitiveParameterAdapter* adapter = GetPrimitiveParameterAdapter(m_primitiveType);
    if (!adapter)
        return false;
    const TopoDS_Shape oldShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(m_label);
    if (!adapter->storeParams(m_label, params))
        return false;
    const TDF_Label label = m_label;
    AfterParametersWritten(m_label, oldShape,
                           [adapter, label](ParametricFeatureManager& manager) { adapter->markParamsDirty(label, manager); });
    return true;
}

bool UpdatePrimitiveParameterCommand::Undo()
{
    return m_executed && ApplyParams(m_oldParams);
}

bool UpdatePrimitiveParameterCommand::Redo()
{
    return m_executed && ApplyParams(m_newParams);
}

// ---- one property of a cylinder ---------------------------------------------------------------

UpdateCylinderParameterCommand::UpdateCylinderParameterCommand(const TopoDS_Shape& shape, const QString& name,
                                                               const QVariant& value)
    : m_shape(shape)
    , m_name(name)
    , m_value(value)
{
    if (!shape.IsNull())
        m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

bool UpdateCylinderParameterCommand::CanExecute()
{
    if (m_shape.IsNull() || m_label.IsNull())
        return false;
    return m_name == PDN::CylinderBottomCenter || m_name == PDN::CylinderRadius || m_name == PDN::CylinderHeight ||
           m_name == PDN::Normal || m_name == PDN::Angle;
}

void UpdateCylinderParameterCommand::Execute()
{
    if (!CanExecute() || !Prepare()) {
        m_nStatus = 2;
        return;
    }
    m_nStatus = Apply(m_new) ? 0 : 1;
}

bool UpdateCylinderParameterCommand::Prepare()
{
    Params read;
    CylinderShapeParaCreator().GetParameter(m_label, read.base, read.axis, read.radius, read.height, read.angle);
    Params changed = read;
    if (m_name == PDN::CylinderBottomCenter || m_name == PDN::Normal) {
        if (!m_value.canConvert<QVector3D>())
            return false;
        const QVector3D v = m_value.value<QVector3D>();
        const gp_XYZ xyz(v.x(), v.y(), v.z());
        if (m_name == PDN::CylinderBottomCenter) {
            changed.base = gp_Pnt(xyz);
        } else {
            if (xyz.SquareModulus() <= 1e-12)
                return false;
            changed.axis = gp_Dir(xyz);
        }
    } else {
        bool ok = false;
        const double number = m_value.toDouble(&ok);
        if (!ok)
            return false;
        if (m_name == PDN::CylinderRadius)
            changed.radius = number;
        else if (m_name == PDN::CylinderHeight)
            changed.height = number;
        else
            changed.angle = number;
    }
    m_old = read;
    m_new = changed;
    m_prepared = true;
    return true;
}

bool UpdateCylinderParameterCommand::Apply(const Params& params)
{
    const TopoDS_Shape oldShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(m_label);
    CylinderShapeParaCreator creator;
    creator.SetShapeParameter(m_label, params.base, params.axis, params.radius, params.height, params.angle);
    creator.UpdateShape(m_label);
    const TDF_Label label = m_label;
    AfterParametersWritten(m_label, oldShape, [label](ParametricFeatureManager& manager) {
        for (const char* name : {"Base Point", "Normal", "Bottom Radius", "Height", "Angle"})
            manager.MarkDirtyFromParam(FindParameterLabelByName(label, name));
    });
    return true;
}

bool UpdateCylinderParameterCommand::Undo()
{
    return m_prepared && Apply(m_old);
}

bool UpdateCylinderParameterCommand::Redo()
{
    return m_prepared && Apply(m_new);
}

// ---- a shape replaced on its label ------------------------------------------------------------

UpdateDirectShapeCommand::UpdateDirectShapeCommand(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape)
    : m_oldShape(oldShape)
    , m_newShape(newShape)
{
    if (!oldShape.IsNull())
        m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(oldShape);
}

bool UpdateDirectShapeCommand::CanExecute()
{
    return !m_label.IsNull() && !m_newShape.IsNull();
}

bool UpdateDirectShapeCommand::Write(const TopoDS_Shape& shape)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (m_label.IsNull() || shape.IsNull() || doc.IsNull())
        return false;
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    if (tool.IsNull())
        return false;
    tool->SetShape(m_label, shape);
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return true;
}

void UpdateDirectShapeCommand::Execute()
{
    if (!CanExecute()) {
        m_nStatus = 2;
        return;
    }
    m_nStatus = Write(m_newShape) ? 0 : 1;
}

bool UpdateDirectShapeCommand::Undo()
{
    return Write(m_oldShape);
}

bool UpdateDirectShapeCommand::Redo()
{
    return Write(m_newShape);
}
