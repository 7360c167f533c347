// The parameter reading of the collision configuration actions (their keys stand in the collision table with the job options).
#include "TirvelParameterReaders.h"

QString TirvelParameterReaders::collisionSettings(const QString&, const QVariantMap&)
{
    return QString();
}
