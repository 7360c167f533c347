/*
 * Adds extruded or offset copies of the input shapes inside one document transaction and records
 * each result as a parametric feature over its input's label. Execute makes a new shape per input,
 * adds it to the document and stores its parameters in m_records together with the matching static
 * RebuildFromParams. Undo and Redo step the document first, then take those features out of the
 * history or put them back. RebuildFromParams reads the feature's first input label, recomputes
 * the shape directly with the kernel and writes it back onto the result label. The
 * anonymous-namespace initializer registers the same rebuild functions for reopened projects
 * during static initialization.
 */
#include "ExtrudeOffsetCommands.h"

#include "ExtrudeShapeParaCreator.h"
#include "FeatureCommandSupport.h"
#include "FeatureHistoryManager.h"
#include "RestoredFeatureRebuild.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TDocStd_Document.hxx>
#include <gp_Vec.hxx>

#include <cmath>

using namespace feature_commands;

namespace {

// These texts are only marked for translation here; Warn translates them through Tr, which uses
// the same FeatureCommand context.
const char* const kExtrudeNone = QT_TRANSLATE_NOOP("FeatureCommand", "No shape selected for extrude.");
const char* const kExtrudeLength = QT_TRANSLATE_NOOP("FeatureCommand", "Extrude length must not be zero.");
const char* const kExtrudeDirection = QT_TRANSLATE_NOOP("FeatureCommand", "Extrude direction must not be zero.");
const char* const kExtrudeFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Failed to create extrude feature.");
const char* const kOffsetFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Offset failed for a shape.");

// The input's label as the feature's one input, or none.
std::vector<TDF_Label> InputList(const TopoDS_Shape& input)
{
    // A null input, or one the label manager has no label for, gives an empty list, so the feature
    // is recorded without inputs and its rebuild finds no shape and answers false.
    const TDF_Label label = input.IsNull() ? TDF_Label() : ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
    return label.IsNull() ? std::vector<TDF_Label>() : std::vector<TDF_Label>{label};
}

// The shape now on the first input label of the feature rebuilt at the label; null when there
// is no feature, no input or no shape there.
TopoDS_Shape FirstInputShape(const TDF_Label& label)
{
    // Only the first input is used, which matches the single label that InputList records.
    const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
    if (inputs.empty() || inputs.front().IsNull())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(inputs.front());
}

// Extrusions and offsets of a reopened project rebuild from their input labels, which the
// record lists and the document keeps, as they do in the session that made them.
[[maybe_unused]] const bool kExtrudeOffsetRestoredRebuild = [] {
    // The lambda's value exists only to force this call once at static initialization; it
    // registers under the same type names that Execute records, "Extrude" and "Offset".
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.SetRestoredRebuildFunc("Extrude", RestoredInputRebuild(1, &ExtrudeCommand::RebuildFromParams));
    history.SetRestoredRebuildFunc("Offset", RestoredInputRebuild(1, &OffsetCommand::RebuildFromParams));
    return true;
}();

} // namespace

// ---- Extrude ----------------------------------------------------------------------------------

ExtrudeCommand::ExtrudeCommand() = default;
ExtrudeCommand::~ExtrudeCommand() = default;

// The values are stored unchecked; CanExecute rejects a zero length or a zero direction later.
void ExtrudeCommand::SetLengthAndDirection(double length, double x, double y, double z)
{
    m_length = length;
    m_dirX = x;
    m_dirY = y;
    m_dirZ = z;
}

// The checks run in order, so only the first problem is warned: no profile, then zero length, then
// a direction whose squared length is below DBL_MIN.
bool ExtrudeCommand::CanExecute()
{
    if (m_inputs.empty()) {
        Warn(kExtrudeNone);
        return false;
    }
    // This is an exact comparison, so any nonzero length passes, however small.
    if (m_length == 0.0) {
        Warn(kExtrudeLength);
        return false;
    }
    if (IsZeroVector(m_dirX, m_dirY, m_dirZ)) {
        Warn(kExtrudeDirection);
        return false;
    }
    return true;
}

