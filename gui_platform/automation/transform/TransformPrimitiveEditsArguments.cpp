// The key rows of the primitive edits transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::primitiveEdits()
{
    return {};
}

QString TransformArgumentRows::primitiveEditsReading(const QString&, const QVariantMap&)
{
    return QString();
}
