#pragma once
// Fixture and measuring helpers shared by the curve-primitive tests: a fresh XCAF document
// held by ShapeDocMgr, shape measures, label-layout readers and a registry recompute.

#include "../support/CoreGeometryTestSupport.h"

#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace curve_test {

using core_geometry_test::App;
using core_geometry_test::Box3;
using core_geometry_test::BoxOf;
using core_geometry_test::ChildNamed;
using core_geometry_test::ChildNames;
using core_geometry_test::ExpectBoxNear;
using core_geometry_test::KeyOf;
using core_geometry_test::NameOf;
using core_geometry_test::ShapeOf;
using core_geometry_test::TypeCodeOf;
using DocFixture = core_geometry_test::DocumentFixture;

inline double LengthOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    return props.Mass();
}

// Distance from a point to the shape (its nearest point).
inline double DistanceTo(const TopoDS_Shape& shape, const gp_Pnt& p)
{
    BRepExtrema_DistShapeShape dist(shape, BRepBuilderAPI_MakeVertex(p).Vertex());
    return dist.IsDone() ? dist.Value() : 1e100;
}

// True when the call raises a kernel failure (Standard_Failure).
inline bool RaisesKernelFailure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Standard_Failure&) {
        return true;
    }
    return false;
}

// Marks the feature dirty and recomputes it in a transaction of the registry; true when
// the trace lists it as rebuilt.
inline bool RecomputeFeature(const TDF_Label& label)
{
    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    registry.MarkDirty(KeyOf(label));
    registry.RecomputeAllDirty(true);
    const std::vector<std::string> trace = registry.GetLastRebuiltFeatureKeys();
    return std::find(trace.begin(), trace.end(), KeyOf(label)) != trace.end();
}

} // namespace curve_test
