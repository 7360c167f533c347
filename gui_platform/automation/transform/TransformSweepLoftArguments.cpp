// The key rows of the sweeps and lofts transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::sweepLoft()
{
    return {};
}

QString TransformArgumentRows::sweepLoftReading(const QString&, const QVariantMap&)
{
    return QString();
}
