#pragma once
// Commands that add a new shape beside each input, which stays as it was, and record a
// feature over the input's label so the parametric rebuild can make it again.
// Extrude pushes each profile (vertex, edge, wire, face or shell) along a direction by a
// signed length, as a parametric Extrude shape. Offset puts each input's surfaces at a signed
// distance. Each command's changes are one document transaction, undone and redone as a whole;
// when no input gave a result the transaction is dropped and the status is 1.

#include "ovra_gui_platform_export.h"

#include "FeatureCommandSupport.h"
#include "IUICommand.h"
#include "OvraGeometryOp.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT ExtrudeCommand : public IUICommand
{
public:
    ExtrudeCommand();
    ~ExtrudeCommand() override;

    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_inputs = std::move(shapes); }
    // Only the direction's sense counts, not its length; a negative length extrudes against it.
    void SetLengthAndDirection(double length, double x, double y, double z);
    const std::vector<TopoDS_Shape>& GetInputs() const { return m_inputs; }
    double GetLength() const { return m_length; }
    double GetDirX() const { return m_dirX; }
    double GetDirY() const { return m_dirY; }
    double GetDirZ() const { return m_dirZ; }

    // Refuses no profile, a zero length and a zero direction.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const std::vector<TopoDS_Shape>& GetOutputs() const { return m_outputs; }

private:
    std::vector<TopoDS_Shape> m_inputs;
    std::vector<TopoDS_Shape> m_outputs;
    feature_commands::FeatureRecords m_records;
    double m_length = 0.0;
    double m_dirX = 1.0;
    double m_dirY = 0.0;
    double m_dirZ = 0.0;
};

class OVRA_GUI_PLATFORM_EXPORT OffsetCommand : public IUICommand
{
public:
    OffsetCommand();
    ~OffsetCommand() override;

    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_inputs = std::move(shapes); }
    void SetOffsetParameters(const sOffsetParameter& parameters);
    const std::vector<TopoDS_Shape>& GetInputs() const { return m_inputs; }
    const sOffsetParameter& GetOffsetParameters() const { return m_parameters; }

    // Inputs given and parameters set; no message.
    bool CanExecute() override;
    // Status 2 without parameters, 3 without inputs, nothing changed.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const std::vector<TopoDS_Shape>& GetOutputs() const { return m_outputs; }

private:
    std::vector<TopoDS_Shape> m_inputs;
    std::vector<TopoDS_Shape> m_outputs;
    feature_commands::FeatureRecords m_records;
    sOffsetParameter m_parameters;
    bool m_parametersSet = false;
};
