// The parameter reading of the STEP replay runs (their keys stand in the STEP replay table).
#include "TirvelParameterReaders.h"

QString TirvelParameterReaders::stepReplay(const QString&, const QVariantMap&)
{
    return QString();
}
