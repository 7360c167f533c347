/*
 * Removes selected faces from the top-level solids or shells that own them. GroupFacesByOwner
 * checks the faces and sorts them by owning label. BuildShellWithoutFaces assembles each owner's
 * remaining faces into a checked shell, and ApplyShapesToLabels writes those shells onto the owner
 * labels inside one document transaction that Execute opens. CreateDeleteCommandForShapes sends
 * any list holding a face to DeleteFacesToShellCommand, and every other list to a whole-shape
 * DeleteCommand on deduplicated labels. Execute fills parallel vectors of owner labels, old shapes
 * and new shapes, which Step later uses to swap viewer entities after the document undoes or
 * redoes that transaction.
 */
#include "DeleteFacesCommand.h"

#include "CoreDocument.h"
#include "DeleteCommand.h"
#include "FeatureCommandSupport.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepCheck_Analyzer.hxx>
#include <Standard_Failure.hxx>
#include <BRep_Builder.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <set>
#include <string>

using feature_commands::Say;

namespace {

// Every failure path reports through this, so callers may pass null when they only want the
// boolean.
void SetError(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
}

// Returns a null handle when no document is open; callers test IsNull before using the tool.
Handle(XCAFDoc_ShapeTool) ActiveShapeTool()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    return doc.IsNull() ? Handle(XCAFDoc_ShapeTool)() : XCAFDoc_DocumentTool::ShapeTool(doc->Main());
}

// The same face: the same underlying face and location, whatever the orientation.
bool SameFace(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return a.IsSame(b);
}

// This is a linear search with IsSame, so a face counts as present in either orientation. It is
// used both to keep a group's faces unique and to skip deleted faces when the shell is rebuilt.
bool Contains(const std::vector<TopoDS_Shape>& faces, const TopoDS_Shape& face)
{
    for (const TopoDS_Shape& f : faces) {
        if (SameFace(f, face))
            return true;
    }
    return false;
}

} // namespace

// ---- the free steps ---------------------------------------------------------------------------

TDF_Label FindDeleteTargetLabel(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TDF_Label();
    const Handle(XCAFDoc_ShapeTool) tool = ActiveShapeTool();
    if (!tool.IsNull()) {
        // FindMainShape gives the top-level label whose shape contains the given one, so a face or
        // edge resolves to its whole part and the whole part is deleted.
        const TDF_Label main = tool->FindMainShape(shape);
        if (!main.IsNull())
            return main;
    }
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull())
        return TDF_Label();
    // This fallback runs when no top-level shape contains the shape: it uses the label
    // ShapeLabelMgr holds for the shape itself, and only with an open document.
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

bool GroupFacesByOwner(const std::vector<TopoDS_Shape>& faces, std::vector<FaceDeletionGroup>& groups, QString* error)
{
    groups.clear();
    if (faces.empty()) {
        SetError(error, "No face selected for delete.");
        return false;
    }
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        SetError(error, "Delete face failed: no active document.");
        return false;
    }
    const Handle(XCAFDoc_ShapeTool) tool = ActiveShapeTool();
    if (tool.IsNull()) {
        SetError(error, "Delete face failed: shape tool unavailable.");
        return false;
    }
    // Every face is checked before any grouping, so a selection that mixes faces and other shapes
    // fails as a whole, with no groups half built.
    for (const TopoDS_Shape& face : faces) {
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) {
            SetError(error, "Delete face only supports face-only selection.");
            return false;
        }
    }
    for (const TopoDS_Shape& face : faces) {
        const TDF_Label owner = tool->FindMainShape(face);
        if (owner.IsNull()) {
            SetError(error, "Delete face failed: cannot resolve owning shape.");
            return false;
        }
        const TopoDS_Shape ownerShape = XCAFDoc_ShapeTool::GetShape(owner);
        // A face whose top-level shape is a compound or a free face is refused here.
        if (ownerShape.IsNull() || (ownerShape.ShapeType() != TopAbs_SOLID && ownerShape.ShapeType() != TopAbs_SHELL)) {
            SetError(error, "Delete face only supports faces on top-level solid or shell shapes.");
            return false;
        }
        TopTools_IndexedMapOfShape ownerFaces;
        TopExp::MapShapes(ownerShape, TopAbs_FACE, ownerFaces);
        // Confirms the face is among the owner's own faces before it is grouped, so the count
        // check and the shell build below only see faces the owner really has.
        if (!ownerFaces.Contains(face)) {
            SetError(error, "Delete face failed: selected face is not part of its owning solid or shell.");
            return false;
        }
        FaceDeletionGroup* group = nullptr;
        // Only one group can match, because a new group is added only when no existing one has
        // this owner.
        for (FaceDeletionGroup& g : groups) {
            if (g.ownerLabel.IsEqual(owner))
                group = &g;
        }
        if (!group) {
            groups.push_back({owner, ownerShape, {}});
            group = &groups.back();
        }
        // A face selected twice, in either orientation, is kept once, so duplicates cannot inflate
        // the count check below.
        if (!Contains(group->faces, face))
            group->faces.push_back(face);
    }
    for (const FaceDeletionGroup& group : groups) {
        TopTools_IndexedMapOfShape ownerFaces;
        if (!group.ownerShape.IsNull())
            TopExp::MapShapes(group.ownerShape, TopAbs_FACE, ownerFaces);
        // Each face in a group is distinct and belongs to the owner, so reaching the owner's face
        // count means nothing would remain. For a box with 6 faces, selecting all 6 fails;
        // selecting 5 leaves one face and passes.
        if (ownerFaces.IsEmpty() || ownerFaces.Extent() <= static_cast<int>(group.faces.size())) {
            SetError(error, "Delete face would remove all faces from the owning shape.");
            return false;
        }
    }
    return true;
}

