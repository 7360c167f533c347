#pragma once
// The Boolean steps shared by the Boolean operations, the chop and the feature registry's
// rebuild of Boolean results: one typed Boolean and the registration of a result.

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

namespace ovra_ops {

// "BooleanFuse", "BooleanCut" or "BooleanCommon" of a and b with default options, into out.
// false for any other type, an algorithm that is not done, a null output or a kernel
// exception; never throws.
bool PerformTypedBoolean(const std::string& type, const TopoDS_Shape& a, const TopoDS_Shape& b, TopoDS_Shape& out);

// Registers the result label as a parametric feature of the type over the input labels (in
// order), rebuilt by FeatureReRegistration::RebuildBooleanFeatureFromKeys. Nothing when the
// result is null or fewer than two inputs are given. Does not look at parametric mode.
void RegisterBooleanFeature(const std::string& type, const TDF_Label& result, const std::vector<TDF_Label>& inputs);

// The input's top-level label (no instance search); null for a null shape, no document or a
// shape without a label of its own.
TDF_Label TopLevelLabel(const TopoDS_Shape& shape);

// Labels of `labels` that are not null, in order.
std::vector<TDF_Label> NonNullLabels(const std::vector<TDF_Label>& labels);

} // namespace ovra_ops
