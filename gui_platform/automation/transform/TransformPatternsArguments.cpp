// The key rows of the patterns transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::patterns()
{
    return {};
}

QString TransformArgumentRows::patternsReading(const QString&, const QVariantMap&)
{
    return QString();
}
