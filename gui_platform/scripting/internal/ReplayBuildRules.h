#pragma once
// What every replay build command of the dispatcher shares: reading its payload arguments, the
// face rebuild rule, the name of its result and the registration that ends it. The commands
// turn pieces of an imported model's replay payload back into shapes, and answer the generated
// replay scripts and the acceptance runs by name.

#include "ReplayCodec.h"
#include "ScriptingDispatch.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

namespace ScriptingDispatch {
namespace ReplayRules {

// A value that is not a map (or a list) reads as an empty one.
QVariantMap mapArgument(const QVariantMap& args, const QString& key);
QVariantList listArgument(const QVariantMap& args, const QString& key);
// The first non-empty list among the keys, in order; lists are never merged.
QVariantList firstListArgument(const QVariantMap& args, const std::vector<const char*>& keys);
// "entityId" as an unsigned 64-bit number; absent or not a number gives 0.
std::uint64_t entityId(const QVariantMap& args);

// The trimmed face of the whole payload, else the untrimmed face of its "surface" map.
bool rebuildFace(const QVariantMap& face, TopoDS_Face& out, Ovra::ReplayCodec::ReplayEdgeCache* cache = nullptr);

// "name" trimmed; else "<prefix>_<entityId>" for a non-zero id; else the prefix. Never empty.
QString resultName(const QVariantMap& args, const QString& prefix);

// Adds the shape under its result name with the display mode and reports the name the shape
// finally carries as the call's created shape. False, without a line, when nothing was added.
bool registerResult(Call& call, const TopoDS_Shape& shape, const QString& prefix, const QString& displayMode);

// A shape the kernel's checker accepts with its geometric controls.
bool isValidShape(const TopoDS_Shape& shape);

} // namespace ReplayRules
} // namespace ScriptingDispatch
