/*
 * Each creation command checks its inputs against the shared creation tolerance in CanExecute. On
 * Execute it runs the para-creator for its curve through the ShapeCreateCommand base's RunCreator,
 * and undo and redo are handed to the base. Point distinctness is tested on squared distances
 * through Apart. Every constructor gives the base three failure texts for kernel, std and unknown
 * exceptions, marked but not translated by QT_TRANSLATE_NOOP.
 */
#include "CurveCreateCommands.h"

#include "ArcShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "RectangleShapeParaCreator.h"

#include <QtGlobal>

#include <gp_Vec.hxx>

namespace {

// 1e-7 squared as double arithmetic computes it: squared distances compare with it.
const double kSquaredTolerance = kCreateTolerance * kCreateTolerance;

// Comparing squared distances avoids a square root. Two points 1e-8 apart give 1e-16, which is
// below 1e-14, so they are not apart.
bool Apart(const gp_Pnt& a, const gp_Pnt& b)
{
    return a.SquareDistance(b) >= kSquaredTolerance;
}

} // namespace


// ---- arc ------------------------------------------------------------------------------------------

ArcCommand::ArcCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Arc OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Arc std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Arc unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

ArcCommand::~ArcCommand() = default;

bool ArcCommand::CanExecute()
{
    // The three pairwise checks catch coincident points; the cross product below catches collinear
    // ones.
    const bool distinct = Apart(m_firstPoint, m_secondPoint) && Apart(m_secondPoint, m_thirdPoint) &&
                          Apart(m_firstPoint, m_thirdPoint);
    // The cross product's magnitude is twice the triangle's area. With the default points (0,0,0),
    // (10,0,0) and (5,5,0) it is (0,0,50), squared 2500, and is accepted. The points (0,0,0),
    // (1,0,0) and (2,0,0) give zero and are refused.
    const gp_Vec cross = gp_Vec(m_firstPoint, m_secondPoint).Crossed(gp_Vec(m_firstPoint, m_thirdPoint));
    return AcceptOrRefuse(distinct && cross.SquareMagnitude() >= kSquaredTolerance);
}

void ArcCommand::Execute()
{
    // Execute ignores the bool that CreateInDocument returns.
    CreateInDocument();
}

bool ArcCommand::CreateInDocument()
{
    // The lambda captures this, so the creator sees the members as they are when RunCreator calls
    // it.
    return RunCreator(true, [this] {
        ArcShapeParaCreator creator;
        // A fresh creator is built on each call, so no creator state carries over from one
        // creation to the next.
        return creator.CreateArc(m_firstPoint, m_secondPoint, m_thirdPoint);
    });
}

bool ArcCommand::Undo()
{
    // Undo and redo of every command here go to the base's UndoCreation and RedoCreation.
    return UndoCreation();
}

bool ArcCommand::Redo()
{
    return RedoCreation();
}

// ---- bezier ---------------------------------------------------------------------------------------

BezierCommand::BezierCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Bezier OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Bezier std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Bezier unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

BezierCommand::~BezierCommand() = default;

bool BezierCommand::CanExecute()
{
    // Only the count is checked, so coincident control points still reach the creator.
    return AcceptOrRefuse(m_controlPoints.size() >= 2);
}

void BezierCommand::Execute()
{
    CreateInDocument();
}

bool BezierCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        BezierShapeParaCreator creator;
        // A copy of the points is passed, so m_controlPoints is unchanged whatever CreateBezier
        // does with its argument.
        return creator.CreateBezier(std::vector<gp_Pnt>(m_controlPoints));
    });
}

bool BezierCommand::Undo()
{
    return UndoCreation();
}

bool BezierCommand::Redo()
{
    return RedoCreation();
}

// ---- circle ---------------------------------------------------------------------------------------

CircleCommand::CircleCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Circle OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Circle std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Circle unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

CircleCommand::~CircleCommand() = default;

