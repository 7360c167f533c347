#pragma once
// The element size wanted at a point in space or at a parameter point of a face. It starts
// from the sizes of a parameter record and lowers them by surface curvature, by the
// magnitude of the face's parametric derivatives, by electromagnetic limits, by
// registered callables and by spherical control points; the result is clamped into the
// band that the minimum and maximum sizes give. Evaluation only reads the field, so one
// field may be evaluated from several threads at once.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshParameters.h"

#include <functional>
#include <vector>

class BrelmMeshGeomFaceInterface;
class BrelmMeshGeomSolidInterface;

struct BrelmSizeControlPoint {
    BrelmPoint3D position;
    double targetSize = 1.0;
    double radius = 0.0;
    // Weight (1 - d / r)^e at distance d.
    double falloffExponent = 2.0;

    BrelmSizeControlPoint() = default;
    BrelmSizeControlPoint(const BrelmPoint3D& p, double size, double r, double exponent)
        : position(p), targetSize(size), radius(r), falloffExponent(exponent) {}
};

// What one evaluation knows when it asks the registered callables.
struct BrelmSizeEvaluationContext {
    BrelmPoint3D position;
    double baseSize = 0.0;
    double curvature = 0.0;
    double curvatureSize = 0.0;
    double gradientMagnitude = 0.0;
    double gradientSize = 0.0;
    double electromagneticSize = 0.0;
    bool hasElectromagneticSize = false;
};

struct BrelmElectromagneticSizingSettings {
    bool enabled = false;
    bool firstLimitEnabled = false;
    double firstReference = 0.0;
    double firstSizeLimit = 0.0;
    bool secondLimitEnabled = false;
    double secondReference = 0.0;
    double secondSizeLimit = 0.0;
    bool directionalScaling = false;
    BrelmVector3D direction = BrelmVector3D(0.0, 0.0, 1.0);
    double directionalRatio = 1.0;
};

class BRELM_MESH_EXPORT BrelmMeshSizeField {
public:
    using CustomEvaluator = std::function<double(const BrelmSizeEvaluationContext&)>;

    BrelmMeshSizeField();
    explicit BrelmMeshSizeField(const BrelmMeshParameters& parameters);

    // Re-derives the electromagnetic settings from the record.
    void setParameters(const BrelmMeshParameters& parameters);
    const BrelmMeshParameters& getParameters() const { return m_parameters; }
    // Not owned; no rule reads it.
    void attachSolid(BrelmMeshGeomSolidInterface* solid) { m_solid = solid; }

    // A control point without a positive radius is not kept.
    void addControlPoint(const BrelmSizeControlPoint& point);
    void clearControlPoints() { m_controlPoints.clear(); }
    const std::vector<BrelmSizeControlPoint>& getControlPoints() const { return m_controlPoints; }
    // An empty callable is not kept. Results that are not finite and positive are ignored.
    void addCustomEvaluator(const CustomEvaluator& evaluator);
    void clearCustomEvaluators() { m_customEvaluators.clear(); }
    const std::vector<CustomEvaluator>& getCustomEvaluators() const { return m_customEvaluators; }
    // Used as given until the next setParameters.
    void setElectromagneticSizing(const BrelmElectromagneticSizingSettings& settings) { m_electromagneticSizing = settings; }
    const BrelmElectromagneticSizingSettings& getElectromagneticSizing() const { return m_electromagneticSizing; }

    double evaluate(const BrelmPoint3D& point) const;
    double evaluateSurface(BrelmMeshGeomFaceInterface* face, double u, double v) const;

private:
    double baseSize() const;
    double clampSize(double size) const;
    double computeCurvatureSize(BrelmMeshGeomFaceInterface* face, double u, double v,
                                BrelmSizeEvaluationContext& context) const;
    double computeGradientSize(BrelmMeshGeomFaceInterface* face, double u, double v,
                               BrelmSizeEvaluationContext& context) const;
    double computeElectromagneticSize() const;
    double applyDirectionalScaling(const BrelmPoint3D& point, double size) const;
    double combineSizes(const BrelmSizeEvaluationContext& context) const;
    double applyControlPoints(const BrelmPoint3D& point, double size) const;
    void syncElectromagneticSettings();
    // A context at the position with every size at the base size and nothing measured.
    BrelmSizeEvaluationContext startContext(const BrelmPoint3D& position) const;
    void fillElectromagneticSize(BrelmSizeEvaluationContext& context) const;

    BrelmMeshParameters m_parameters;
    BrelmMeshGeomSolidInterface* m_solid = nullptr;
    std::vector<BrelmSizeControlPoint> m_controlPoints;
    std::vector<CustomEvaluator> m_customEvaluators;
    BrelmElectromagneticSizingSettings m_electromagneticSizing;
};
