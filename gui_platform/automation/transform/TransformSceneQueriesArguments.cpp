// The key rows of the scene, selection and group queries transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::sceneQueries()
{
    return {};
}

QString TransformArgumentRows::sceneQueriesReading(const QString&, const QVariantMap&)
{
    return QString();
}
