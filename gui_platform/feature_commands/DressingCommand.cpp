/*
 * Carries out the shared frame of the in-place dressing commands. Inputs come from SetShapes or
 * the selection, and a subclass callback treats each one inside one transaction and keeps its
 * result through Keep. Undo and redo step the document first and the feature records after.
 */
#include "DressingCommand.h"

#include "SarnTopGUIManager.h"

#include <Standard_Failure.hxx>

using namespace feature_commands;

DressingCommand::DressingCommand(const Texts& texts)
    : m_texts(texts)
{
}

DressingCommand::~DressingCommand() = default;

void DressingCommand::SetShapes(const std::vector<TopoDS_Shape>& shapes)
{
    m_inputShapes = shapes;
}

bool DressingCommand::TakeInputs()
{
    TakeSelectionWhenEmpty(m_inputShapes);
    return !m_inputShapes.empty();
}

void DressingCommand::RunOnInputs(const std::function<void(const TopoDS_Shape&)>& treat)
{
    SetStatusCode(1);
    m_resultLabels.clear();
    m_resultShapes.clear();
    m_records.Clear();
    // The lambda's return value decides whether the transaction is kept: it is true only when some
    // input reached Keep.
    RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            for (const TopoDS_Shape& input : m_inputShapes) {
                // Each input is caught separately, so a shape that fails is reported and the
                // remaining shapes are still treated.
                try {
                    treat(input);
                } catch (const Standard_Failure& failure) {
                    WarnFailure(failure, m_texts.occ);
                } catch (...) {
                    Warn(m_texts.unknown);
                }
            }
            return !m_resultShapes.empty();
        },
        m_texts.occ, m_texts.unknown);
    if (!m_resultShapes.empty()) {
        SelectShapes(m_resultShapes);
        SetStatusCode(0);
    }
    RefreshWithSelection();
}

void DressingCommand::Keep(const TopoDS_Shape& input, const TDF_Label& label, const TopoDS_Shape& result,
                           const std::string& type, const FeatureParams& params, FeatureRebuildFunc rebuild)
{
    SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(input, result);
    m_resultLabels.push_back(label);
    m_resultShapes.push_back(result);
    m_records.Add(type, type, label, {label}, params, std::move(rebuild));
}

bool DressingCommand::Undo()
{
    // Records are forgotten only after the document step succeeds, so a failed undo leaves them in
    // place.
    if (!InPlaceDocumentStep(this, m_resultLabels, true, m_texts.steps))
        return false;
    m_records.Forget();
    return true;
}

bool DressingCommand::Redo()
{
    if (!InPlaceDocumentStep(this, m_resultLabels, false, m_texts.steps))
        return false;
    m_records.RecordAgain();
    return true;
}
