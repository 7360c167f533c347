// The key rows of the scene, selection and group queries, and the reading of their parameters.
// None of these runs the target prologue, so their rows hold only their own keys.
#include "TransformArgumentRows.h"
#include "TransformQueryParameters.h"

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

// Builds one row whose action name is kPrefix followed by the short name; a row given no keys
// lists none, as for list_groups or get_selection.
ActionArguments row(const char* name, std::vector<KeyRule> keys = {})
{
    return ActionArguments{kPrefix + QLatin1String(name), std::move(keys)};
}

} // namespace

Table TransformArgumentRows::sceneQueries()
{
    // Of these ten rows, only get_group and select_shapes carry keys of their own.
    return {
        row("list_groups"),
        row("get_group", {string(QStringLiteral("group_name"))}),
        row("list_shapes"),
        row("list_visible_shapes"),
        row("list_hidden_shapes"),
        row("select_shapes", {stringArray(QStringLiteral("shapes")), boolean(QStringLiteral("replace"))}),
        row("get_selection"),
        row("clear_selection"),
        row("isolate_selection"),
        row("restore_visibility_snapshot"),
    };
}

namespace TransformQueryParameters {

GroupQuery readGroupQuery(const QVariantMap& args)
{
    return GroupQuery{readString(args.value(QStringLiteral("group_name")))};
}

Selection readSelection(const QVariantMap& args)
{
    Selection selection;
    selection.names = readStringList(args.value(QStringLiteral("shapes")));
    // "replace" is read only when the key is present, so an absent key leaves the default that
    // Selection holds.
    const auto replace = args.constFind(QStringLiteral("replace"));
    if (replace != args.constEnd())
        selection.replace = readBoolean(replace.value());
    return selection;
}

} // namespace TransformQueryParameters

// Answers an empty string when the arguments pass, or the refusal text when they don't. Actions
// other than get_group and select_shapes always pass here. For example, select_shapes with
// "shapes" set to an empty list reads no names and is refused.
QString TransformArgumentRows::sceneQueriesReading(const QString& action, const QVariantMap& args)
{
    using namespace TransformQueryParameters;
    if (action == kPrefix + QLatin1String("get_group")) {
        if (readGroupQuery(args).groupName.isEmpty())
            return QStringLiteral("Group query requires group_name.");
    } else if (action == kPrefix + QLatin1String("select_shapes")) {
        if (readSelection(args).names.isEmpty())
            return QStringLiteral("Shape selection requires one or more shape names.");
    }
    return QString();
}
