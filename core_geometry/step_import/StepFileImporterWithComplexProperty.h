#pragma once
// A STEP importer that flattens every transferred root and all its sub-shapes, depth first,
// into numbered items with their placement and a description text. Items accumulate over
// imports; none is ever removed.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ovra {

struct AssemblyItem
{
    // "Shape_<number>".
    std::string name;
    TopoDS_Shape shape;
    gp_Trsf transformation;
    // From the transformed X axis back to the global one about +Z, in (-pi, pi].
    double angle = 0.0;
    // The global Z direction and origin, transformed.
    gp_Dir axis;
    gp_Pnt position;
    std::map<std::string, std::string> properties;
    std::string info;
};

class OVRA_CORE_GEOMETRY_EXPORT StepFileImporterWithComplexProperty
{
public:
    StepFileImporterWithComplexProperty() = default;
    StepFileImporterWithComplexProperty(const StepFileImporterWithComplexProperty&) = default;
    StepFileImporterWithComplexProperty& operator=(const StepFileImporterWithComplexProperty&) = default;
    StepFileImporterWithComplexProperty(StepFileImporterWithComplexProperty&& other) noexcept;
    StepFileImporterWithComplexProperty& operator=(StepFileImporterWithComplexProperty&& other) noexcept;
    ~StepFileImporterWithComplexProperty() = default;

    // False only when the file cannot be read; kernel exceptions of the transfer reach the
    // caller.
    bool ImportFile(const char* path);
    const std::vector<std::shared_ptr<AssemblyItem>>& GetAssemblyItems() const;
    // Every item's shape under its name; the later of two items with one name wins.
    std::map<std::string, TopoDS_Shape> GetUniqueShapes() const;

private:
    void ExtractShapeInfo(const TopoDS_Shape& shape, int number);
    std::string GenerateShapeInfoString(const AssemblyItem& item) const;

    std::vector<std::shared_ptr<AssemblyItem>> m_assemblyItems;
};

} // namespace Ovra
