/*
 * Implements the chop and common commands over shapes picked in the document. ChopCommand captures
 * the inputs' labels when it is given candidates. Its Execute runs PerformChopEnhanced, registers
 * one or two new pieces inside a single document command, hides or removes the inputs depending on
 * parametric mode, and records a Chop feature. Undo and Redo step the document, then repair
 * display, visibility and the history entry around that step. CommonCommand leaves the candidate
 * checks and result handling to BooleanCommandBase, and its Execute supplies the intersection.
 * Static registration lets both features rebuild from their input labels in a reopened project.
 */
#include "BooleanFeatureCommands.h"

#include "BooleanFeatureServices.h"
#include "ChopPieceRegistration.h"
#include "CoreDocument.h"
#include "FeatureCommandSupport.h"
#include "FeatureHistoryManager.h"
#include "ParametricFeatureManager.h"
#include "RestoredFeatureRebuild.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <TDocStd_Document.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <cstdio>

using feature_commands::Say;

namespace {

const char* const kChopTooFew = "Please select exactly two shapes to chop.";
const char* const kChopInvalid = "Please select exactly two valid shapes to chop.";
const char* const kCommonTooFew = QT_TRANSLATE_NOOP("BooleanCommand", "Please select at least two shapes to intersect.");
const char* const kCommonInvalid =
    QT_TRANSLATE_NOOP("BooleanCommand", "Please select at least two valid shapes to intersect.");

// A shape's own name; "Default_Name" and "" count as none.
std::string OwnNameOr(const TopoDS_Shape& shape, const char* fallback)
{
    // For example, an input named "Bracket" gives "Bracket", and an unnamed one gives the fallback
    // "ShapeA" or "ShapeB".
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
    return name.empty() || name == "Default_Name" ? std::string(fallback) : name;
}

bool HasGeometry(const TopoDS_Shape& shape)
{
    // A chop result counts as real only when it holds at least one vertex; an empty compound has
    // none.
    return !shape.IsNull() && TopExp_Explorer(shape, TopAbs_VERTEX).More();
}

void SetVisibility(const TopoDS_Shape& shape, bool visible)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Shapes that are no longer in the document are skipped, because their label lookup comes back
    // null.
    if (shape.IsNull() || labels->GetShapeLabel(shape).IsNull())
        return;
    // Only a real change touches the document: the undo hooks must leave it as the undo did.
    if (labels->GetShapeVisibilty(shape) != visible)
        labels->SetShapeVisibilty(shape, visible);
}

// A function-local static, so a registrar set through SetChopPieceRegistrar is shared by every
// ChopCommand for the rest of the run. It stays empty until one is set.
feature_commands::ChopPieceRegistrar& PieceRegistrar()
{
    static feature_commands::ChopPieceRegistrar registrar;
    return registrar;
}

// The piece into the document and the display; its label, null when it got none.
TDF_Label RegisterPiece(const TopoDS_Shape& piece)
{
    // An installed registrar takes over adding the piece; without one, the GUI manager adds it.
    // Either way the label is read back afterwards, so a piece left without a label makes Execute
    // abort.
    if (PieceRegistrar())
        PieceRegistrar()(piece);
    else
        SarnTopGUIManager::GetInstance()->AddShapeToDoc(piece);
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(piece);
}

// Chops and commons of a reopened project rebuild from their two input labels.
[[maybe_unused]] const bool kBooleanRestoredRebuild = [] {
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.SetRestoredRebuildFunc("Chop", RestoredInputRebuild(2, &ChopCommand::RebuildFromParams));
    history.SetRestoredRebuildFunc("Common", RestoredInputRebuild(2, &CommonCommand::RebuildFromParams));
    return true;
}();

} // namespace

// ---- Chop -------------------------------------------------------------------------------------

ChopCommand::ChopCommand() = default;
ChopCommand::~ChopCommand() = default;

void ChopCommand::SetChopCandidates(std::vector<TopoDS_Shape> shapes)
{
    // The labels are taken before the vector is moved into m_inputs, so m_inputLabels[i] matches
    // m_inputs[i]. CanExecute checks only the labels.
    m_inputLabels = feature_commands::LabelsOf(shapes);
    m_inputs = std::move(shapes);
}

bool ChopCommand::CanExecute()
{
    // Both exactly two labels and two non-null labels are required, so a picked shape that is not
    // in the document gets the second message. Level 2 is used for every failure message in this
    // file and 0 for completion.
    if (m_inputLabels.size() != 2) {
        Say(2, QString::fromLatin1(kChopTooFew));
        return false;
    }
    if (m_inputLabels[0].IsNull() || m_inputLabels[1].IsNull()) {
        Say(2, QString::fromLatin1(kChopInvalid));
        return false;
    }
    return true;
}

