/*
 * Five commands, one per solid kind, each checks its sizes in CanExecute and hands a creator call
 * to RunCreator of its base, which takes the created shape into the document; undo and redo go
 * through the base's UndoCreation and RedoCreation. The box, cylinder and cone creators are given
 * a base point and the +Z direction, the sphere and torus creators only a centre. Each
 * SetParameters reads a fixed-length array in the order given in the header, and the values stay
 * on the command until Execute, so the setters must run first.
 */
#include "PrimitiveCreateCommands.h"

#include "BoxShapeParaCreator.h"
#include "CommandMessages.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <QtGlobal>

#include <gp_Dir.hxx>

#include <cmath>
#include <string>

namespace {

// Tests the magnitude only: with a tolerance of 1e-7 a size of -5 passes and 5e-8 fails, and the
// sign reaches the creator unchanged.
bool Sized(double value)
{
    return std::fabs(value) >= kCreateTolerance;
}

// The one direction given to the box, cylinder and cone creators; none of these commands takes an
// axis.
const gp_Dir kUp(0.0, 0.0, 1.0);

} // namespace

// ---- box --------------------------------------------------------------------------------------

BoxCommand::BoxCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Box OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Box std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Box unknown exception.")},
                         Manner::Plain, QT_TRANSLATE_NOOP("ShapeCreateCommand", "BoxCommand::Undo()"),
                         QT_TRANSLATE_NOOP("ShapeCreateCommand", "BoxCommand::Redo()"))
    , m_basePoint(0, 0, 0)
{
}

BoxCommand::~BoxCommand() = default;

// Reads values[0] to values[5] with no length check, so the caller must pass at least six doubles.
void BoxCommand::SetParameters(const double* values)
{
    m_basePoint.SetCoord(values[0], values[1], values[2]);
    m_length = values[3];
    m_width = values[4];
    m_height = values[5];
}

bool BoxCommand::CanExecute()
{
    // A zero length, width or height is refused; the base point is not checked.
    return AcceptOrRefuse(Sized(m_length) && Sized(m_width) && Sized(m_height));
}

void BoxCommand::Execute()
{
    // The bool from CreateInDocument is dropped here; direct callers of CreateInDocument get it.
    CreateInDocument();
}

bool BoxCommand::CreateInDocument()
{
    return RunCreator(false, [this] {
        BoxShapeParaCreator creator;
        return creator.CreateBox(m_basePoint, kUp, m_length, m_width, m_height);
    });
}

bool BoxCommand::Undo()
{
    return UndoCreation();
}

bool BoxCommand::Redo()
{
    return RedoCreation();
}

// ---- cylinder -----------------------------------------------------------------------------------

CylinderCommand::CylinderCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Cylinder OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Cylinder std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Cylinder unknown exception.")},
                         Manner::Plain, QT_TRANSLATE_NOOP("ShapeCreateCommand", "CylinderCommand::Undo()"),
                         QT_TRANSLATE_NOOP("ShapeCreateCommand", "CylinderCommand::Redo()"))
    , m_basePoint(0, 0, 0)
{
}

CylinderCommand::~CylinderCommand() = default;

void CylinderCommand::SetParameters(const double* values)
{
    m_basePoint.SetCoord(values[0], values[1], values[2]);
    m_radius = values[3];
    m_height = values[4];
    m_angle = values[5];
}

bool CylinderCommand::CanExecute()
{
    // The sweep angle is checked like a size, so an angle of 0 is refused while 360 or -90 pass.
    return AcceptOrRefuse(Sized(m_radius) && Sized(m_height) && Sized(m_angle));
}

void CylinderCommand::Execute()
{
    CreateInDocument();
}

bool CylinderCommand::CreateInDocument()
{
    return RunCreator(false, [this] {
        CylinderShapeParaCreator creator;
        return creator.CreateCylinder(m_basePoint, kUp, m_radius, m_height, m_angle);
    });
}

bool CylinderCommand::Undo()
{
    return UndoCreation();
}

bool CylinderCommand::Redo()
{
    return RedoCreation();
}

// ---- cone ---------------------------------------------------------------------------------------

ConeCommand::ConeCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Cone OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Cone std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Cone unknown exception.")},
                         Manner::Hooked, QT_TRANSLATE_NOOP("ShapeCreateCommand", "ConeCommand::Undo()"),
                         QT_TRANSLATE_NOOP("ShapeCreateCommand", "ConeCommand::Redo()"))
    , m_basePoint(0, 0, 0)
{
}

ConeCommand::~ConeCommand() = default;

void ConeCommand::SetParameters(const double* values)
{
    m_basePoint.SetCoord(values[0], values[1], values[2]);
    m_bottomRadius = values[3];
    m_topRadius = values[4];
    m_height = values[5];
}

