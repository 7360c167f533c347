// The key rows of the solid features transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::solidFeatures()
{
    return {};
}

QString TransformArgumentRows::solidFeaturesReading(const QString&, const QVariantMap&)
{
    return QString();
}