void ChopCommand::RecordFeature()
{
    // In enhanced mode the feature sits on the first piece's label, and the second piece's label
    // travels in the params as its entry string. In plain mode the plain result label is used and
    // no kept entry is written. Redo calls this again, and the new id replaces the one Undo
    // removed.
    const TDF_Label result = m_enhanced ? m_firstPieceLabel : m_plainResultLabel;
    m_featureId = FeatureHistoryManager::GetInstance().AddFeature(
        "Chop", m_enhanced ? "Chop (Enhanced)" : "Chop", result, m_inputLabels,
        MakeChopFeatureParams(m_enhanced, m_settings, m_enhanced ? m_secondPieceLabel : TDF_Label()),
        &ChopCommand::RebuildFromParams);
}

void ChopCommand::Execute()
{
    m_nStatus = 1;
    // Execute repeats only the size check from CanExecute.
    if (m_inputs.size() != 2)
        return;
    // Parametric mode is read once here, and Undo and Redo reuse it, so toggling the mode later
    // does not change how this command restores its inputs.
    m_parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    m_savedVisibility.clear();
    m_savedVisibility.reserve(m_inputs.size());
    m_chopResult = OvraGeometryOp::PerformChopEnhanced(m_inputs[0], m_inputs[1], m_settings);
    // A second input that lies wholly inside the first leaves nothing: that is no piece.
    if (m_chopResult.success && !HasGeometry(m_chopResult.trimmedShape)) {
        m_chopResult.success = false;
        m_chopResult.message = "Chop operation failed. Try adjusting Fuzzy Tolerance.";
    }
    if (!m_chopResult.success) {
        Say(2, QStringLiteral("Chop failed: ") + QString::fromStdString(m_chopResult.message));
        return;
    }
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return;
    m_firstPiece = m_chopResult.trimmedShape;
    // The kept piece is the first input itself; as a shape of its own it needs a copy, or it
    // would be found on the input's label.
    m_secondPiece = m_enhanced ? BRepBuilderAPI_Copy(m_chopResult.keptShape).Shape() : TopoDS_Shape();
    m_plainResult = m_enhanced ? TopoDS_Shape() : m_firstPiece;

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // The names are read before the document command opens and before any input is hidden or
    // removed.
    const std::string nameA = OwnNameOr(m_inputs[0], "ShapeA");
    const std::string nameB = OwnNameOr(m_inputs[1], "ShapeB");

    // One command wraps piece registration, input hiding or removal, naming and the feature
    // record, so the single document step in Undo reverts all of them together.
    doc->NewCommand();
    // Every visibility is read before any input is hidden (an input may be given twice).
    for (const TopoDS_Shape& input : m_inputs)
        m_savedVisibility.push_back(labels->GetShapeVisibilty(input));
    // The pieces first: until both have their labels the inputs stay as they are, with their
    // display, their feature records and their registrations.
    m_firstPieceLabel = RegisterPiece(m_firstPiece);
    // The second piece is registered only after the first has a label, so a failure never leaves
    // the second piece registered on its own.
    if (m_enhanced && !m_firstPieceLabel.IsNull())
        m_secondPieceLabel = RegisterPiece(m_secondPiece);
    if (m_firstPieceLabel.IsNull() || (m_enhanced && m_secondPieceLabel.IsNull())) {
        // Everything as before: the pieces leave the display while their labels still find
        // them, and the document goes back.
        for (const TopoDS_Shape& piece : {m_firstPiece, m_secondPiece}) {
            if (!piece.IsNull() && !labels->GetShapeLabel(piece).IsNull())
                gui->RemoveShapeFromDoc(piece, true);
        }
        doc->AbortCommand();
        m_firstPieceLabel.Nullify();
        m_secondPieceLabel.Nullify();
        gui->UpdateGeometryTreeAndViewer();
        Say(2, QStringLiteral("Chop failed: the pieces could not be added to the document."));
        return;
    }
    // In parametric mode the inputs stay in the document but hidden, so the feature can rebuild
    // from them; otherwise they are removed from it.
    for (const TopoDS_Shape& input : m_inputs) {
        if (m_parametric)
            labels->SetShapeVisibilty(input, false);
        else
            gui->RemoveShapeFromDoc(input, true);
    }
    m_plainResultLabel = m_enhanced ? TDF_Label() : m_firstPieceLabel;
    // For example, inputs named "Block" and "Pin" give the pieces "Pin_chop" and "Block".
    std::string firstName = nameB + "_chop";
    labels->SetShapeName(&m_firstPiece, firstName);
    labels->SetShapeVisibilty(m_firstPiece, true);
    if (m_enhanced) {
        std::string secondName = nameA;
        labels->SetShapeName(&m_secondPiece, secondName);
        labels->SetShapeVisibilty(m_secondPiece, true);
    }
    RecordFeature();
    doc->CommitCommand();

    char volume[64];
    // %f prints six decimals, so 12.5 becomes "12.500000". snprintf truncates anything longer than
    // the 64-byte buffer. A trimmedIndex of 0 is reported as Shape1 and any other value as Shape2.
    std::snprintf(volume, sizeof volume, "%f", m_chopResult.overlapVolume);
    Say(0, QStringLiteral("Chop completed: ") +
               (m_chopResult.trimmedIndex == 0 ? QStringLiteral("Shape1") : QStringLiteral("Shape2")) +
               QStringLiteral(" trimmed, overlap volume = ") + QString::fromLatin1(volume));
    gui->UpdateGeometryTreeAndViewer();
    m_nStatus = 0;
}

