// The key rows of the material, enabled state and display mode transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::displayAttributes()
{
    return {};
}

QString TransformArgumentRows::displayAttributesReading(const QString&, const QVariantMap&)
{
    return QString();
}
