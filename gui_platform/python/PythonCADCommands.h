#pragma once
// Primitive creation through the process-wide command manager, for callers that reach objects
// through the meta-object system. Nothing publishes it to Python.

#include "ovra_gui_platform_export.h"

#include <QObject>

class OVRA_GUI_PLATFORM_EXPORT PythonCADCommands : public QObject
{
    Q_OBJECT

public:
    explicit PythonCADCommands(QObject* parent = nullptr);

    Q_INVOKABLE void createBox(double x, double y, double z, double length, double width, double depth);
    Q_INVOKABLE void createCylinder(double x, double y, double z, double radius, double height,
                                    double angle = 360.0);
    Q_INVOKABLE void createSphere(double x, double y, double z, double radius);
    Q_INVOKABLE void createCone(double x, double y, double z, double radius1, double radius2, double height);
    Q_INVOKABLE void createTorus(double x, double y, double z, double radius, double sweepRadius,
                                 double angle1 = -180.0, double angle2 = 180.0, double angle3 = 360.0);
};
