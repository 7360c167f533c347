#pragma once
// Measuring shapes: the angle between two edges, the minimum distance between two shapes and
// the mass properties of a shape (densities 1, so masses are the geometric measures), and the
// five interactive measures of the measure menu, which read the selection list and report one
// line through DrawerOutput. Lengths in model units, angles in degrees.

#include "ovra_graphics_viewer_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TopoDS_Shape.hxx>

class OVRA_GRAPHICS_VIEWER_EXPORT TirvelMeasure
{
public:
    // 0 to 180 between the tangents at the middle parameters; -1 unless both are edges with a
    // tangent there. Kernel failures pass to the caller.
    static double ComputeAngle(const TopoDS_Shape& first, const TopoDS_Shape& second);
    // The minimum distance; -1 when it cannot be computed.
    static double ComputeDistance(const TopoDS_Shape& first, const TopoDS_Shape& second);
    // "volume", "centerOfMassX/Y/Z", "surfaceArea", "inertiaMatrix" (three rows of three) and
    // "linearMass"; empty for a null shape.
    static QMap<QString, QVariant> ComputeMassProperties(const TopoDS_Shape& shape);

    static void MeasureAngle();
    static void MeasureArea();
    static void MeasureDistance();
    static void MeasureLineLength();
    static void MeasureVolume();
};
