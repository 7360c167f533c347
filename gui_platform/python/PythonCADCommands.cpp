/*
 * Turns five invokable calls into primitive-creation commands. Each call packs its arguments into
 * an initializer list of doubles, and Run builds the named command type, asks for a tree refresh
 * after it executes, hands over the values and passes the command to RunUICommand, so nothing here
 * waits on or reports a result.
 */
#include "PythonCADCommands.h"

#include "OvraCommandManager.h"
#include "PrimitiveCreateCommands.h"

namespace {

// The manager takes the command; its status is the command framework's to report.
template <typename Command> void Run(const std::initializer_list<double> values)
{
    auto* command = new Command;
    command->SetRefreshTreeAfterExecute(true);
    // Only the address of the first element is passed, with no count, so each list's length and
    // order must agree with what its command reads.
    command->SetParameters(values.begin());
    RunUICommand(command);
}

} // namespace

PythonCADCommands::PythonCADCommands(QObject* parent) : QObject(parent) {}

void PythonCADCommands::createBox(double x, double y, double z, double length, double width, double depth)
{
    Run<BoxCommand>({x, y, z, length, width, depth});
}

void PythonCADCommands::createCylinder(double x, double y, double z, double radius, double height, double angle)
{
    Run<CylinderCommand>({x, y, z, radius, height, angle});
}

void PythonCADCommands::createSphere(double x, double y, double z, double radius)
{
    Run<SphereCommand>({x, y, z, radius});
}

void PythonCADCommands::createCone(double x, double y, double z, double radius1, double radius2, double height)
{
    Run<ConeCommand>({x, y, z, radius1, radius2, height});
}

void PythonCADCommands::createTorus(double x, double y, double z, double radius, double sweepRadius,
                                    double angle1, double angle2, double angle3)
{
    // Unlike the other four, the torus list puts both radii before the position.
    Run<TorusCommand>({radius, sweepRadius, x, y, z, angle1, angle2, angle3});
}
