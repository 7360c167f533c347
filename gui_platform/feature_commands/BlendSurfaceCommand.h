#pragma once
// The blend surface: one face bridging two edges, optionally meeting a support face along
// each with tangent or curvature continuity. The face becomes a new shape of the document in
// surface display, named "BlendSurface_" and the next default-name number, selected, and
// recorded as a "BlendSurface" feature that rebuilds from the shapes now on its input labels.
// Also the two shape functions the surface commands share: the first edge and the first face
// of whatever shape was picked.

#include "ovra_gui_platform_export.h"

#include "FeatureCommandSupport.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>

// The shape itself when it is an edge, else the first edge found in it; null when none.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Edge GetFirstEdge(const TopoDS_Shape& shape);
// The same for faces.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Face GetFirstFace(const TopoDS_Shape& shape);

class OVRA_GUI_PLATFORM_EXPORT BlendSurfaceCommand : public IUICommand
{
public:
    BlendSurfaceCommand();
    ~BlendSurfaceCommand() override;

    // Each source is an edge or any shape whose first edge (first face) is meant.
    void SetEdge1(const TopoDS_Shape& shape) { m_edge1Source = shape; }
    void SetEdge2(const TopoDS_Shape& shape) { m_edge2Source = shape; }
    void SetSupportFace1(const TopoDS_Shape& shape) { m_face1Source = shape; }
    void SetSupportFace2(const TopoDS_Shape& shape) { m_face2Source = shape; }
    // 0 position, 1 tangent, 2 curvature; clamped into that range.
    void SetContinuity(std::int32_t continuity);
    // Kept within 0..2; a value that is not a number gives 1.
    void SetInfluence(double influence);

    const TopoDS_Shape& GetEdge1() const { return m_edge1Source; }
    const TopoDS_Shape& GetEdge2() const { return m_edge2Source; }
    const TopoDS_Shape& GetSupportFace1() const { return m_face1Source; }
    const TopoDS_Shape& GetSupportFace2() const { return m_face2Source; }
    std::int32_t GetContinuity() const { return m_continuity; }
    double GetInfluence() const { return m_influence; }

    // Refuses missing, equal or degenerate edges and support faces that the continuity needs
    // and that do not carry their edge.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const TopoDS_Shape& GetResultShape() const { return m_resultShape; }
    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    TopoDS_Shape m_edge1Source;
    TopoDS_Shape m_edge2Source;
    TopoDS_Shape m_face1Source;
    TopoDS_Shape m_face2Source;
    std::int32_t m_continuity = 0;
    double m_influence = 1.0;
    TopoDS_Shape m_resultShape;
    TDF_Label m_resultLabel;
    feature_commands::FeatureRecords m_records;
};
