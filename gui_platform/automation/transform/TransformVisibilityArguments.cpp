// The key rows of the visibility, transparency and colour transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::visibility()
{
    return {};
}

QString TransformArgumentRows::visibilityReading(const QString&, const QVariantMap&)
{
    return QString();
}
