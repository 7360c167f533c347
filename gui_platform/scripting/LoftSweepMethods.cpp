// The loft and sweep slots of the scripting object: five that create a shape through a named
// command, and two that rebuild an existing shape on its own label in one document
// transaction (no command, no scripting history, no recorded line; the feature record, if
// any, keeps its parameters).

#include "PythonCommandManager.h"

#include "ReplayCodec.h"
#include "ScriptingDispatch.h"
#include "ShapeLabelMgr.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Tool.hxx>
#include <Law_Linear.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

using ScriptingDispatch::runSnapshotCommand;

namespace {

// Twist magnitudes at or below this are treated as zero, which skips both the rotation and the
// straight-path check.
constexpr double kTwistThreshold = 1e-10;

// The profile of a sweep: a face as it is, else a face over the shape's wire, else the wire.
TopoDS_Shape shapeToPlanarFace(const TopoDS_Shape& shape)
{
    // A null input, or a shape with no wire, gives a null profile. The caller treats that as
    // failure.
    if (shape.IsNull())
        return TopoDS_Shape();
    if (shape.ShapeType() == TopAbs_FACE)
        return shape;
    const TopoDS_Wire wire = Ovra::ReplayCodec::shapeToWire(shape);
    if (wire.IsNull())
        return TopoDS_Shape();
    // With OnlyPlane set to false the builder may also use a non-planar surface. If no face can be
    // made, the wire itself is returned so the sweep still has a profile.
    BRepBuilderAPI_MakeFace face(wire, Standard_False);
    if (face.IsDone())
        return face.Face();
    return wire;
}

// Whether the spine is one straight segment: the only path on which turning the finished
// sweep about its chord is the same as twisting it along the path.
bool isStraightSegment(const TopoDS_Wire& spine)
{
    // Every edge is counted and checked. A degenerated edge or a curve that is not a line breaks
    // straightness. Two collinear line edges still fail because exactly one edge is required.
    int edges = 0;
    bool straight = true;
    for (TopExp_Explorer it(spine, TopAbs_EDGE); it.More(); it.Next()) {
        ++edges;
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (BRep_Tool::Degenerated(edge) || BRepAdaptor_Curve(edge).GetType() != GeomAbs_Line)
            straight = false;
    }
    return edges == 1 && straight;
}

TopoDS_Shape rebuildSweepShape(const TopoDS_Wire& spine, TopoDS_Shape profile, double twistDeg, bool enabled,
                               double startScale, double endScale)
{
    TopoDS_Shape result;
    // Without a scale law the profile is piped as given, face or wire.
    if (!enabled) {
        BRepOffsetAPI_MakePipe pipe(spine, profile);
        pipe.Build();
        if (!pipe.IsDone())
            return TopoDS_Shape();
        result = pipe.Shape();
    } else {
        BRepOffsetAPI_MakePipeShell shell(spine);
        if (profile.ShapeType() == TopAbs_FACE) {
            // The scaled path takes a wire profile, so a face is reduced to its outer wire first.
            profile = Ovra::ReplayCodec::shapeToWire(profile);
            if (profile.IsNull())
                return TopoDS_Shape();
        }
        Handle(Law_Linear) law = new Law_Linear();
        // The linear law runs over the normalized parameter 0..1. With startScale 1 and endScale
        // 2, the profile ends twice as large.
        law->Set(0.0, startScale, 1.0, endScale);
        // No contact with the spine (WithContact false), with correction (WithCorrection true).
        shell.SetLaw(profile, law, Standard_False, Standard_True);
        shell.Build();
        if (!shell.IsDone())
            return TopoDS_Shape();
        // A wire profile gives only a shell, so MakeSolid caps it into a solid.
        if (profile.ShapeType() == TopAbs_WIRE)
            shell.MakeSolid();
        result = shell.Shape();
    }
    // A failed build or a zero twist returns here unchanged.
    if (result.IsNull() || std::abs(twistDeg) <= kTwistThreshold)
        return result;
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(spine, first, last);
    if (first.IsNull() || last.IsNull())
        return result;
    const gp_Pnt from = BRep_Tool::Pnt(first);
    const gp_Pnt to = BRep_Tool::Pnt(last);
    // When the ends coincide within 1e-7 there is no chord to turn about, so the sweep is returned
    // untwisted.
    if (from.SquareDistance(to) <= 1e-14)
        return result;
    gp_Trsf turn;
    // Degrees become radians, so 90 becomes π/2. The axis runs from the first vertex toward the
    // last.
    turn.SetRotation(gp_Ax1(from, gp_Dir(gp_Vec(from, to))), twistDeg * ScriptingDispatch::kPi / 180.0);
    BRepBuilderAPI_Transform transform(result, turn, Standard_True);
    // If the transform fails, the untwisted sweep is kept rather than failing the edit.
    return transform.IsDone() ? transform.Shape() : result;
}

// The target's label, with its shape; false for an empty or unknown name or no label.
bool targetLabel(PythonCommandManager& manager, const QString& name, TopoDS_Shape& shape, TDF_Label& label)
{
    if (name.isEmpty())
        return false;
    shape = manager.getShapeByName(name);
    if (shape.IsNull())
        return false;
    label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    return !label.IsNull();
}

// The edited shape on the target's label, under the target's name ("Default_Name" included),
// shown as a surface whatever it is.
bool replaceTarget(PythonCommandManager& owner, const QString& stepName, const TopoDS_Shape& target,
                   const TDF_Label& label, const TopoDS_Shape& shape)
{
    // The name is read from the target before the replacement, so the new shape keeps it.
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&target);
    return ScriptingDispatch::replaceShapeOnLabel(&owner, stepName, label, shape, name, "surface");
}

} // namespace

