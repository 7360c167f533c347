/*
 * Sends one shape's document name, colour, material and visibility as a single trace to the shared
 * message channel, only while the shape-property output setting is on, with colour components
 * written at six fixed decimals.
 */
#include "OvraDebugger.h"

#include "DrawerOutput.h"
#include "OvraEnvVariableSet.h"
#include "ShapeLabelMgr.h"

#include <charconv>
#include <string>

namespace {

// A colour component as "%f" writes it in the C locale: six decimals.
std::string FixedSix(double value)
{
    char buffer[64];
    // to_chars ignores the locale, so the decimal point is always a dot; 0.5 gives "0.500000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

void OvraDebugger::DumpShapeProperty(const TopoDS_Shape& shape)
{
    // Returns before any lookup when the shape-property output setting is off.
    if (!OvraEnvVariableSet::isOutputShapeProperty())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TopoDS_Shape copy = shape;
    DrawerOutput* channel = DrawerOutput::GetInstance();
    if (copy.IsNull()) {
        channel->DumpMessage(2, "OvraDebugger: DumpShapeProperty: Shape is null");
        return;
    }

    const std::string name = labels->GetShapeName(&copy);
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    // A failed colour lookup sends only the level-2 message and nothing about the shape.
    if (!labels->GetShapeColor(copy, red, green, blue)) {
        channel->DumpMessage(2, "OvraDebugger: DumpShapeProperty: GetShapeColor failed");
        return;
    }
    const std::string material = labels->GetShapeMaterial(copy);
    const bool visible = labels->GetShapeVisibilty(copy);

    std::string text;
    text += "Shape Name: " + name + "\r\n;";
    text += "Shape color: (" + FixedSix(red) + ", " + FixedSix(green) + ", " + FixedSix(blue) + ")\n\n;";
    text += "Shape material: " + material + "\r\n;";
    text += std::string("Shape visibility: ") + (visible ? "1" : "0") + "\r\n";
    // The text is passed as the argument of "%s", so a "%" in a name or material is printed as is
    // rather than read as a format.
    channel->DumpMessage(1, "%s", text.c_str());
}
