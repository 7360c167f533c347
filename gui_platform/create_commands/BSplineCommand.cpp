/*
 * Builds one B-spline through m_controlPoints with BSplineShapeParaCreator, run through the
 * ShapeCreateCommand base. CanExecute tests only the point count, and undo and redo are the base's
 * creation steps.
 */
#include "BSplineCommand.h"

#include "BSplineShapeParaCreator.h"

#include <QtGlobal>

BSplineCommand::BSplineCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "BSpline OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "BSpline std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "BSpline unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

BSplineCommand::~BSplineCommand() = default;

bool BSplineCommand::CanExecute()
{
    return AcceptOrRefuse(m_controlPoints.size() >= 2);
}

void BSplineCommand::Execute()
{
    CreateInDocument();
}

bool BSplineCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        BSplineShapeParaCreator creator;
        return creator.CreateBSpline(m_controlPoints);
    });
}

bool BSplineCommand::Undo()
{
    return UndoCreation();
}

bool BSplineCommand::Redo()
{
    return RedoCreation();
}
