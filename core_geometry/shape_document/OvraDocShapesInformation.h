#pragma once
// A short rich-text report on the model held by the document: the number of main shapes,
// their faces and the bounding box of all of them ("<br>" separates the lines).

#include "ShapeLabelMgr.h"
#include "ovra_core_geometry_export.h"

#include <Bnd_Box.hxx>
#include <TDF_Label.hxx>

#include <string>

struct OVRA_CORE_GEOMETRY_EXPORT sModelInformation
{
    int faceTotal = 0;
    int edgeTotal = 0;
    int vertexTotal = 0;
    Bnd_Box boundingBox;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraDocShapesInformation
{
public:
    OvraDocShapesInformation() = default;
    OvraDocShapesInformation(const OvraDocShapesInformation&) = default;
    // Only static members: assignments have nothing to do.
    OvraDocShapesInformation& operator=(const OvraDocShapesInformation&) { return *this; }
    OvraDocShapesInformation& operator=(OvraDocShapesInformation&&) noexcept { return *this; }

    // Totals of faces, edges and vertices of the main shapes and their common box.
    static void CollectData();
    // "Total number of main shapes in the model is: N<br>" and, when N > 0, the face total
    // and the box corners (six decimals, independent of the locale).
    static std::string DumpModelInformation();
    // The name of the label's shape followed by its sub-shape structure; the map is left
    // filled with that structure (see ShapeLabelMgr::GetSubshapWithcursive).
    static std::string GetMainShapeAndSubShape(TDF_Label& label, SubShapeMap& subShapes);

    // Figures of the last CollectData.
    static sModelInformation m_modelInfo;
};
