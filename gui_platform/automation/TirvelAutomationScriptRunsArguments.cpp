// The parameter reading of the script-file and example runs (their keys stand in the script table).
#include "TirvelParameterReaders.h"

QString TirvelParameterReaders::scriptRuns(const QString&, const QVariantMap&)
{
    return QString();
}
