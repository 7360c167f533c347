// The key rows of the shape queries and shape equivalence transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::shapeQueries()
{
    return {};
}

QString TransformArgumentRows::shapeQueriesReading(const QString&, const QVariantMap&)
{
    return QString();
}
