#pragma once
// How a chop puts each of its pieces into the document and the display (the main window's
// AddShapeToDoc). Tests put another function in its place to make a registration fail; an
// empty function brings the ordinary one back.

#include <TopoDS_Shape.hxx>

#include <functional>

namespace feature_commands {

using ChopPieceRegistrar = std::function<void(const TopoDS_Shape& piece)>;

void SetChopPieceRegistrar(ChopPieceRegistrar registrar);

} // namespace feature_commands
