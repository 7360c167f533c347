#pragma once
// Helpers of the SAT import tests: fixture paths, SAT texts written into the case folder and
// measures of the converted shapes.

#include "OvraSatToOccConverter.h"
#include "OvraTestSupport.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Iterator.hxx>

#include <string>

namespace sat_test {

inline const char* const kHeader = "700 0 1 0\n"
                                   "8 Tirvel 7 ACIS 7.0 NT 24 Mon Jan 01 2024\n"
                                   "1.0 1e-06 1e-09\n"
                                   "T @7 unknown\n";

inline std::string fixturePath(const std::string& name)
{
    return std::string(OVRA_SAT_FIXTURE_DIR) + "/" + name;
}

inline std::string fixtureText(const std::string& name)
{
    return ovra_test::ReadFile(fixturePath(name));
}

// Writes text as a file of the case folder and returns its path.
inline std::string writeText(const std::string& text, const std::string& name = "input.sat")
{
    const std::string path = ovra_test::CaseFolder() + "/" + name;
    ovra_test::WriteFile(path, text);
    return path;
}

// A file of the standard header, the data lines and the end marker.
inline std::string writeSat(const std::string& data, const std::string& name = "input.sat")
{
    return writeText(std::string(kHeader) + data + "End-of-ACIS-data\n", name);
}

// Distinct sub-shapes of one type.
inline int countDistinct(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// The direct children of a compound.
inline int childCount(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        ++count;
    return count;
}

// The first distinct sub-shape of the type, or a null shape.
inline TopoDS_Shape firstOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.IsEmpty() ? TopoDS_Shape() : map(1);
}

inline double area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

inline double volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

} // namespace sat_test
