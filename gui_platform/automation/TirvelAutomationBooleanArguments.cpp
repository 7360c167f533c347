// The key rows of the Boolean actions and their reading. A blank name or fewer than two
// shapes are the handler's refusal, not the check's, so that its one message answers them.
#include "TirvelAutomationService.h"

#include "TirvelBooleanParameters.h"
#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::booleanArgumentTable()
{
    const std::vector<KeyRule> keys{string(QStringLiteral("name")), stringArray(QStringLiteral("shapes"))};
    static const Table table = {
        {QStringLiteral("geometry.boolean.unite"), keys},
        {QStringLiteral("geometry.boolean.subtract"), keys},
        {QStringLiteral("geometry.boolean.common"), keys},
        {QStringLiteral("geometry.boolean.chop"), keys},
    };
    return table;
}

QString TirvelBooleanParameters::read(const QVariantMap& args, Parameters& out)
{
    out.name = readString(args.value(QStringLiteral("name")));
    out.shapes = readStringList(args.value(QStringLiteral("shapes")));
    if (out.name.isEmpty() || out.shapes.size() < 2)
        return QStringLiteral("Boolean action requires name and at least two shapes.");
    return QString();
}

QString TirvelParameterReaders::boolean(const QString& action, const QVariantMap& args)
{
    if (!action.startsWith(QLatin1String("geometry.boolean.")))
        return QString();
    TirvelBooleanParameters::Parameters parameters;
    return TirvelBooleanParameters::read(args, parameters);
}
