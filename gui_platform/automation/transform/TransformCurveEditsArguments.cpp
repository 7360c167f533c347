// The key rows of the curve edits: offset, extend and trim transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::curveEdits()
{
    return {};
}

QString TransformArgumentRows::curveEditsReading(const QString&, const QVariantMap&)
{
    return QString();
}
