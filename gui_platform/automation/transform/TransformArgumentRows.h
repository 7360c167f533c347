#pragma once
// The key rows of the transform families, joined into the transform table by
// TirvelTransformArguments.cpp. A family lists only the keys its body reads; the table adds
// the four target keys to every action that runs the target prologue. Pure data over the
// argument check, so that the check builds and fuzzes alone.

#include "TirvelArgumentCheck.h"

namespace TransformArgumentRows {

TirvelArgumentCheck::Table sceneQueries();
TirvelArgumentCheck::Table shapeQueries();
TirvelArgumentCheck::Table curveEdits();
TirvelArgumentCheck::Table healing();
TirvelArgumentCheck::Table nurbsEdits();
TirvelArgumentCheck::Table surfaces();
TirvelArgumentCheck::Table sweepLoft();
TirvelArgumentCheck::Table primitiveEdits();
TirvelArgumentCheck::Table visibility();
TirvelArgumentCheck::Table displayAttributes();
TirvelArgumentCheck::Table deleteRenameGroup();
TirvelArgumentCheck::Table patterns();
TirvelArgumentCheck::Table solidFeatures();
TirvelArgumentCheck::Table rigid();

// The 36 actions answered before the target prologue: they take only their own keys.
bool answeredBeforePrologue(const QString& action);

} // namespace TransformArgumentRows
