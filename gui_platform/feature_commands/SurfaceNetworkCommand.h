#pragma once
// The surface network: a surface filled inside two or more boundary curves, with an overall
// continuity hint and optional constraints per boundary (continuity and weight). The result
// is a new shape in surface display, named as asked or "SurfaceNetwork_" and the next
// default-name number, selected, and recorded as a "SurfaceNetwork" feature that rebuilds
// from the shapes now on its boundary labels. Undo and redo step over the document.

#include "ovra_gui_platform_export.h"

#include "AdvancedSurfaceOp.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include <cstdint>
#include <vector>

// The wire of a boundary: a wire itself, an edge's one-edge wire, a face's outer wire, else
// the first wire in the shape or one wire of all its edges; null when none can be made.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Wire ExtractBoundaryWire(const TopoDS_Shape& shape);
// The network through the boundaries' wires (the constrained form when there are
// constraints); false, with a null result, for fewer than two boundaries, a boundary without
// a wire or no surface.
OVRA_GUI_PLATFORM_EXPORT bool BuildSurfaceNetworkShape(const std::vector<TopoDS_Shape>& boundaries,
                                                       std::int32_t continuity,
                                                       const std::vector<SurfaceNetworkBoundaryConstraint>& constraints,
                                                       TopoDS_Shape& result);
// The constraints as the feature stores them: one map per record with "boundary",
// "continuity" (0, 1, else 2) and "weight".
OVRA_GUI_PLATFORM_EXPORT QVariantList NetworkConstraintsToList(
    const std::vector<SurfaceNetworkBoundaryConstraint>& constraints);
// Reads such a list back ("boundaryIndex" accepted for "boundary", continuity clamped to
// 0..2, a negative weight read as 0); false for an entry that is not a map or names no
// boundary from 1 on.
OVRA_GUI_PLATFORM_EXPORT bool NetworkConstraintsFromList(const QVariantList& list,
                                                         std::vector<SurfaceNetworkBoundaryConstraint>& constraints);

class OVRA_GUI_PLATFORM_EXPORT SurfaceNetworkCommand : public IUICommand
{
public:
    SurfaceNetworkCommand();
    ~SurfaceNetworkCommand() override;

    void SetBoundaries(const std::vector<TopoDS_Shape>& boundaries) { m_boundaries = boundaries; }
    // Clamped to 0..2.
    void SetContinuityHint(std::int32_t continuity);
    void SetConstraints(const std::vector<SurfaceNetworkBoundaryConstraint>& constraints)
    {
        m_constraints = constraints;
    }
    // Stored without surrounding blanks; an empty name gives the default one.
    void SetResultName(const QString& name) { m_resultName = name.trimmed(); }

    std::int32_t GetContinuityHint() const { return m_continuityHint; }
    const QString& GetResultName() const { return m_resultName; }
    const std::vector<TopoDS_Shape>& GetBoundaries() const { return m_boundaries; }
    const std::vector<SurfaceNetworkBoundaryConstraint>& GetConstraints() const { return m_constraints; }

    // Refuses fewer than two boundaries and a boundary without a wire.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const TopoDS_Shape& GetResultShape() const { return m_resultShape; }
    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    QString m_resultName;
    std::vector<TopoDS_Shape> m_boundaries;
    std::int32_t m_continuityHint = 1;
    std::vector<SurfaceNetworkBoundaryConstraint> m_constraints;
    TopoDS_Shape m_resultShape;
    TDF_Label m_resultLabel;
};
