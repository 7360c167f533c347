#pragma once
// What fillet, chamfer, shell and draft share: each changes its input shapes in place, one
// shape after the other inside one document transaction (kept when any shape was changed,
// dropped otherwise), records one feature per changed shape on the shape's own label, selects
// the results, and steps back and forth in place over its transaction.

#include "FeatureCommandSupport.h"
#include "FeatureHistoryItem.h"
#include "IUICommand.h"
#include "ovra_gui_platform_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <string>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT DressingCommand : public IUICommand
{
    Q_OBJECT

public:
    // Texts, untranslated: a kernel failure and any other exception while a shape is
    // treated, and the undo and redo failures.
    struct Texts
    {
        const char* occ;
        const char* unknown;
        feature_commands::StepFailureTexts steps;
    };

    ~DressingCommand() override;

    // Empty at CanExecute: the selection is taken.
    void SetShapes(const std::vector<TopoDS_Shape>& shapes);
    const std::vector<TopoDS_Shape>& GetShapes() const { return m_inputShapes; }

    bool Undo() override;
    bool Redo() override;

    // The results of the last Execute and their labels (the inputs' own), in input order.
    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_resultShapes; }
    const std::vector<TDF_Label>& GetResultLabels() const { return m_resultLabels; }

protected:
    explicit DressingCommand(const Texts& texts);

    // The selection taken when there are no inputs; false when there is still none.
    bool TakeInputs();
    // Execute's frame: status 1, `treat` for each input in the transaction (a throw reported
    // with the command's texts and the next input treated), then status 0 and the results
    // selected when any shape was changed; trees, viewer and selection refreshed.
    void RunOnInputs(const std::function<void(const TopoDS_Shape&)>& treat);
    // The result in place of the input on its label, and the feature recorded there with
    // the label as its one input.
    void Keep(const TopoDS_Shape& input, const TDF_Label& label, const TopoDS_Shape& result, const std::string& type,
              const FeatureParams& params, FeatureRebuildFunc rebuild);

    std::vector<TopoDS_Shape> m_inputShapes;

private:
    Texts m_texts;
    std::vector<TDF_Label> m_resultLabels;
    std::vector<TopoDS_Shape> m_resultShapes;
    // What Execute recorded, taken out on undo and recorded again on redo.
    feature_commands::FeatureRecords m_records;
};
