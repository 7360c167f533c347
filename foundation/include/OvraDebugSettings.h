/*
 * One process-wide settings object whose members start at the in-class defaults below and change
 * through the setters or LoadFromFile. A file that names only some members leaves the others as
 * they were; for example, loading a file that holds only a line width keeps MeshDeflection at
 * 0.005 if nothing else has set it.
 */
#pragma once
// Rendering, tessellation and debug settings of the process, kept in "debug_settings.json".

#include "ovra_foundation_export.h"

#include <array>
#include <string>

class OVRA_FOUNDATION_EXPORT OvraDebugSettings
{
public:
    // Returns a reference, so callers never receive null.
    static OvraDebugSettings& GetInstance();

    // False when the file cannot be read or is not a JSON object; members missing from the
    // file (or of the wrong type) keep their values.
    bool LoadFromFile(const std::string& path);
    // False when the file cannot be written completely.
    bool SaveToFile(const std::string& path) const;

    // Getters return by value or by const reference; setters store the value as given, with no
    // clamping or validation.
    bool ShowPerformanceStats() const { return m_showPerformanceStats; }
    void SetShowPerformanceStats(bool v) { m_showPerformanceStats = v; }
    bool EnableVtkLOD() const { return m_enableVtkLOD; }
    void SetEnableVtkLOD(bool v) { m_enableVtkLOD = v; }
    int InvisibilityThreshold() const { return m_invisibilityThreshold; }
    void SetInvisibilityThreshold(int v) { m_invisibilityThreshold = v; }
    // Each colour is three ints taken as passed; the setter enforces no range on any channel.
    const std::array<int, 3>& EdgeColor() const { return m_edgeColor; }
    void SetEdgeColor(const std::array<int, 3>& v) { m_edgeColor = v; }
    const std::array<int, 3>& HighlightedEdgeColor() const { return m_highlightedEdgeColor; }
    void SetHighlightedEdgeColor(const std::array<int, 3>& v) { m_highlightedEdgeColor = v; }
    double LineWidth() const { return m_lineWidth; }
    void SetLineWidth(double v) { m_lineWidth = v; }
    bool ImportOnly() const { return m_importOnly; }
    void SetImportOnly(bool v) { m_importOnly = v; }
    bool EnableLighting() const { return m_enableLighting; }
    void SetEnableLighting(bool v) { m_enableLighting = v; }
    bool EnableOctreeAcceleration() const { return m_enableOctreeAcceleration; }
    void SetEnableOctreeAcceleration(bool v) { m_enableOctreeAcceleration = v; }
    bool EnableFrustumCulling() const { return m_enableFrustumCulling; }
    void SetEnableFrustumCulling(bool v) { m_enableFrustumCulling = v; }
    // Unlike the other getters, these two are non-const and have no setter, so they cannot be
    // called through a const reference, and no setter here changes them.
    int GetNoRenderPixel() { return m_noRenderPixel; }
    int GetShapeKDTreeFaceNum() { return m_shapeKDTreeFaceNum; }
    double MeshDeflection() const { return m_meshDeflection; }
    void SetMeshDeflection(double v) { m_meshDeflection = v; }
    double MeshAngle() const { return m_meshAngle; }
    void SetMeshAngle(double v) { m_meshAngle = v; }
    double EdgeSegmentAngle() const { return m_edgeSegmentAngle; }
    void SetEdgeSegmentAngle(double v) { m_edgeSegmentAngle = v; }
    double LightKeyIntensity() const { return m_lightKeyIntensity; }
    void SetLightKeyIntensity(double v) { m_lightKeyIntensity = v; }
    double LightFillIntensity() const { return m_lightFillIntensity; }
    void SetLightFillIntensity(double v) { m_lightFillIntensity = v; }
    double LightBackIntensity() const { return m_lightBackIntensity; }
    void SetLightBackIntensity(double v) { m_lightBackIntensity = v; }
    double LightHeadIntensity() const { return m_lightHeadIntensity; }
    void SetLightHeadIntensity(double v) { m_lightHeadIntensity = v; }
    double LightTopIntensity() const { return m_lightTopIntensity; }
    void SetLightTopIntensity(double v) { m_lightTopIntensity = v; }
    double MatAmbient() const { return m_matAmbient; }
    void SetMatAmbient(double v) { m_matAmbient = v; }
    double MatDiffuse() const { return m_matDiffuse; }
    void SetMatDiffuse(double v) { m_matDiffuse = v; }
    double MatSpecular() const { return m_matSpecular; }
    void SetMatSpecular(double v) { m_matSpecular = v; }
    double MatSpecularPower() const { return m_matSpecularPower; }
    void SetMatSpecularPower(double v) { m_matSpecularPower = v; }
    double NormalFeatureAngle() const { return m_normalFeatureAngle; }
    void SetNormalFeatureAngle(double v) { m_normalFeatureAngle = v; }

private:
    // With the constructor private and copying deleted, the object cannot be created or duplicated
    // outside the class.
    OvraDebugSettings() = default;
    OvraDebugSettings(const OvraDebugSettings&) = delete;
    OvraDebugSettings& operator=(const OvraDebugSettings&) = delete;

    // Conversions between the members and JSON text, kept apart from file input and output and
    // callable only from within the class.
    bool ParseFromJson(const std::string& text);
    std::string WriteToJson() const;

    bool m_showPerformanceStats = false;
    bool m_enableVtkLOD = false;
    int m_invisibilityThreshold = 0;
    std::array<int, 3> m_edgeColor{0, 0, 0};
    // Defaults to 255 in each channel, while EdgeColor defaults to 0 in each.
    std::array<int, 3> m_highlightedEdgeColor{255, 255, 255};
    double m_lineWidth = 1.0;
    bool m_importOnly = false;
    // Lighting is the only boolean that starts on.
    bool m_enableLighting = true;
    bool m_enableOctreeAcceleration = false;
    bool m_enableFrustumCulling = false;
    // Both start at 0 and have no setter.
    int m_noRenderPixel = 0;
    int m_shapeKDTreeFaceNum = 0;
    double m_meshDeflection = 0.005;
    double m_meshAngle = 0.15;
    double m_edgeSegmentAngle = 5.0;
    // Light intensities start with key at 1.0 and fill at 0.6, head at 0.5, and back and top
    // sharing 0.3.
    double m_lightKeyIntensity = 1.0;
    double m_lightFillIntensity = 0.6;
    double m_lightBackIntensity = 0.3;
    double m_lightHeadIntensity = 0.5;
    double m_lightTopIntensity = 0.3;
    // Material coefficients are stored unchecked; for example, SetMatDiffuse(2.0) keeps 2.0.
    double m_matAmbient = 0.25;
    double m_matDiffuse = 0.65;
    double m_matSpecular = 0.5;
    double m_matSpecularPower = 40.0;
    double m_normalFeatureAngle = 25.0;
};
