#pragma once
// Cutting shapes with an infinite plane (a base point and a normal).
// Slice keeps, of each input, the part on the side the normal points to, in place of the input
// on its own label, and records a "Slice" feature that can be rebuilt with other plane values
// (always from the shape as it was before the slice).
// Split cuts each input in two: the part on the normal's side takes the input's place, the
// other part becomes a new shape of the document. It records no feature of its own.
// Each command's changes are one document transaction; when nothing could be cut the
// transaction is dropped and the status is 1.

#include "ovra_gui_platform_export.h"

#include "FeatureCommandSupport.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT SliceObjectCommand : public IUICommand
{
public:
    SliceObjectCommand();
    ~SliceObjectCommand() override;

    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_inputs = std::move(shapes); }
    void SetSlicePlane(const gp_Pnt& base, const gp_Dir& normal);

    // The label of each input, in order (null where an input is not in the document).
    void PrepareTargets() override;
    // Falls back on the selection; refuses no input and a zero normal.
    bool CanExecute() override;
    // Without a document: status 3, silent.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    // After undo and redo: the shapes now on the input labels selected.
    void ReselectAfterUndo();

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const std::vector<TopoDS_Shape>& GetResults() const { return m_results; }
    const std::vector<TDF_Label>& GetInputLabels() const { return m_inputLabels; }

private:
    std::vector<TopoDS_Shape> m_inputs;
    std::vector<TDF_Label> m_inputLabels;
    std::vector<TopoDS_Shape> m_results;
    feature_commands::FeatureRecords m_records;
    gp_XYZ m_base{0.0, 0.0, 0.0};
    gp_XYZ m_normal{0.0, 0.0, 1.0};
};

class OVRA_GUI_PLATFORM_EXPORT SplitObjectCommand : public IUICommand
{
public:
    SplitObjectCommand();
    ~SplitObjectCommand() override;

    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_inputs = std::move(shapes); }
    void SetSplitPlane(const gp_Pnt& base, const gp_Dir& normal);

    // Falls back on the selection; refuses no input and a zero normal; looks the labels up.
    bool CanExecute() override;
    // Without a document, or refused again: status 3, nothing changed.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    const std::vector<TopoDS_Shape>& GetFrontPieces() const { return m_frontPieces; }
    const std::vector<TopoDS_Shape>& GetBackPieces() const { return m_backPieces; }
    const std::vector<TDF_Label>& GetBackLabels() const { return m_backLabels; }

private:
    std::vector<TopoDS_Shape> m_inputs;
    std::vector<TDF_Label> m_inputLabels;
    std::vector<TopoDS_Shape> m_frontPieces;
    std::vector<TopoDS_Shape> m_backPieces;
    std::vector<TDF_Label> m_backLabels;
    gp_XYZ m_base{0.0, 0.0, 0.0};
    gp_XYZ m_normal{1.0, 0.0, 0.0};
};
