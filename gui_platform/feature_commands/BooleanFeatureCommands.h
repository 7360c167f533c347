#pragma once
// Chop cuts the overlap of two shapes out of the second one: the inputs give way to two new
// shapes, the second input without the overlap (named after it with "_chop") and a copy of
// the first input (named after it). In plain mode only the first of them is made.
// Common replaces two or more shapes by their common volume.
// With parametric mode on the inputs stay hidden in the document so the feature can be
// rebuilt; with it off they leave it. Each command's changes are one document transaction,
// which its undo reverts and its redo repeats; the restored inputs keep their visibility.

#include "ovra_gui_platform_export.h"

#include "BooleanCommands.h"
#include "IUICommand.h"
#include "OvraGeometryOp.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT ChopCommand : public IUICommand
{
public:
    ChopCommand();
    ~ChopCommand() override;

    // The label of each shape (null when it is not in the document), then the shapes.
    void SetChopCandidates(std::vector<TopoDS_Shape> shapes);
    void SetBooleanSettings(BooleanSettings settings) { m_settings = settings; }
    void SetEnhancedMode(bool enhanced) { m_enhanced = enhanced; }
    ChopResult& GetChopResult() { return m_chopResult; }

    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const TDF_Label& GetFirstPieceLabel() const { return m_firstPieceLabel; }
    const TDF_Label& GetSecondPieceLabel() const { return m_secondPieceLabel; }
    std::int32_t GetFeatureId() const { return m_featureId; }

private:
    // The chop feature over the pieces' labels; its id.
    void RecordFeature();

    std::vector<TDF_Label> m_inputLabels;
    std::vector<TopoDS_Shape> m_inputs;
    std::vector<bool> m_savedVisibility;
    TopoDS_Shape m_plainResult;
    TDF_Label m_plainResultLabel;
    bool m_enhanced = true;
    BooleanSettings m_settings;
    ChopResult m_chopResult;
    TopoDS_Shape m_firstPiece;
    TopoDS_Shape m_secondPiece;
    TDF_Label m_firstPieceLabel;
    TDF_Label m_secondPieceLabel;
    std::int32_t m_featureId = -1;
    bool m_parametric = true;
};

class OVRA_GUI_PLATFORM_EXPORT CommonCommand : public BooleanCommandBase
{
public:
    CommonCommand();
    void SetCommonCandidates(std::vector<TopoDS_Shape> shapes);
    void Execute() override;
    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);
};
