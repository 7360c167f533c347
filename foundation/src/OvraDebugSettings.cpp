/*
 * Holds one process-wide set of viewer debug settings and moves it to and from a flat JSON object
 * with rapidjson. LoadFromFile reads the whole file into a string for ParseFromJson, which
 * overwrites only the members present with a fitting type. SaveToFile serializes every member
 * through WriteToJson and truncates the target. Keys must match exactly on both sides, including
 * the capitalized NoRenderPixel and ShapeKDTreeFaceNum, or a saved value is not read back.
 */
#include "OvraDebugSettings.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <iterator>

namespace {

using JsonObject = rapidjson::Value::ConstObject;

// Each reader leaves the setting alone when the member is missing or of another type, so a
// partial or hand-edited file cannot switch lighting off or zero the line width.
void readBool(const JsonObject& root, const char* key, bool& target)
{
    const auto it = root.FindMember(key);
    if (it != root.MemberEnd() && it->value.IsBool())
        target = it->value.GetBool();
}

void readInt(const JsonObject& root, const char* key, int& target)
{
    const auto it = root.FindMember(key);
    // IsInt is false for numbers with a fraction or outside the int range, so 2.5 or 3000000000
    // leave the setting as it was.
    if (it != root.MemberEnd() && it->value.IsInt())
        target = it->value.GetInt();
}

void readDouble(const JsonObject& root, const char* key, double& target)
{
    const auto it = root.FindMember(key);
    // IsNumber accepts integers too, so "lineWidth": 2 reads as 2.0.
    if (it != root.MemberEnd() && it->value.IsNumber())
        target = it->value.GetDouble();
}

void readColor(const JsonObject& root, const char* key, std::array<int, 3>& target)
{
    const auto it = root.FindMember(key);
    // The color changes only when the array has exactly three entries and all are ints. The first
    // loop checks every entry before the second writes any, so a bad third entry leaves all three
    // channels untouched.
    if (it == root.MemberEnd() || !it->value.IsArray() || it->value.Size() != 3)
        return;
    const auto& array = it->value;
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        if (!array[i].IsInt())
            return;
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        target[i] = array[i].GetInt();
}

template <typename Writer>
void writeColor(Writer& writer, const char* key, const std::array<int, 3>& color)
{
    writer.Key(key);
    writer.StartArray();
    for (int c : color)
        writer.Int(c);
    writer.EndArray();
}

} // namespace

OvraDebugSettings& OvraDebugSettings::GetInstance()
{
    // A function-local static is built once, on the first call, and its initialization is
    // thread-safe.
    static OvraDebugSettings settings;
    return settings;
}

bool OvraDebugSettings::LoadFromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false; // a directory, or a read error half-way
    }
    // bad() catches a read error that stopped the copy without throwing. Reaching the end of the
    // file sets only eofbit and failbit, which are not checked here.
    if (in.bad())
        return false;
    return ParseFromJson(text);
}

bool OvraDebugSettings::SaveToFile(const std::string& path) const
{
    const std::string text = WriteToJson();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << text;
    out.close();
    // close flushes the buffered text, so a write error that only shows at the flush still makes
    // the stream state false here.
    return static_cast<bool>(out);
}

