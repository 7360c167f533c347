/*
 * Measures OpenCascade shapes: edge angles from mid-range tangents, minimum distances through
 * BRepExtrema, and mass properties from BRepGProp with unit density. Each of the five Measure
 * functions takes a snapshot of the selection list through Guarded, runs a lambda on it and
 * reports messages through DrawerOutput. Kernel and standard exceptions thrown inside are caught
 * and reported at level 2. The Measure functions read the first one or two entries or sum over all
 * of them, and none changes the selection.
 */
#include "TirvelMeasure.h"

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Mat.hxx>

#include <QObject>
#include <QVariantList>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The tangent at the middle of the edge's range; false when it is degenerate.
bool MiddleTangent(const TopoDS_Shape& edge, gp_Vec& tangent)
{
    BRepAdaptor_Curve curve(TopoDS::Edge(edge));
    // The tangent is taken at the middle of the parameter range, so on a curved edge it is the
    // direction at that point, not along the chord.
    const double middle = (curve.FirstParameter() + curve.LastParameter()) * 0.5;
    gp_Pnt point;
    curve.D1(middle, point, tangent);
    // Checked before gp_Dir is built from the tangent, because a zero vector cannot be normalised.
    return tangent.Magnitude() >= 1e-12;
}

void Report(int level, const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(level, "%s", text.toUtf8().constData());
}

// Runs a measure, reporting a kernel failure at level 2 instead of letting it reach a slot.
void Guarded(const std::function<void(const std::vector<TopoDS_Shape>&)>& measure)
{
    // The copy is taken once, so the measure works on a fixed list.
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    try {
        measure(selection);
    } catch (const Standard_Failure& failure) {
        Report(2, QString::fromUtf8(failure.GetMessageString()));
    } catch (const std::exception& failure) {
        Report(2, QString::fromUtf8(failure.what()));
    }
}

// The sum over the non-null shapes of the mass the property pass gives each.
double SumOfMasses(const std::vector<TopoDS_Shape>& shapes,
    const std::function<void(const TopoDS_Shape&, GProp_GProps&)>& properties)
{
    double sum = 0.0;
    for (const TopoDS_Shape& shape : shapes) {
        // Null entries add nothing: face areas 2 and 3 with a null entry between them sum to 5.
        if (shape.IsNull())
            continue;
        GProp_GProps props;
        properties(shape, props);
        sum += props.Mass();
    }
    return sum;
}

} // namespace

double TirvelMeasure::ComputeAngle(const TopoDS_Shape& first, const TopoDS_Shape& second)
{
    if (first.IsNull() || second.IsNull() || first.ShapeType() != TopAbs_EDGE || second.ShapeType() != TopAbs_EDGE)
        return -1.0;
    gp_Vec a;
    gp_Vec b;
    if (!MiddleTangent(first, a) || !MiddleTangent(second, b))
        return -1.0;
    // gp_Dir::Angle returns 0 to pi radians, so the result lies between 0 and 180: tangents
    // (1,0,0) and (0,1,0) give 90, and opposite tangents give 180.
    return gp_Dir(a).Angle(gp_Dir(b)) * 180.0 / M_PI;
}

double TirvelMeasure::ComputeDistance(const TopoDS_Shape& first, const TopoDS_Shape& second)
{
    if (first.IsNull() || second.IsNull())
        return -1.0;
    BRepExtrema_DistShapeShape distance(first, second);
    // A failed computation and an empty solution set both map to -1, which callers test with < 0.
    if (!distance.IsDone() || distance.NbSolution() < 1)
        return -1.0;
    return distance.Value();
}

