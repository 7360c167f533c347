/*
 * Builds one reference element and adds it to the active document as a named, selected shape with
 * its own feature record: a square plane face, an edge between two points, or a vertex. Each
 * setter only stores its inputs and sets m_mode; the plane setters also set the
 * m_threePoints/m_fromFace pair, which picks the plane source. Execute calls BuildElement, which
 * builds the shape for the mode and hands back the name prefix. Undo and Redo reuse the
 * label-creation steps of ShapeCreateCommand on the stored result label.
 */
#include "ReferenceGeometryCommand.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnNameIndexMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeCreateCommand.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <string>

using ovra_commands::Output;

namespace {

const char* const kReferenceContext = "ReferenceGeometryCommand";

QString TrReference(const char* text)
{
    return QCoreApplication::translate(kReferenceContext, text);
}

} // namespace

void ReferenceGeometryCommand::SetAxisByTwoPoints(const gp_Pnt& start, const gp_Pnt& end)
{
    m_firstPoint = start;
    m_secondPoint = end;
    // Only the distance is kept, for GetAxisLength; the edge is built from the two stored points,
    // so this length does not affect it.
    m_axisLength = start.Distance(end);
    m_mode = Axis;
}

void ReferenceGeometryCommand::SetPlaneByThreePoints(const gp_Pnt& first, const gp_Pnt& second, const gp_Pnt& third)
{
    m_firstPoint = first;
    m_secondPoint = second;
    m_thirdPoint = third;
    m_mode = Plane;
    // Every plane setter sets both m_threePoints and m_fromFace, so the plane source chosen by an
    // earlier setter cannot leak into BuildPlaneFace.
    m_threePoints = true;
    m_fromFace = false;
}

void ReferenceGeometryCommand::SetPlaneByPointNormal(const gp_Pnt& origin, const gp_Dir& normal, double size)
{
    m_planeOrigin = origin;
    m_planeNormal = normal;
    m_planeSize = size;
    m_mode = Plane;
    m_threePoints = false;
    m_fromFace = false;
}

void ReferenceGeometryCommand::SetPlaneOffsetFromFace(const TopoDS_Shape& face, double offset)
{
    m_referenceFace = face;
    // m_planeSize is not touched here, so the face keeps the size from an earlier
    // SetPlaneByPointNormal, or the default 200.
    m_offset = offset;
    m_mode = Plane;
    m_fromFace = true;
    m_threePoints = false;
}

void ReferenceGeometryCommand::SetPoint(const gp_Pnt& point)
{
    m_firstPoint = point;
    m_mode = Point;
}

TopoDS_Shape ReferenceGeometryCommand::BuildPlaneFace() const
{
    gp_Pln plane;
    if (m_threePoints) {
        // The normal is the cross product of the two vectors from the first point. For example,
        // (0,0,0), (1,0,0) and (0,1,0) give (0,0,1). Collinear or coincident points give a zero
        // vector, which the next check refuses because gp_Dir cannot be made from it.
        const gp_Vec normal = gp_Vec(m_firstPoint, m_secondPoint).Crossed(gp_Vec(m_firstPoint, m_thirdPoint));
        if (normal.Magnitude() < 1e-12)
            return TopoDS_Shape();
        plane = gp_Pln(m_firstPoint, gp_Dir(normal));
    } else if (!m_fromFace) {
        plane = gp_Pln(m_planeOrigin, m_planeNormal);
    } else {
        if (m_referenceFace.IsNull() || m_referenceFace.ShapeType() != TopAbs_FACE)
            return TopoDS_Shape();
        const BRepAdaptor_Surface surface(TopoDS::Face(m_referenceFace), Standard_True);
        // Only a planar face has a plane to offset; a curved face gives a null shape.
        if (surface.GetType() != GeomAbs_Plane)
            return TopoDS_Shape();
        const gp_Pln facePlane = surface.Plane();
        const gp_Dir direction = facePlane.Axis().Direction();
        // The origin moves along the face plane's own axis direction: the plane z=0 with axis +Z
        // and offset 5 gives a plane through z=5.
        const gp_Pnt moved = facePlane.Location().Translated(gp_Vec(direction) * m_offset);
        plane = gp_Pln(moved, direction);
    }
    // The face is square and centred on the plane origin in the plane's own parameters: size 200
    // gives half 100, so U and V each run from -100 to 100.
    const double half = m_planeSize / 2.0;
    BRepBuilderAPI_MakeFace face(plane, -half, half, -half, half);
    if (!face.IsDone())
        return TopoDS_Shape();
    return face.Shape();
}

// The prefix is set only for a known mode. An unknown mode, or any Open CASCADE failure during
// construction, gives a null shape and leaves the prefix as the caller set it.
TopoDS_Shape ReferenceGeometryCommand::BuildElement(const char*& prefix) const
{
    try {
        switch (m_mode) {
        case Plane:
            prefix = "RefPlane";
            return BuildPlaneFace();
        case Axis: {
            prefix = "RefAxis";
            BRepBuilderAPI_MakeEdge edge(m_firstPoint, m_secondPoint);
            return edge.IsDone() ? edge.Shape() : TopoDS_Shape();
        }
        case Point:
            prefix = "RefPoint";
            return BRepBuilderAPI_MakeVertex(m_firstPoint).Shape();
        default:
            return TopoDS_Shape();
        }
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
}

void ReferenceGeometryCommand::Execute()
{
    // Status 1 holds for every early return; only the full path reaches 0.
    m_nStatus = 1;
    const char* prefix = "";
    const TopoDS_Shape element = BuildElement(prefix);
    if (element.IsNull()) {
        Output(2, TrReference("Failed to create reference geometry."));
        return;
    }
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // One document transaction covers adding, naming and the feature record, so undo removes them
    // together; a failed registration aborts the transaction.
    if (!doc.IsNull())
        doc->NewCommand();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Put into the document and named before it is shown, so that the feature recorded for it
    // is the element's own and not a plain shape record.
    if (!doc.IsNull())
        labels->AddNewShapeToDoc(doc, element);
    m_resultLabel = labels->GetShapeLabel(element);
    if (m_resultLabel.IsNull()) {
        if (!doc.IsNull())
            doc->AbortCommand();
        Output(2, TrReference("Failed to register reference geometry."));
        return;
    }
    labels->SetShapeName(&element, std::string(prefix) + std::to_string(SarnNameIndexMgr::GetGlobeIndex()));
    if (m_mode == Plane) {
        labels->SetShapeDisplayMode(element, "surface");
        labels->SetShapeTransparent(element, 0.7);
    }
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // A label that already carries a feature keeps it; otherwise a feature is recorded with the
    // prefix as both type and name, and with no inputs.
    if (!history.GetFeatureByLabel(m_resultLabel))
        history.AddFeature(prefix, prefix, m_resultLabel, {});
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(m_resultLabel);
    if (!doc.IsNull())
        doc->CommitCommand();
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // The new element replaces the selection rather than being added to it.
    selection->ClearSelList();
    selection->AddShapesToSelectionList({element});
    m_nStatus = 0;
}

bool ReferenceGeometryCommand::Undo()
{
    // Without a result label (Execute failed or never ran) there is nothing to undo.
    if (m_resultLabel.IsNull())
        return false;
    // The element leaves the selection with the document.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    return ShapeCreateCommand::UndoLabelCreation(this, m_resultLabel);
}

bool ReferenceGeometryCommand::Redo()
{
    return !m_resultLabel.IsNull() && ShapeCreateCommand::RedoLabelCreation(this, m_resultLabel);
}