QString PythonCommandManager::loftShapes(QString name, QStringList sections, bool solid, bool ruled,
                                         bool checkCompatibility)
{
    // The parameters are packed under the Loft command's argument keys. runSnapshotCommand gets
    // the requested name and the success key to report.
    const QVariantMap args{{"name", name},
                           {"sections", sections},
                           {"solid", solid},
                           {"ruled", ruled},
                           {"checkCompatibility", checkCompatibility}};
    return runSnapshotCommand(*this, QStringLiteral("Loft"), args, name, QStringLiteral("Loft_Success"), true);
}

QString PythonCommandManager::advancedLoftShapes(QString name, QStringList profiles, QStringList guides, bool solid,
                                                 bool ruled, double tolerance)
{
    // Defaults passed to the extended form: checkCompatibility and smoothing on, continuity 1,
    // maxDegree 8, parametrization 1, guideMode 1.
    return advancedLoftShapesEx(name, profiles, guides, solid, ruled, tolerance, true, true, 1, 8, 1, 1);
}

QString PythonCommandManager::advancedLoftShapesEx(QString name, QStringList profiles, QStringList guides, bool solid,
                                                   bool ruled, double tolerance, bool checkCompatibility,
                                                   bool smoothing, int continuity, int maxDegree, int parametrization,
                                                   int guideMode)
{
    const QVariantMap args{{"name", name},
                           {"profiles", profiles},
                           {"guides", guides},
                           {"solid", solid},
                           {"ruled", ruled},
                           {"tolerance", tolerance},
                           {"checkCompatibility", checkCompatibility},
                           {"smoothing", smoothing},
                           {"continuity", continuity},
                           {"maxDegree", maxDegree},
                           {"parametrization", parametrization},
                           {"guideMode", guideMode}};
    return runSnapshotCommand(*this, QStringLiteral("AdvancedLoft"), args, name,
                              QStringLiteral("AdvancedLoft_Success"), true);
}