void ExtrudeCommand::Execute()
{
    // Status stays 1 unless something is committed, and the reset keeps a second Execute from
    // carrying the first run's outputs and records.
    m_nStatus = 1;
    m_outputs.clear();
    m_records.Clear();
    // One map is shared by every profile's record and keeps the signed length, so the rebuild can
    // reverse the direction itself.
    FeatureParams params;
    params.insert(QStringLiteral("length"), m_length);
    params.insert(QStringLiteral("dirX"), m_dirX);
    params.insert(QStringLiteral("dirY"), m_dirY);
    params.insert(QStringLiteral("dirZ"), m_dirZ);
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            // A profile that fails is skipped with a warning; the transaction still commits when
            // any one profile succeeded.
            for (const TopoDS_Shape& profile : m_inputs) {
                // Looked up before the extrusion exists: the extrusion holds the profile itself
                // as its base, and a profile outside the document would be found on it.
                const std::vector<TDF_Label> inputs = InputList(profile);
                // The creator takes a positive length only: a negative one runs the other way.
                gp_Vec direction(m_dirX, m_dirY, m_dirZ);
                // For example, length -5 with direction (0,0,1) reaches the creator as direction
                // (0,0,-1) and length 5.
                if (m_length < 0.0)
                    direction.Reverse();
                const double length = std::fabs(m_length);
                ExtrudeShapeParaCreator creator;
                const TDF_Label label = creator.CreateExtrude(profile, direction, length);
                if (label.IsNull()) {
                    Warn(kExtrudeFailed);
                    continue;
                }
                // The shape is read back from the creator's label, so the output and the recorded
                // feature refer to the same document shape.
                const TopoDS_Shape extrusion = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
                m_outputs.push_back(extrusion);
                // This call runs inside the transaction, so its document changes are committed or
                // aborted together with the rest.
                SarnTopGUIManager::GetInstance()->AddShapeToDoc(extrusion);
                // The record pairs the result label with the profile's label and the static
                // rebuild, so a later parameter change can recompute this label.
                m_records.Add("Extrude", "Extrude", label, inputs, params,
                                                                &ExtrudeCommand::RebuildFromParams);
            }
            // Answering false makes RunInTransaction abort when every profile failed.
            return !m_outputs.empty();
        },
        kExtrudeFailed, kExtrudeFailed);
    // Add has already put features into the history, so they are removed before the records are
    // dropped.
    if (!made) {
        m_outputs.clear();
        m_records.Forget();
        m_records.Clear();
    }
    // The views are refreshed on both paths; status becomes 0 only after success.
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    if (made)
        m_nStatus = 0;
}

// Features are removed only after the document undo succeeded, so a failed undo leaves them in the
// history.
bool ExtrudeCommand::Undo()
{
    if (!PlainDocumentStep(this, true))
        return false;
    m_records.Forget();
    return true;
}

// Redo mirrors Undo: the document steps come back first, then RecordAgain adds the owned features
// again with their rebuild functions.
bool ExtrudeCommand::Redo()
{
    if (!PlainDocumentStep(this, false))
        return false;
    m_records.RecordAgain();
    return true;
}

bool ExtrudeCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        const TopoDS_Shape profile = FirstInputShape(label);
        if (profile.IsNull())
            return false;
        // A map without these keys, or with non-numeric values, falls back to length 10 along +Z.
        const double length = ParamDouble(params, "length", 10.0);
        gp_Vec direction(ParamDouble(params, "dirX", 0.0), ParamDouble(params, "dirY", 0.0),
                         ParamDouble(params, "dirZ", 1.0));
        if (IsZeroVector(direction.X(), direction.Y(), direction.Z()) || length == 0.0)
            return false;
        // Unlike Execute, the direction is normalized and scaled by the signed length; for
        // example, direction (0,0,2) with length -5 gives the prism vector (0,0,-5).
        direction.Normalize();
        direction.Multiply(length);
        // The prism is built with copy off and canonize on.
        BRepPrimAPI_MakePrism prism(profile, direction, Standard_False, Standard_True);
        if (!prism.IsDone() || prism.Shape().IsNull())
            return false;
        // The prism replaces the shape on the existing result label instead of making a new one.
        return WriteBackRebuiltShape(label, prism.Shape());
    });
}

