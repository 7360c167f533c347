#pragma once
// The model check: topological defects, doubtful geometry and small features of a list of
// shapes, as a list of issues with a severity, a code, a category and a message, plus counts.
// Reads the shapes only. Static and stateless.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <string>
#include <vector>

struct OVRA_CORE_GEOMETRY_EXPORT ModelCheckOptions
{
    double shortEdgeLength = 1.0;
    double smallHoleRadius = 1.0;
    double smallBlendRadius = 1.0;
    double smallChamferEdgeLength = 1.0;
    // Faces below this are tiny; below three times this, small planar ones are chamfer
    // candidates.
    double tinyFaceArea = 2.0;
    std::int32_t maxIssuesPerShape = 200;
};

struct OVRA_CORE_GEOMETRY_EXPORT ModelCheckIssue
{
    // Position of the shape in the input list, from 0.
    std::int32_t shapeIndex = -1;
    // Number of the sub-shape within its kind, from 1; -1 for the whole shape.
    std::int32_t entityIndex = -1;
    std::string severity;
    std::string code;
    std::string entityType;
    std::string category;
    std::string message;
    double value = 0.0;
    double threshold = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT ModelCheckReport
{
    bool completed = false;
    std::int32_t shapeCount = 0;
    std::int32_t issueCount = 0;
    std::int32_t criticalCount = 0;
    std::int32_t warningCount = 0;
    std::int32_t infoCount = 0;
    std::vector<ModelCheckIssue> issues;
};

class OVRA_CORE_GEOMETRY_EXPORT ModelCheckAnalyzer
{
public:
    static ModelCheckReport Analyze(const std::vector<TopoDS_Shape>& shapes, const ModelCheckOptions& options);
};