QString PythonCommandManager::sweepShape(QString name, QString sectionShape, QString pathShape, double twistAngle,
                                         QVariant scaleLaw)
{
    // The keys differ from the parameter names: the section goes under "section" and the path
    // under "path".
    const QVariantMap args{{"name", name},
                           {"section", sectionShape},
                           {"path", pathShape},
                           {"twistAngle", twistAngle},
                           {"scaleLaw", scaleLaw}};
    return runSnapshotCommand(*this, QStringLiteral("Sweep"), args, name, QStringLiteral("Sweep_Success"), true);
}

QString PythonCommandManager::sweep2Shape(QString name, QString rail1, QString rail2, QStringList sections,
                                          int continuity)
{
    const QVariantMap args{
        {"name", name}, {"rail1", rail1}, {"rail2", rail2}, {"sections", sections}, {"continuity", continuity}};
    return runSnapshotCommand(*this, QStringLiteral("Sweep2"), args, name, QStringLiteral("Sweep2_Success"), false);
}

bool PythonCommandManager::editLoftShape(QString targetShapeName, QStringList sections, bool solid, bool ruled,
                                         bool checkCompatibility)
{
    // A loft needs at least two sections. Each section must convert to a wire, and any failure
    // returns before the target is touched.
    if (targetShapeName.isEmpty() || sections.size() < 2)
        return false;
    TopoDS_Shape target;
    TDF_Label label;
    if (!targetLabel(*this, targetShapeName, target, label))
        return false;
    std::vector<TopoDS_Wire> wires;
    for (const QString& section : sections) {
        const TopoDS_Wire wire = Ovra::ReplayCodec::shapeToWire(getShapeByName(section));
        if (wire.IsNull())
            return false;
        wires.push_back(wire);
    }
    TopoDS_Shape lofted;
    try {
        // The solid and ruled flags come from the caller. The 3D precision is fixed at 1e-6.
        BRepOffsetAPI_ThruSections loft(solid, ruled, 1e-6);
        loft.CheckCompatibility(checkCompatibility);
        for (const TopoDS_Wire& wire : wires)
            loft.AddWire(wire);
        loft.Build();
        if (!loft.IsDone())
            return false;
        lofted = loft.Shape();
    } catch (...) {
        return false;
    }
    if (lofted.IsNull())
        return false;
    return replaceTarget(*this, QStringLiteral("editLoftShape"), target, label, lofted);
}

bool PythonCommandManager::editSweepShape(QString targetShapeName, QString sectionShape, QString pathShape,
                                          double twistAngle, QVariant scaleLaw)
{
    if (targetShapeName.isEmpty() || sectionShape.isEmpty() || pathShape.isEmpty())
        return false;
    TopoDS_Shape target;
    TDF_Label label;
    if (!targetLabel(*this, targetShapeName, target, label))
        return false;
    const TopoDS_Shape section = getShapeByName(sectionShape);
    const TopoDS_Shape path = getShapeByName(pathShape);
    if (section.IsNull() || path.IsNull())
        return false;
    const TopoDS_Wire spine = Ovra::ReplayCodec::shapeToWire(path);
    if (spine.IsNull())
        return false;
    // The twist turns the finished sweep about its chord, which follows a straight path
    // only: on any other path the turned shape would leave the path.
    if (std::abs(twistAngle) > kTwistThreshold && !isStraightSegment(spine))
        return false;
    const TopoDS_Shape profile = shapeToPlanarFace(section);
    if (profile.IsNull())
        return false;
    bool enabled = false;
    double startScale = 1.0;
    double endScale = 1.0;
    // enabled, startScale and endScale keep their initial values (off, 1, 1) for anything this
    // call leaves unset.
    ScriptingDispatch::parseSweepScaleLaw(scaleLaw, enabled, startScale, endScale);
    TopoDS_Shape swept;
    try {
        // OCCT exceptions from the build or the twist are caught here and turn into false, with
        // the target unchanged.
        swept = rebuildSweepShape(spine, profile, twistAngle, enabled, startScale, endScale);
    } catch (...) {
        return false;
    }
    if (swept.IsNull())
        return false;
    return replaceTarget(*this, QStringLiteral("editSweepShape"), target, label, swept);
}
