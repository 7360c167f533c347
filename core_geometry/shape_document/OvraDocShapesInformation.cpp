/*
 * Builds a short model summary from ShapeLabelMgr's main shapes. CollectData counts the faces,
 * edges and vertices of each shape with ShapeAnalysis_ShapeContents and stores the totals, with
 * the common bounding box, in the static m_modelInfo. DumpModelInformation refreshes those figures
 * and formats them into "<br>"-separated lines. GetMainShapeAndSubShape is separate: it fills the
 * caller's sub-shape map and appends one text line for each non-null entry to the shape's name.
 */
#include "OvraDocShapesInformation.h"

#include <ShapeAnalysis_ShapeContents.hxx>

#include <charconv>
#include <vector>

sModelInformation OvraDocShapesInformation::m_modelInfo;

namespace {

// "%f" without the locale: fixed notation, six decimals.
void AppendFixed(std::string& text, double value)
{
    char buffer[64];
    // std::to_chars ignores the locale, so the decimal point is always '.'; for example, 1.5 is
    // written as "1.500000".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
}

void AppendCorner(std::string& text, double x, double y, double z)
{
    AppendFixed(text, x);
    text += "  ,  ";
    AppendFixed(text, y);
    text += "  ,  ";
    AppendFixed(text, z);
}

} // namespace

void OvraDocShapesInformation::CollectData()
{
    // The totals are built in a local and assigned at the end, so m_modelInfo is replaced as a
    // whole and never accumulates across calls.
    sModelInformation info;
    for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes()) {
        ShapeAnalysis_ShapeContents contents;
        contents.Perform(shape);
        info.faceTotal += contents.NbFaces();
        info.edgeTotal += contents.NbEdges();
        info.vertexTotal += contents.NbVertices();
    }
    info.boundingBox = ShapeLabelMgr::GetAllBoundingBox();
    m_modelInfo = info;
}

std::string OvraDocShapesInformation::DumpModelInformation()
{
    // The count is taken before CollectData, so an empty model returns only the first line and no
    // shape is analysed.
    const std::size_t count = ShapeLabelMgr::GetAllShapes().size();
    std::string report = "Total number of main shapes in the model is: " + std::to_string(count) + "<br>";
    if (count == 0)
        return report;

    CollectData();
    report += "Face  number:" + std::to_string(m_modelInfo.faceTotal) + "<br>";

    // A void box leaves every corner at zero, so both lines then read "0.000000  ,  0.000000  ,
    // 0.000000".
    double xMin = 0.0, yMin = 0.0, zMin = 0.0, xMax = 0.0, yMax = 0.0, zMax = 0.0;
    if (!m_modelInfo.boundingBox.IsVoid())
        m_modelInfo.boundingBox.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    report += "Bounding Box(Min):  ";
    AppendCorner(report, xMin, yMin, zMin);
    report += "<br>";
    report += "Bounding Box(Max):  ";
    AppendCorner(report, xMax, yMax, zMax);
    return report;
}

std::string OvraDocShapesInformation::GetMainShapeAndSubShape(TDF_Label& label, SubShapeMap& subShapes)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape shape = labels->GetShapeByLabel(label);
    std::string text = labels->GetShapeName(&shape);

    labels->GetSubshapWithcursive(label, subShapes);
    // The whole map is walked after the fill. Each non-null key adds one line, and each element of
    // its value appends one more type text.
    for (const auto& entry : subShapes) {
        if (entry.first.IsNull())
            continue;
        text += "\n\nCurrent shape Type: ";
        text += "TopoDS_TShape";
        text += ", and its subshape are: ";
        for (std::size_t i = 0; i < entry.second.size(); ++i)
            text += "TopoDS_TShape";
    }
    return text;
}