bool OvraDebugSettings::ParseFromJson(const std::string& text)
{
    rapidjson::Document document;
    // Full precision, so that a saved double reads back as the very same value.
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    // Valid JSON that is not an object, such as an array or a bare number, is rejected before any
    // member is touched. On success, true is returned even when no known key was present.
    if (document.HasParseError() || !document.IsObject())
        return false;
    // The cast to a const Value selects the const GetObject, which gives the ConstObject the
    // readers take.
    const JsonObject root = static_cast<const rapidjson::Value&>(document).GetObject();

    readBool(root, "showPerformanceStats", m_showPerformanceStats);
    readBool(root, "enableVtkLOD", m_enableVtkLOD);
    readInt(root, "invisibilityThreshold", m_invisibilityThreshold);
    readColor(root, "edgeColor", m_edgeColor);
    readColor(root, "highlightedEdgeColor", m_highlightedEdgeColor);
    readDouble(root, "lineWidth", m_lineWidth);
    readBool(root, "importOnly", m_importOnly);
    readBool(root, "enableLighting", m_enableLighting);
    readBool(root, "enableOctreeAcceleration", m_enableOctreeAcceleration);
    readBool(root, "enableFrustumCulling", m_enableFrustumCulling);
    readInt(root, "NoRenderPixel", m_noRenderPixel);
    readInt(root, "ShapeKDTreeFaceNum", m_shapeKDTreeFaceNum);
    readDouble(root, "meshDeflection", m_meshDeflection);
    readDouble(root, "meshAngle", m_meshAngle);
    readDouble(root, "edgeSegmentAngle", m_edgeSegmentAngle);
    readDouble(root, "lightKeyIntensity", m_lightKeyIntensity);
    readDouble(root, "lightFillIntensity", m_lightFillIntensity);
    readDouble(root, "lightBackIntensity", m_lightBackIntensity);
    readDouble(root, "lightHeadIntensity", m_lightHeadIntensity);
    readDouble(root, "lightTopIntensity", m_lightTopIntensity);
    readDouble(root, "matAmbient", m_matAmbient);
    readDouble(root, "matDiffuse", m_matDiffuse);
    readDouble(root, "matSpecular", m_matSpecular);
    readDouble(root, "matSpecularPower", m_matSpecularPower);
    readDouble(root, "normalFeatureAngle", m_normalFeatureAngle);
    return true;
}

std::string OvraDebugSettings::WriteToJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("showPerformanceStats");
    writer.Bool(m_showPerformanceStats);
    writer.Key("enableVtkLOD");
    writer.Bool(m_enableVtkLOD);
    writer.Key("invisibilityThreshold");
    writer.Int(m_invisibilityThreshold);
    writeColor(writer, "edgeColor", m_edgeColor);
    writeColor(writer, "highlightedEdgeColor", m_highlightedEdgeColor);
    writer.Key("lineWidth");
    writer.Double(m_lineWidth);
    writer.Key("importOnly");
    writer.Bool(m_importOnly);
    writer.Key("enableLighting");
    writer.Bool(m_enableLighting);
    writer.Key("enableOctreeAcceleration");
    writer.Bool(m_enableOctreeAcceleration);
    writer.Key("enableFrustumCulling");
    writer.Bool(m_enableFrustumCulling);
    writer.Key("NoRenderPixel");
    writer.Int(m_noRenderPixel);
    writer.Key("ShapeKDTreeFaceNum");
    writer.Int(m_shapeKDTreeFaceNum);
    // The doubles are written from a table in the order ParseFromJson reads them. A new double
    // setting needs an entry both here and there.
    const std::pair<const char*, double> doubles[] = {
        {"meshDeflection", m_meshDeflection},
        {"meshAngle", m_meshAngle},
        {"edgeSegmentAngle", m_edgeSegmentAngle},
        {"lightKeyIntensity", m_lightKeyIntensity},
        {"lightFillIntensity", m_lightFillIntensity},
        {"lightBackIntensity", m_lightBackIntensity},
        {"lightHeadIntensity", m_lightHeadIntensity},
        {"lightTopIntensity", m_lightTopIntensity},
        {"matAmbient", m_matAmbient},
        {"matDiffuse", m_matDiffuse},
        {"matSpecular", m_matSpecular},
        {"matSpecularPower", m_matSpecularPower},
        {"normalFeatureAngle", m_normalFeatureAngle},
    };
    for (const auto& [key, value] : doubles) {
        writer.Key(key);
        writer.Double(value);
    }
    writer.EndObject();
    // The size is passed explicitly, so the string takes exactly the buffer's length.
    return std::string(buffer.GetString(), buffer.GetSize());
}