bool ConeCommand::CanExecute()
{
    // The top radius and the angle are not checked, so a top radius of 0 goes to the creator as it
    // is.
    return AcceptOrRefuse(Sized(m_bottomRadius) && Sized(m_height));
}

void ConeCommand::Execute()
{
    CreateInDocument();
}

bool ConeCommand::CreateInDocument()
{
    return RunCreator(false, [this] {
        ConeShapeParaCreator creator;
        // m_angle comes from SetAngle, not from SetParameters, so it stays 360 unless set
        // separately.
        return creator.CreateCone(m_basePoint, kUp, m_bottomRadius, m_topRadius, m_height, m_angle);
    });
}

bool ConeCommand::Undo()
{
    return UndoCreation();
}

bool ConeCommand::Redo()
{
    return RedoCreation();
}

// ---- sphere -------------------------------------------------------------------------------------

SphereCommand::SphereCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Sphere OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Sphere std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Sphere unknown exception.")},
                         Manner::Hooked, QT_TRANSLATE_NOOP("ShapeCreateCommand", "SphereCommand::Undo()"),
                         QT_TRANSLATE_NOOP("ShapeCreateCommand", "SphereCommand::Redo()"))
    , m_center(0, 0, 0)
{
}

SphereCommand::~SphereCommand() = default;

void SphereCommand::SetParameters(const double* values)
{
    // Only four values are read; the angles come from SetAngles and default to -90, 90 and 360.
    m_center.SetCoord(values[0], values[1], values[2]);
    m_radius = values[3];
}

void SphereCommand::SetAngles(double angle1, double angle2, double angle3)
{
    m_angle1 = angle1;
    m_angle2 = angle2;
    m_angle3 = angle3;
}

bool SphereCommand::CanExecute()
{
    // Only the radius is checked; the three angles go to the creator unchecked.
    return AcceptOrRefuse(Sized(m_radius));
}

void SphereCommand::Execute()
{
    CreateInDocument();
}

bool SphereCommand::CreateInDocument()
{
    return RunCreator(false, [this] {
        SphereShapeParaCreator creator;
        return creator.CreateSphere(m_center, m_radius, m_angle1, m_angle2, m_angle3);
    });
}

bool SphereCommand::Undo()
{
    return UndoCreation();
}

bool SphereCommand::Redo()
{
    return RedoCreation();
}

// ---- torus --------------------------------------------------------------------------------------

TorusCommand::TorusCommand()
    : ShapeCreateCommand({QT_TRANSLATE_NOOP("ShapeCreateCommand", "Torus OCC exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Torus std exception."),
                          QT_TRANSLATE_NOOP("ShapeCreateCommand", "Torus unknown exception.")},
                         Manner::Hooked, QT_TRANSLATE_NOOP("ShapeCreateCommand", "TorusCommand::Undo()"),
                         QT_TRANSLATE_NOOP("ShapeCreateCommand", "TorusCommand::Redo()"))
    , m_center(0, 0, 0)
{
}

TorusCommand::~TorusCommand() = default;

// The order differs from the other kinds: the two radii come first, the centre is values[2] to
// values[4], and eight doubles must be supplied.
void TorusCommand::SetParameters(const double* values)
{
    m_majorRadius = values[0];
    m_minorRadius = values[1];
    m_center.SetCoord(values[2], values[3], values[4]);
    m_angle1 = values[5];
    m_angle2 = values[6];
    m_angle3 = values[7];
}

bool TorusCommand::CanExecute()
{
    // The creator's validation covers the radii and angles together; with nullptr the reason is
    // not kept, and Execute asks again with a string to report it.
    return AcceptOrRefuse(TorousShapeParaCreator::ValidateParameters(m_majorRadius, m_minorRadius, m_angle1,
                                                                     m_angle2, m_angle3, nullptr));
}

void TorusCommand::Execute()
{
    std::string error;
    // Checked again so that a direct Execute also refuses bad values; on failure nothing is
    // created and the status is 2.
    if (!TorousShapeParaCreator::ValidateParameters(m_majorRadius, m_minorRadius, m_angle1, m_angle2, m_angle3,
                                                    &error)) {
        ovra_commands::Dump(2, QString::fromStdString(error));
        m_nStatus = 2;
        return;
    }
    // Unlike the other kinds there is no CreateInDocument; the creator call is passed to
    // RunCreator straight from Execute.
    RunCreator(false, [this] {
        TorousShapeParaCreator creator;
        return creator.CreateTorous(m_center, m_majorRadius, m_minorRadius, m_angle1, m_angle2, m_angle3);
    });
}

bool TorusCommand::Undo()
{
    return UndoCreation();
}

bool TorusCommand::Redo()
{
    return RedoCreation();
}