// Runs the full grouping and discards the groups, so it fails for exactly the same inputs as
// GroupFacesByOwner.
bool ValidateFaceDeletion(const std::vector<TopoDS_Shape>& faces, QString* error)
{
    std::vector<FaceDeletionGroup> groups;
    return GroupFacesByOwner(faces, groups, error);
}

bool BuildShellWithoutFaces(const TopoDS_Shape& owner, const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shell,
                            QString* error)
{
    // The output shape is null on every failure path.
    shell.Nullify();
    if (owner.IsNull()) {
        SetError(error, "Delete face failed: owning shape is null.");
        return false;
    }
    BRep_Builder builder;
    TopoDS_Shell made;
    builder.MakeShell(made);
    TopTools_IndexedMapOfShape ownerFaces;
    // Faces are taken in the owner's face-map order and added as the owner holds them, so each
    // keeps its orientation.
    TopExp::MapShapes(owner, TopAbs_FACE, ownerFaces);
    int added = 0;
    for (int i = 1; i <= ownerFaces.Extent(); ++i) {
        if (Contains(faces, ownerFaces(i)))
            continue;
        builder.Add(made, ownerFaces(i));
        ++added;
    }
    // This cannot happen after GroupFacesByOwner succeeded. It guards direct callers that list
    // every face of the owner.
    if (added == 0) {
        SetError(error, "Delete face failed: no remaining faces for shell.");
        return false;
    }
    shell = made;
    // Passing Standard_True also runs the geometric checks, so a shell whose faces no longer fit
    // together is refused and nulled again.
    BRepCheck_Analyzer analyzer(shell, Standard_True);
    if (!analyzer.IsValid()) {
        shell.Nullify();
        SetError(error, "Delete face failed: generated shell is invalid.");
        return false;
    }
    return true;
}

bool ApplyShapesToLabels(DeleteFacesToShellCommand* command, const std::vector<TopoDS_Shape>& shapes)
{
    // The shapes are matched to m_ownerLabels by position, so a length mismatch refuses the whole
    // write.
    if (!command || shapes.size() != command->m_ownerLabels.size())
        return false;
    const Handle(XCAFDoc_ShapeTool) tool = ActiveShapeTool();
    if (tool.IsNull())
        return false;
    // Checked whole first: a bad entry must not leave some owners replaced and others not.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (command->m_ownerLabels[i].IsNull() || shapes[i].IsNull())
            return false;
    }
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const TDF_Label& label = command->m_ownerLabels[i];
        // The label's shape before the write is kept so that its viewer entity can be dropped once
        // SetShape has replaced it.
        const TopoDS_Shape current = XCAFDoc_ShapeTool::GetShape(label);
        tool->SetShape(label, shapes[i]);
        // The entity and the viewer follow the label.
        if (!current.IsNull())
            gui->RemoveShapeFromDoc(current, false);
        ShowLabelShape(label);
    }
    // The selected faces belonged to owner shapes that have just been replaced, so the selection
    // is cleared.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    gui->UpdateGeometryTreeAndViewer();
    return true;
}

