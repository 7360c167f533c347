#pragma once
// The "Mesh Parameters" dialog of the meshing command and the parameter record it returns
// (also the command's stored parameter set). Every dialog opens with the defaults.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <cstdint>
#include <memory>

struct OVRA_GUI_COMMON_EXPORT OvraMeshDialogParams
{
    std::int32_t engine = 0;      // 0 "Brelm (built-in)", 1 "Gmsh"
    std::int32_t elementType = 0; // 0 surface triangle, 1 surface quad (mixed), 2 tetrahedron, 3 hexahedron
    std::int32_t strategy = 0;    // 0 automatic, 1 Delaunay, 2 advancing front, 3 octree
    double globalSize = 5.0;      // mm
    double minSize = 0.5;         // mm
    double maxSize = 50.0;        // mm
    double minQuality = 0.3;      // 0 to 1
    double minAngle = 20.0;       // degrees
    bool delaunayRefinement = true;
    std::int32_t refineLevels = 5;
    bool autoRepair = true;
};

class OvraMeshDialogForm;

class OVRA_GUI_COMMON_EXPORT OvraMeshDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OvraMeshDialog(QWidget* parent = nullptr);
    ~OvraMeshDialog() override;

    // The values of the last acceptance (the defaults before it), corrected so that
    // min < global < max.
    OvraMeshDialogParams params() const;

private Q_SLOTS:
    void onAccepted();
    void onElementTypeChanged(int index);

private:
    void syncFromUI();

    std::unique_ptr<OvraMeshDialogForm> m_form;
    OvraMeshDialogParams m_params;
};