// ---- Offset -----------------------------------------------------------------------------------

OffsetCommand::OffsetCommand() = default;
OffsetCommand::~OffsetCommand() = default;

// The flag stays set afterwards; Execute refuses to run until this has been called once.
void OffsetCommand::SetOffsetParameters(const sOffsetParameter& parameters)
{
    m_parameters = parameters;
    m_parametersSet = true;
}

// This check is silent, unlike ExtrudeCommand's, which warns.
bool OffsetCommand::CanExecute()
{
    return !m_inputs.empty() && m_parametersSet;
}

void OffsetCommand::Execute()
{
    m_nStatus = 1;
    // The parameters are checked first, so a command that has neither parameters nor inputs ends
    // with status 2.
    if (!m_parametersSet) {
        m_nStatus = 2;
        return;
    }
    if (!CanExecute()) {
        m_nStatus = 3;
        return;
    }
    m_outputs.clear();
    m_records.Clear();
    FeatureParams params;
    // Only the distance is recorded, so the rebuild uses its own fixed join settings for
    // everything else.
    params.insert(QStringLiteral("distance"), m_parameters.distance);
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            for (const TopoDS_Shape& input : m_inputs) {
                const std::vector<TDF_Label> inputs = InputList(input);
                // A null result counts as a failure for this input alone; the other inputs still
                // run.
                const TopoDS_Shape offset = OvraGeometryOp::OffsetObject(input, m_parameters);
                if (offset.IsNull()) {
                    Warn(kOffsetFailed);
                    continue;
                }
                m_outputs.push_back(offset);
                SarnTopGUIManager::GetInstance()->AddShapeToDoc(offset);
                // The label is looked up after the shape is added; a result without a label stays
                // in the outputs but gets no feature record.
                const TDF_Label label = labels->GetShapeLabel(offset);
                if (label.IsNull())
                    continue;
                m_records.Add("Offset", "Offset", label, inputs, params,
                                                                &OffsetCommand::RebuildFromParams);
            }
            return !m_outputs.empty();
        },
        kOffsetFailed, kOffsetFailed);
    // Any features already added are taken out of the history before the records are cleared;
    // status 0 is set only on success.
    if (!made) {
        m_outputs.clear();
        m_records.Forget();
        m_records.Clear();
    } else {
        m_nStatus = 0;
    }
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

// The feature records are removed only after the document undo succeeded.
bool OffsetCommand::Undo()
{
    if (!PlainDocumentStep(this, true))
        return false;
    m_records.Forget();
    return true;
}

// The document redo comes first, then the owned features are recorded again.
bool OffsetCommand::Redo()
{
    if (!PlainDocumentStep(this, false))
        return false;
    m_records.RecordAgain();
    return true;
}

bool OffsetCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        // Without its input the feature would offset its own result again.
        const TopoDS_Shape source = FirstInputShape(label);
        if (source.IsNull())
            return false;
        BRepOffsetAPI_MakeOffsetShape maker;
        // The distance defaults to 1 and is applied with tolerance 0.001, skin mode and arc joins;
        // the other flags are off.
        maker.PerformByJoin(source, ParamDouble(params, "distance", 1.0), 0.001, BRepOffset_Skin, Standard_False,
                            Standard_False, GeomAbs_Arc, Standard_False);
        if (!maker.IsDone() || maker.Shape().IsNull())
            return false;
        return WriteBackRebuiltShape(label, maker.Shape());
    });
}
