#pragma once
// Bevels edges of shapes in place with one distance on both faces, on all edges or on the
// edges named by index. The result replaces the input on its own label and is recorded as a
// "Chamfer" feature that keeps the input shape, the indices and a signature of each named
// edge, so that a rebuild bevels the same edges again.

#include "DressingCommand.h"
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

class OVRA_GUI_PLATFORM_EXPORT ChamferCommand : public DressingCommand
{
    Q_OBJECT

public:
    ChamferCommand();
    ~ChamferCommand() override;

    void SetDistance(double distance);
    // Empty: all edges.
    void SetEdgeIndices(const std::vector<std::int32_t>& indices);
    double GetDistance() const { return m_distance; }
    const std::vector<std::int32_t>& GetEdgeIndices() const { return m_edgeIndices; }

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    double m_distance = 0.0;
    std::vector<std::int32_t> m_edgeIndices;
};

// Adds the chosen edges (every edge for an empty set) that lie on a face, with the distance on
// both sides and the edge's first face as reference; edges are numbered by their place in the
// map of edges to faces. True when at least one edge was added.
OVRA_GUI_PLATFORM_EXPORT bool AddChamferEdges(BRepFilletAPI_MakeChamfer& builder, const TopoDS_Shape& shape,
                                              double distance, const std::set<int>& indices);
