/*
 * Helpers for commands whose result is a new shape: registering it with the document under a
 * default name in surface display, refreshing the tree and viewer with it selected, and turning
 * input shapes into their document labels.
 */
#include "NewShapeResult.h"

#include "FeatureCommandSupport.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

namespace feature_commands {

TDF_Label AddNamedSurfaceResult(const TopoDS_Shape& shape, const std::string& prefix)
{
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(shape);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TDF_Label label = labels->GetShapeLabel(shape);
    // A shape that got no label is returned unnamed and without a display mode; callers test the
    // label for null.
    if (label.IsNull())
        return label;
    labels->SetShapeName(&shape, DefaultName(prefix));
    labels->SetShapeDisplayMode(shape, "surface");
    return label;
}

void PresentNewResult(const TopoDS_Shape& shape)
{
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    SelectShapes({shape});
    SarnTopGUIManager::GetInstance()->m_Slot_SelectionChanged();
}

std::vector<TDF_Label> PresentLabels(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<TDF_Label> present;
    for (const TDF_Label& label : LabelsOf(shapes)) {
        if (!label.IsNull())
            present.push_back(label);
    }
    return present;
}

} // namespace feature_commands