bool CircleCommand::CanExecute()
{
    // A zero or negative radius is refused, while a radius of exactly the tolerance passes.
    return AcceptOrRefuse(m_radius >= kCreateTolerance);
}

void CircleCommand::Execute()
{
    CreateInDocument();
}

bool CircleCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        CircleShapeParaCreator creator;
        // Only the centre and the radius reach the creator.
        return creator.CreateCircle(m_center, m_radius);
    });
}

bool CircleCommand::Undo()
{
    return UndoCreation();
}

bool CircleCommand::Redo()
{
    return RedoCreation();
}

// ---- ellipse --------------------------------------------------------------------------------------

EllipseCommand::EllipseCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Ellipse OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Ellipse std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Ellipse unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

EllipseCommand::~EllipseCommand() = default;

bool EllipseCommand::CanExecute()
{
    // Equal radii pass and give a circle. Radii of 10 and 5 are accepted; 5 and 10 are refused.
    return AcceptOrRefuse(m_majorRadius >= kCreateTolerance && m_minorRadius >= kCreateTolerance &&
                  m_minorRadius <= m_majorRadius);
}

void EllipseCommand::Execute()
{
    CreateInDocument();
}

bool EllipseCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        EllipseShapeParaCreator creator;
        return creator.CreateEllipse(m_center, m_majorRadius, m_minorRadius);
    });
}

bool EllipseCommand::Undo()
{
    return UndoCreation();
}

bool EllipseCommand::Redo()
{
    return RedoCreation();
}

// ---- line -----------------------------------------------------------------------------------------

LineCommand::LineCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Line OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Line std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Line unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

LineCommand::~LineCommand() = default;

bool LineCommand::CanExecute()
{
    // Both default points are the origin, so a LineCommand whose points were never set is refused.
    return AcceptOrRefuse(Apart(m_startPoint, m_endPoint));
}

void LineCommand::Execute()
{
    CreateInDocument();
}

bool LineCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        LineShapeParaCreator creator;
        return creator.CreateLine(m_startPoint, m_endPoint);
    });
}

bool LineCommand::Undo()
{
    return UndoCreation();
}

bool LineCommand::Redo()
{
    return RedoCreation();
}

// ---- polygon --------------------------------------------------------------------------------------

PolygonCommand::PolygonCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Polygon OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Polygon std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Polygon unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

PolygonCommand::~PolygonCommand() = default;

bool PolygonCommand::CanExecute()
{
    // The polygon needs at least three edges, and the vertex must not sit on the centre, because
    // their distance sets the polygon's size.
    return AcceptOrRefuse(m_edgeCount >= 3 && Apart(m_center, m_secondPoint));
}

void PolygonCommand::Execute()
{
    CreateInDocument();
}

bool PolygonCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        OrthPolygonShapeParaCreator creator;
        return creator.CreateOrthPolygon(m_center, m_secondPoint, m_edgeCount);
    });
}

bool PolygonCommand::Undo()
{
    return UndoCreation();
}

bool PolygonCommand::Redo()
{
    return RedoCreation();
}

// ---- rectangle ------------------------------------------------------------------------------------

RectangleCommand::RectangleCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Rectangle OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Rectangle std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Rectangle unknown exception.")},
                         Manner::HookedNeedsResult, nullptr, nullptr)
{
}

RectangleCommand::~RectangleCommand() = default;

bool RectangleCommand::CanExecute()
{
    // Negative sizes are refused too, so callers pass absolute extents, as DrawRectangleOp does
    // with std::fabs.
    return AcceptOrRefuse(m_length >= kCreateTolerance && m_width >= kCreateTolerance);
}

void RectangleCommand::Execute()
{
    CreateInDocument();
}

bool RectangleCommand::CreateInDocument()
{
    return RunCreator(true, [this] {
        RectangleShapeParaCreator creator;
        return creator.CreateRectangle(m_basePoint, m_length, m_width);
    });
}

bool RectangleCommand::Undo()
{
    return UndoCreation();
}

bool RectangleCommand::Redo()
{
    return RedoCreation();
}
