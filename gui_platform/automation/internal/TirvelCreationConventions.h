#pragma once
// What every creation handler shares: the required "name", the name a created shape ended up
// with, and the creation record (reference, bounding box and, for the placed forms, the
// placement contract) that tells a caller where the shape really is.
//
// The required name is inline and needs only Qt Core and the argument check, so the pure
// argument readings (which the request fuzz target builds alone) use it too. The other two
// read the document: GUI thread only.

#include "TirvelArgumentCheck.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

class PythonCommandManager;

namespace TirvelCreation {

// The refusal of a creation without a usable name.
inline QString missingNameMessage()
{
    return QStringLiteral("Missing required argument: name");
}

// The "name" argument as text, trimmed; empty when missing, blank or not text.
inline QString requiredName(const QVariantMap& args)
{
    return TirvelArgumentCheck::readString(args.value(QStringLiteral("name")));
}

// A number argument: its value, or `fallback` only when the key is absent (a present value
// that does not convert reads 0).
inline double numberArgument(const QVariantMap& args, const char* key, double fallback = 0.0)
{
    return TirvelArgumentCheck::numberOr(args, QLatin1String(key), fallback);
}

// The name the created shape bears, from the names before the creation, the name asked for
// and the name the create method answered: the asked name when it is new, else the only new
// name, else an existing shape of the asked or the answered name, else the first new name or
// the answered one. Empty when nothing can be found.
QString resolveCreatedShapeName(const QSet<QString>& namesBefore, const QString& requestedName,
                                const QString& returnedName);

// Adds to `data` the shape's name and, when a shape of that name exists, its label entry
// ("shape_ref"); with a scripting object also its bounding box, and for a placed creation
// ("..._at") the placement contract: how x/y/z were meant, the point as read, and guidance
// quoting the box that was really built.
void appendPlacementContract(const QString& action, const QVariantMap& args, const QString& shapeName,
                             PythonCommandManager* scripting, QVariantMap& data);

} // namespace TirvelCreation
