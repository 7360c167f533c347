// The key rows of the delete, rename and group transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::deleteRenameGroup()
{
    return {};
}

QString TransformArgumentRows::deleteRenameGroupReading(const QString&, const QVariantMap&)
{
    return QString();
}
