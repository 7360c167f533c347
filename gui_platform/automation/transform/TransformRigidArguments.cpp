// The key rows of the rigid transforms, copy, extrude and revolve transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::rigid()
{
    return {};
}

QString TransformArgumentRows::rigidReading(const QString&, const QVariantMap&)
{
    return QString();
}