bool ChopCommand::Undo()
{
    // pre runs before the document step, while the piece labels still resolve, and post runs after
    // it. post drops the history entry, then restores each input from its label, together with the
    // visibility Execute saved at the same index.
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // The pieces leave viewer and entities while their labels still find them.
    const auto pre = [this, gui] {
        for (const TopoDS_Shape& piece : {m_firstPiece, m_secondPiece}) {
            if (!piece.IsNull())
                gui->RemoveShapeFromDoc(piece, true);
        }
    };
    const auto post = [this, gui] {
        if (m_featureId >= 0)
            FeatureHistoryManager::GetInstance().RemoveFeature(m_featureId);
        for (std::size_t i = 0; i < m_inputLabels.size(); ++i) {
            // In non-parametric mode the inputs were removed, so after the undone document step
            // they are shown again from their labels.
            if (!m_parametric)
                ShowLabelShape(m_inputLabels[i]);
            const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(m_inputLabels[i]);
            if (i < m_savedVisibility.size())
                SetVisibility(shape, m_savedVisibility[i]);
        }
        gui->UpdateGeometryTreeAndViewer();
    };
    return RunDocumentUndo(this, pre, post, false);
}

bool ChopCommand::Redo()
{
    // There is no pre step. After the document redo the pieces are shown from their labels, and
    // the member shapes are re-read from those labels so they match what the document now holds.
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    const auto post = [this, gui] {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        for (const TDF_Label& label : {m_firstPieceLabel, m_secondPieceLabel}) {
            if (!label.IsNull())
                ShowLabelShape(label);
        }
        m_firstPiece = labels->GetShapeByLabel(m_firstPieceLabel);
        if (!m_secondPieceLabel.IsNull())
            m_secondPiece = labels->GetShapeByLabel(m_secondPieceLabel);
        for (const TDF_Label& label : m_inputLabels) {
            const TopoDS_Shape shape = labels->GetShapeByLabel(label);
            if (shape.IsNull())
                continue;
            // Each input still found on its label gets the same treatment Execute chose for the
            // mode saved then.
            if (m_parametric)
                SetVisibility(shape, false);
            else
                gui->RemoveShapeFromDoc(shape, true);
        }
        RecordFeature();
        gui->UpdateGeometryTreeAndViewer();
    };
    return RunDocumentRedo(this, {}, post, false);
}

bool ChopCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return RebuildChopFeature(label, params);
}

void feature_commands::SetChopPieceRegistrar(ChopPieceRegistrar registrar)
{
    // This replaces the shared registrar for all later chops; a registrar that tests false sends
    // pieces back through AddShapeToDoc.
    PieceRegistrar() = std::move(registrar);
}

// ---- Common -----------------------------------------------------------------------------------

CommonCommand::CommonCommand()
    : BooleanCommandBase({"Common", "Common_Result", kCommonTooFew, kCommonInvalid})
{
}

void CommonCommand::SetCommonCandidates(std::vector<TopoDS_Shape> shapes)
{
    SetCandidates(std::move(shapes));
}

void CommonCommand::Execute()
{
    m_nStatus = 1;
    // AddResult receives the running intersection of all candidates, which is null when there are
    // fewer than two or any step fails, along with the rebuild function to record.
    AddResult(CommonOfShapes(m_candidates), &CommonCommand::RebuildFromParams);
}

bool CommonCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return RebuildCommonFeature(label, params);
}
