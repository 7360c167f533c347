/*
 * Builds one triangular prism from a base point and an edge length and adds it to the active
 * document in one transaction. BuildPrism does the kernel work and turns every kernel failure into
 * a null shape, so Execute has a single failure test. Execute then opens the transaction, names
 * the solid, commits, shows it and records a feature. Undo and Redo act only on the label Execute
 * stored, so before a successful run they return false.
 */
#include "PolyhedronCommand.h"

#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "ShapeCreateCommand.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <gp_Vec.hxx>

using ovra_commands::Output;

namespace {

const char* const kPolyhedronContext = "PolyhedronCommand";

// With base (0,0,0) and length 10 the triangle is (0,0,0), (10,0,0), (0,10,0), closed by the last
// polygon flag, and the prism spans z 0 to 10; a null shape stands for any failure.
TopoDS_Shape BuildPrism(double x, double y, double z, double length)
{
    try {
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x, y, z), gp_Pnt(x + length, y, z), gp_Pnt(x, y + length, z),
                                           Standard_True);
        if (!polygon.IsDone())
            return TopoDS_Shape();
        BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_False);
        if (!face.IsDone())
            return TopoDS_Shape();
        BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(0.0, 0.0, length), Standard_False, Standard_True);
        if (!prism.IsDone())
            return TopoDS_Shape();
        return prism.Shape();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
}

} // namespace

bool PolyhedronCommand::CanExecute()
{
    // Negative lengths also fall below the bound, so -5 is refused with status 2.
    if (m_edgeLength < 1e-7) {
        m_nStatus = 2;
        return false;
    }
    return true;
}

void PolyhedronCommand::Execute()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        Output(2, QCoreApplication::translate(kPolyhedronContext, "No active document. Create or open a project first."));
        m_nStatus = 3;
        return;
    }
    // Built before the transaction opens, so a kernel failure leaves nothing to abort.
    const TopoDS_Shape solid = BuildPrism(m_x, m_y, m_z, m_edgeLength);
    if (solid.IsNull()) {
        Output(2, QCoreApplication::translate(kPolyhedronContext, "Polyhedron creation failed."));
        m_nStatus = 1;
        return;
    }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    doc->NewCommand();
    labels->AddNewShapeToDoc(doc, solid);
    m_resultLabel = labels->GetShapeLabel(solid);
    // Aborting drops the shape just added, so a failed lookup leaves no partial step in the
    // document's undo history.
    if (m_resultLabel.IsNull()) {
        doc->AbortCommand();
        m_nStatus = 1;
        return;
    }
    labels->SetShapeName(&solid, "Polyhedron");
    doc->CommitCommand();
    AddLabelShapeToViewerAndHistory(m_resultLabel, IsRefreshTreeAfterExecute());
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // Recorded only when the label has no feature yet, so a second entry is never added.
    if (!history.GetFeatureByLabel(m_resultLabel))
        history.AddFeature("Polyhedron", "Polyhedron", m_resultLabel, {});
    m_nStatus = 0;
}

bool PolyhedronCommand::Undo()
{
    return !m_resultLabel.IsNull() && ShapeCreateCommand::UndoLabelCreation(this, m_resultLabel);
}

bool PolyhedronCommand::Redo()
{
    return !m_resultLabel.IsNull() && ShapeCreateCommand::RedoLabelCreation(this, m_resultLabel);
}
