// The key rows of the surface construction transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::surfaces()
{
    return {};
}

QString TransformArgumentRows::surfacesReading(const QString&, const QVariantMap&)
{
    return QString();
}