IUICommand* CreateDeleteCommandForShapes(const std::vector<TopoDS_Shape>& shapes, QString* error)
{
    if (shapes.empty()) {
        SetError(error, "No shape selected for delete.");
        return nullptr;
    }
    // The loop only looks for the first face: any face sends the whole list to the face command.
    // ValidateFaceDeletion then refuses the list if it also holds a non-face shape.
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
            continue;
        if (!ValidateFaceDeletion(shapes, error))
            return nullptr;
        auto* command = new DeleteFacesToShellCommand();
        command->SetShapes(shapes);
        return command;
    }
    // With no face in the list, each shape resolves to its top-level label, and labels are kept
    // once by their entry string. Two edges of one solid therefore yield one label and one
    // deletion.
    std::vector<TDF_Label> labels;
    std::set<std::string> seen;
    for (const TopoDS_Shape& shape : shapes) {
        const TDF_Label label = FindDeleteTargetLabel(shape);
        if (label.IsNull()) {
            SetError(error, "Delete target is not bound to a document shape.");
            return nullptr;
        }
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        if (seen.insert(entry.ToCString()).second)
            labels.push_back(label);
    }
    auto* command = new DeleteCommand();
    command->SetTargetLabels(labels);
    return command;
}

// ---- the command ------------------------------------------------------------------------------

DeleteFacesToShellCommand::DeleteFacesToShellCommand() = default;
DeleteFacesToShellCommand::~DeleteFacesToShellCommand() = default;

bool DeleteFacesToShellCommand::CanExecute()
{
    // With no faces set, the current selection is taken. The check then runs without keeping its
    // groups.
    feature_commands::TakeSelectionWhenEmpty(m_faces);
    std::vector<FaceDeletionGroup> groups;
    QString error;
    const bool valid = GroupFacesByOwner(m_faces, groups, &error);
    if (!valid) {
        Say(2, error);
        m_nStatus = 2;
    }
    return valid;
}

void DeleteFacesToShellCommand::Execute()
{
    m_nStatus = 1;
    // A successful CanExecute also means a document is open, which doc->NewCommand below relies
    // on.
    if (!CanExecute())
        return;
    std::vector<FaceDeletionGroup> groups;
    QString error;
    // The faces are grouped again here because CanExecute does not keep its groups.
    if (!GroupFacesByOwner(m_faces, groups, &error)) {
        Say(2, error);
        m_nStatus = 2;
        return;
    }
    m_ownerLabels.clear();
    m_oldShapes.clear();
    m_newShapes.clear();
    // Results gather in locals and reach the members only after every shell is built, so a failed
    // build leaves the members empty from the clear above.
    std::vector<TDF_Label> labels;
    std::vector<TopoDS_Shape> olds;
    std::vector<TopoDS_Shape> news;
    for (const FaceDeletionGroup& group : groups) {
        TopoDS_Shape shell;
        if (!BuildShellWithoutFaces(group.ownerShape, group.faces, shell, &error)) {
            Say(2, error);
            m_nStatus = 1;
            return;
        }
        labels.push_back(group.ownerLabel);
        olds.push_back(group.ownerShape);
        news.push_back(shell);
    }
    m_ownerLabels = labels;
    m_oldShapes = olds;
    m_newShapes = news;
    // The shells are written in one transaction of the document: written outside one, they
    // would be unknown to the document's own undo and redo of the commands around this one.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // AbortCommand drops any writes ApplyShapesToLabels made before failing. CommitCommand makes
    // this the transaction that Undo and Redo step through.
    doc->NewCommand();
    if (!ApplyShapesToLabels(this, m_newShapes)) {
        doc->AbortCommand();
        feature_commands::Warn(QT_TRANSLATE_NOOP("FeatureCommand", "Delete face failed: unable to apply shell result."));
        m_nStatus = 1;
        return;
    }
    doc->CommitCommand();
    m_nStatus = 0;
}

bool DeleteFacesToShellCommand::Step(bool undo)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    bool done = false;
    try {
        done = !doc.IsNull() && (undo ? UndoDocumentSteps(doc) : RedoDocumentSteps(doc));
    } catch (const Standard_Failure&) {
        done = false;
    }
    if (done) {
        // Entities follow the shapes the step put back on the owners' labels.
        SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
        for (std::size_t i = 0; i < m_ownerLabels.size(); ++i) {
            // After undo the labels hold the old shapes again, so the new shapes' entities are
            // removed; after redo it is the reverse. Each label's current shape is then shown.
            gui->RemoveShapeFromDoc(undo ? m_newShapes[i] : m_oldShapes[i], false);
            ShowLabelShape(m_ownerLabels[i]);
        }
        OvraSelectionMgr::GetInstance()->ClearSelList();
        gui->UpdateGeometryTreeAndViewer();
    }
    m_nStatus = done ? 0 : 1;
    return done;
}

bool DeleteFacesToShellCommand::Undo()
{
    return Step(true);
}

bool DeleteFacesToShellCommand::Redo()
{
    return Step(false);
}
