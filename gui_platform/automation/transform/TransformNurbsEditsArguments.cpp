// The key rows of the NURBS and face edits transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::nurbsEdits()
{
    return {};
}

QString TransformArgumentRows::nurbsEditsReading(const QString&, const QVariantMap&)
{
    return QString();
}
