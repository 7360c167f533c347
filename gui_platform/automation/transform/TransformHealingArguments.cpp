// The key rows of the surface healing transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::healing()
{
    return {};
}

QString TransformArgumentRows::healingReading(const QString&, const QVariantMap&)
{
    return QString();
}
