/*
 * Checks the shape list in CanExecute. Execute sums the kernel's mass property over all shapes for
 * volume or area, or takes it from the first shape alone for length, then prints the number.
 */
#include "MeasureCommand.h"

#include "CommandMessages.h"

#include <QCoreApplication>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

namespace {

const char* const kContext = "MeasureCommand";

void Report(const char* text, double value)
{
    // Six significant digits in 'g' form: a volume of 1234567.0 prints as 1.23457e+06.
    ovra_commands::Output(0, QCoreApplication::translate(kContext, text) + QString::number(value, 'g', 6));
}

} // namespace

MeasureCommand::MeasureCommand(std::int32_t kind)
    : m_kind(kind)
{
    // Nothing in the document changes, so the command is not kept on the undo stack.
    SetUndoable(false);
}

bool MeasureCommand::CanExecute()
{
    if (m_shapes.empty()) {
        m_nStatus = 7;
        return false;
    }
    if (m_kind == 2 && m_shapes.size() > 1) {
        m_nStatus = 2;
        return false;
    }
    for (const TopoDS_Shape& shape : m_shapes) {
        if (shape.IsNull()) {
            m_nStatus = 2;
            return false;
        }
    }
    return true;
}

void MeasureCommand::Execute()
{
    // Cleared first, since the cases add to it; an unknown kind reports nothing and still ends
    // with status 0.
    m_result = 0.0;
    switch (m_kind) {
    case 0:
        for (const TopoDS_Shape& shape : m_shapes) {
            GProp_GProps props;
            BRepGProp::VolumeProperties(shape, props, Standard_False, Standard_False, Standard_False);
            m_result += props.Mass();
        }
        Report(QT_TRANSLATE_NOOP("MeasureCommand", " Volume is: "), m_result);
        break;
    case 1:
        for (const TopoDS_Shape& shape : m_shapes) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(shape, props, Standard_False, Standard_False);
            m_result += props.Mass();
        }
        Report(QT_TRANSLATE_NOOP("MeasureCommand", " Area is: "), m_result);
        break;
    case 2:
        if (!m_shapes.empty()) {
            GProp_GProps props;
            BRepGProp::LinearProperties(m_shapes.front(), props, Standard_False, Standard_False);
            m_result = props.Mass();
        }
        Report(QT_TRANSLATE_NOOP("MeasureCommand", " Length is: "), m_result);
        break;
    default:
        break;
    }
    m_nStatus = 0;
}