QMap<QString, QVariant> TirvelMeasure::ComputeMassProperties(const TopoDS_Shape& shape)
{
    QMap<QString, QVariant> map;
    if (shape.IsNull())
        return map;
    GProp_GProps volume;
    // The centre of mass and the inertia come from this volume pass, so they belong to the volume,
    // not to the surface.
    BRepGProp::VolumeProperties(shape, volume, Standard_False, Standard_False, Standard_False);
    map["volume"] = volume.Mass();
    const gp_Pnt centre = volume.CentreOfMass();
    map["centerOfMassX"] = centre.X();
    map["centerOfMassY"] = centre.Y();
    map["centerOfMassZ"] = centre.Z();
    GProp_GProps surface;
    BRepGProp::SurfaceProperties(shape, surface, Standard_False, Standard_False);
    map["surfaceArea"] = surface.Mass();
    const gp_Mat inertia = volume.MatrixOfInertia();
    QVariantList rows;
    // gp_Mat indices run from 1 to 3 and the rows are stored in order, so inertiaMatrix[0][1]
    // holds element (1, 2).
    for (int r = 1; r <= 3; ++r) {
        QVariantList row;
        for (int c = 1; c <= 3; ++c)
            row.append(inertia(r, c));
        rows.append(QVariant(row));
    }
    map["inertiaMatrix"] = rows;
    // Each edge once: a solid's explorer meets every edge in both of its faces.
    GProp_GProps linear;
    BRepGProp::LinearProperties(shape, linear, Standard_True, Standard_False);
    map["linearMass"] = linear.Mass();
    return map;
}

void TirvelMeasure::MeasureAngle()
{
    Guarded([](const std::vector<TopoDS_Shape>& selection) {
        // Only the first two entries are used; a third selected edge is ignored.
        if (selection.size() < 2) {
            Report(2, QObject::tr("Select two edges to measure angle"));
            return;
        }
        // Repeats ComputeAngle's checks to give a specific message, so a -1 from ComputeAngle
        // below means a degenerate tangent.
        if (selection[0].IsNull() || selection[1].IsNull() || selection[0].ShapeType() != TopAbs_EDGE
            || selection[1].ShapeType() != TopAbs_EDGE) {
            Report(2, QObject::tr("Both selections must be edges"));
            return;
        }
        const double angle = ComputeAngle(selection[0], selection[1]);
        if (angle < 0.0) {
            Report(2, QObject::tr("Angle cannot be measured for the selected edges."));
            return;
        }
        Report(0, QObject::tr(" Angle: ") + QString::number(angle, 'f', 4) + QObject::tr(" degrees"));
    });
}

void TirvelMeasure::MeasureArea()
{
    Guarded([](const std::vector<TopoDS_Shape>& selection) {
        // Non-face entries are summed too; a solid adds the area of its whole boundary.
        if (selection.empty()) {
            Report(0, QObject::tr("Select Faces first"));
            return;
        }
        const double area = SumOfMasses(selection, [](const TopoDS_Shape& shape, GProp_GProps& props) {
            BRepGProp::SurfaceProperties(shape, props, Standard_False, Standard_False);
        });
        Report(0, QObject::tr(" Area is: ") + QString::number(area, 'g', 6));
    });
}

void TirvelMeasure::MeasureDistance()
{
    Guarded([](const std::vector<TopoDS_Shape>& selection) {
        if (selection.size() < 2) {
            Report(2, QObject::tr("Select at least two shapes/faces/edges to measure distance"));
            return;
        }
        // Only the first two entries count, however many are selected.
        const double distance = ComputeDistance(selection[0], selection[1]);
        if (distance < 0.0) {
            Report(2, QObject::tr("Distance cannot be measured for the selected shapes."));
            return;
        }
        Report(0, QObject::tr(" Minimum Distance: ") + QString::number(distance, 'g', 10));
    });
}

void TirvelMeasure::MeasureLineLength()
{
    Guarded([](const std::vector<TopoDS_Shape>& selection) {
        // Needs exactly one entry. A null entry leaves props empty and reports a length of 0.
        // Edges shared within the shape are counted once.
        if (selection.size() != 1) {
            Report(1, QObject::tr("Select only one Line first"));
            return;
        }
        GProp_GProps props;
        if (!selection[0].IsNull())
            BRepGProp::LinearProperties(selection[0], props, Standard_True, Standard_False);
        Report(0, QObject::tr(" Length is: ") + QString::number(props.Mass(), 'g', 6));
    });
}

void TirvelMeasure::MeasureVolume()
{
    Guarded([](const std::vector<TopoDS_Shape>& selection) {
        if (selection.empty()) {
            Report(2, QObject::tr("Select solid object first"));
            return;
        }
        const double volume = SumOfMasses(selection, [](const TopoDS_Shape& shape, GProp_GProps& props) {
            BRepGProp::VolumeProperties(shape, props, Standard_False, Standard_False, Standard_False);
        });
        // With unit density the reported mass is the summed volume.
        Report(0, QObject::tr(" Mass is: ") + QString::number(volume, 'g', 6));
    });
}
