// The key rows and the parameter reading of delete, rename and group. Delete and make-group
// read only the target keys, which the transform table adds to every row.
#include "TransformArgumentRows.h"

#include "TransformCommandParameters.h"

using namespace TirvelArgumentCheck;
using TransformCommandParameters::Reading;

bool TransformCommandParameters::readRename(const QString& action, const QVariantMap& args, Reading& out)
{
    if (action != QLatin1String("geometry.transform.rename_shape"))
        return false;
    out = readEntries(QString(), {{"shape", "shape", ValueKind::Text, QString()}, {"new_name", "newName", ValueKind::Text, QString()}},
                    args);
    // Only "shape" names the shape to rename; the other target keys are not used.
    if (out.text("shape").isEmpty())
        out.refusal = QStringLiteral("Rename-shape transform requires shape.");
    else if (out.text("new_name").isEmpty())
        out.refusal = QStringLiteral("Rename-shape transform requires new_name.");
    return true;
}

Table TransformArgumentRows::deleteRenameGroup()
{
    return {
        {QStringLiteral("geometry.transform.delete"), {}},
        {QStringLiteral("geometry.transform.rename_shape"), {string(QStringLiteral("new_name"))}},
        {QStringLiteral("geometry.transform.make_group"), {}},
    };
}

QString TransformArgumentRows::deleteRenameGroupReading(const QString& action, const QVariantMap& args)
{
    Reading reading;
    TransformCommandParameters::readRename(action, args, reading);
    return reading.refusal;
}
