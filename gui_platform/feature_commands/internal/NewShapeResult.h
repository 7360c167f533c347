#pragma once
// The steps every single-result command takes with its new shape: registering it (named and
// drawn as a surface), presenting it once committed, and the labels of its inputs.

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

namespace feature_commands {

// The shape through the main window into the document, named by the prefix and the
// default-name counter and drawn as a surface; its label, or null (nothing named) when it got
// none.
TDF_Label AddNamedSurfaceResult(const TopoDS_Shape& shape, const std::string& prefix);
// After the shape's transaction was committed: trees and viewer, the shape selected alone,
// the selection mirrored into viewer, trees and property panel.
void PresentNewResult(const TopoDS_Shape& shape);
// The labels of those shapes that are in the document, in order.
std::vector<TDF_Label> PresentLabels(const std::vector<TopoDS_Shape>& shapes);

} // namespace feature_commands
