#pragma once
// Rounds edges of shapes in place. Every edge gets the default radius when it is positive;
// single edges can have a constant radius of their own or one that runs linearly from the
// edge's first vertex to its last. The result replaces the input on its own label and is
// recorded as a "Fillet" feature that keeps the input shape and a signature of each named
// edge, so that a rebuild rounds the same edges again.

#include "DressingCommand.h"
#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <unordered_map>
#include <vector>

class BRepFilletAPI_MakeFillet;

struct FilletEdgeSpec
{
    // Index into the shape's edge map, from 0; negative: no edge.
    std::int32_t edgeIndex = -1;
    // Each <= 0 when not given.
    double radius = -1.0;
    double radiusStart = -1.0;
    double radiusEnd = -1.0;
};

class OVRA_GUI_PLATFORM_EXPORT FilletCommand : public DressingCommand
{
    Q_OBJECT

public:
    FilletCommand();
    ~FilletCommand() override;

    void SetRadius(double radius);
    void SetEdgeSpecs(const std::vector<FilletEdgeSpec>& specs);
    double GetRadius() const { return m_radius; }
    const std::vector<FilletEdgeSpec>& GetEdgeSpecs() const { return m_edgeSpecs; }

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    double m_radius = 0.0;
    std::vector<FilletEdgeSpec> m_edgeSpecs;
};

// Gives every edge of the shape its radius (variable, own constant, else the default when
// positive); true when at least one edge was added.
OVRA_GUI_PLATFORM_EXPORT bool AddFilletEdges(BRepFilletAPI_MakeFillet& builder, const TopoDS_Shape& shape,
                                             double radius,
                                             const std::unordered_map<int, FilletEdgeSpec>& specs);

// The recorded "edgeRadiusSpecs" resolved on the source shape, by edge index; a later entry
// for the same edge wins.
OVRA_GUI_PLATFORM_EXPORT std::unordered_map<int, FilletEdgeSpec> ParseFilletEdgeSpecs(const QVariantList& list,
                                                                                      const TopoDS_Shape& source);
