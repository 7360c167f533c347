#pragma once
// Bevels edges of shapes in place with one distance on both faces, on all edges or on the
// edges named by index. The result replaces the input on its own label and is recorded as a
// "Chamfer" feature that keeps the input shape, the indices and a signature of each named
// edge, so that a rebuild bevels the same edges again.

#include "FeatureCommandSupport.h"
#include "IUICommand.h"
#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <set>
#include <vector>

class BRepFilletAPI_MakeChamfer;

class OVRA_GUI_PLATFORM_EXPORT ChamferCommand : public IUICommand
{
    Q_OBJECT

public:
    ChamferCommand();
    ~ChamferCommand() override;

    // Empty at CanExecute: the selection is taken.
    void SetShapes(const std::vector<TopoDS_Shape>& shapes);
    void SetDistance(double distance);
    // Empty: all edges.
    void SetEdgeIndices(const std::vector<std::int32_t>& indices);

    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    const std::vector<TopoDS_Shape>& GetOutputShapes() const { return m_outputShapes; }
    const std::vector<TDF_Label>& GetResultLabels() const { return m_resultLabels; }

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    std::vector<TopoDS_Shape> m_inputShapes;
    // What Execute recorded, taken out on undo and recorded again on redo.
    feature_commands::FeatureRecords m_records;
    std::vector<TopoDS_Shape> m_outputShapes;
    std::vector<TDF_Label> m_resultLabels;
    double m_distance = 0.0;
    std::vector<std::int32_t> m_edgeIndices;
};

// Adds the chosen edges (every edge for an empty set) that lie on a face, with the distance on
// both sides and the edge's first face as reference; edges are numbered by their place in the
// map of edges to faces. True when at least one edge was added.
OVRA_GUI_PLATFORM_EXPORT bool AddChamferEdges(BRepFilletAPI_MakeChamfer& builder, const TopoDS_Shape& shape,
                                              double distance, const std::set<int>& indices);
