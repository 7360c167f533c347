#pragma once
// Tilts faces of shapes in place by a draft angle about a neutral plane (through the neutral
// point, normal to the pull direction), as moulded parts need to leave their mould. Faces are
// named by index or, when none is named, picked: every face but the planar ones that face
// along the pull direction. The result replaces the input on its own label and is recorded as
// a "Draft" feature that keeps the input shape and the drafted faces by index and signature.

#include "DressingCommand.h"
#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstdint>
#include <set>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT DraftCommand : public DressingCommand
{
    Q_OBJECT

public:
    DraftCommand();
    ~DraftCommand() override;

    // Angle in radians; the values are kept as given (callers normalise the direction).
    void SetDraftParameters(double angleRad, double neutralX, double neutralY, double neutralZ, double pullX,
                            double pullY, double pullZ);
    // Faces to draft, by index into each input's face map; negative ones are dropped.
    void SetFaceIndices(const std::vector<std::int32_t>& indices);

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    double m_angle = 0.0;
    gp_Pnt m_neutral;
    gp_Vec m_pull{1.0, 0.0, 0.0};
    std::vector<std::int32_t> m_faceIndices;
};

// Every face but the planar ones whose normal lies within about 2.56 degrees of the pull
// direction or its opposite.
OVRA_GUI_PLATFORM_EXPORT std::set<int> PickDraftFaces(const TopoDS_Shape& shape, const gp_Vec& pull);

// Drafts the faces of the set (every face for an empty set); false for a null shape, a zero
// angle or direction, no face added, a draft not done or a null result. Kernel failures pass
// through.
OVRA_GUI_PLATFORM_EXPORT bool DraftShapeFaces(const TopoDS_Shape& shape, double angle, const gp_Pnt& neutral,
                                              const gp_Vec& pull, const std::set<int>& faces, TopoDS_Shape& result);

// The faces of a rebuild: the recorded ones, else the automatic choice on the source.
OVRA_GUI_PLATFORM_EXPORT std::set<int> ResolveDraftFaceIndices(const TopoDS_Shape& source,
                                                               const QMap<QString, QVariant>& params,
                                                               const gp_Vec& pull);
