// The check of a tool call's arguments against the tool's schema: one row per situation,
// with the exact message the model reads.
#include "AssistantTestSupport.h"

#include "ChatToolSchema.h"
#include "TirvelChatToolCatalog.h"

#include <gtest/gtest.h>

namespace test_chat_argument_validation_cpp {

using assistant_test::Object;

namespace {

// One row of the table: a catalogue tool name, its arguments as JSON text, and the exact message
// expected.
struct ValidationCase
{
    const char* tool;
    const char* arguments;
    // Empty when the arguments are valid.
    const char* message;
};

// gtest calls this to show a row in failure output, printing the tool and its arguments instead of
// the raw struct bytes.
void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.tool << ' ' << c.arguments;
}

// Parameterised fixture: each row of ValidationCase becomes its own test instance.
class ToolArguments : public ::testing::TestWithParam<ValidationCase>
{
};

} // namespace

TEST_P(ToolArguments, GiveTheExpectedVerdictAndMessage)
{
    const ValidationCase& c = GetParam();
    const TirvelChatToolDefinition* tool =
        TirvelChatToolCatalog::findTool(QString::fromLatin1(c.tool));
    ASSERT_NE(tool, nullptr) << c.tool;
    QJsonParseError parseError;
    // The arguments must parse to an object; a malformed row fails here with the parser's message
    // instead of reaching the validator.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(c.arguments), &parseError);
    ASSERT_TRUE(document.isObject()) << parseError.errorString().toStdString();

    // An empty expected message marks a row whose arguments are valid.
    const bool valid = *c.message == '\0';
    // The error is primed with a sentinel: a valid verdict must leave it untouched, and a refusal
    // must overwrite it with the exact message.
    QString error = QStringLiteral("before");
    EXPECT_EQ(TirvelChatToolCatalog::validateArguments(*tool, document.object(), &error), valid);
    EXPECT_EQ(error, valid ? QStringLiteral("before") : QString::fromUtf8(c.message));
    // Without a place for the message the verdict is the same.
    EXPECT_EQ(TirvelChatToolCatalog::validateArguments(*tool, document.object()), valid);
}

// Order of checks as the rows show: missing required names first, in required-list order; then
// unexpected names; then members in name order. For example, {name:1, length:"1"} reports length,
// since "length" sorts before "name". A point is [x,y], [x,y,z] or an {x,y,z} object, and when
// none fits, the object alternative's complaint is reported. Counts read "at least 1 items" as
// written.
INSTANTIATE_TEST_SUITE_P(
    Situations, ToolArguments,
    ::testing::Values(
        // Tools without arguments.
        ValidationCase{"tirvel_get_context", "{}", ""},
        ValidationCase{"tirvel_view_iso", "{\"zeta\":1,\"alpha\":2}", "Unexpected argument: alpha"},
        ValidationCase{"tirvel_transform_list_shapes", "{\"shape\":\"a\"}", "Unexpected argument: shape"},
        // Required names are looked for first, in the order of the required list.
        ValidationCase{"tirvel_new_document", "{}", "Missing required argument: name"},
        ValidationCase{"tirvel_new_document", "{\"radius\":5}", "Missing required argument: name"},
        ValidationCase{"tirvel_new_document", "{\"name\":\"a\",\"radius\":5}", "Unexpected argument: radius"},
        ValidationCase{"tirvel_create_box_at", "{\"name\":\"b\",\"height\":1}", "Missing required argument: x"},
        // Among the members, the first in name order decides.
        ValidationCase{"tirvel_create_box", "{\"name\":1,\"length\":\"1\",\"width\":1,\"height\":1}",
                       "arguments.length has wrong type. Expected number."},
        // Kinds.
        ValidationCase{"tirvel_create_sphere", "{\"name\":\"s\",\"radius\":\"5\"}",
                       "arguments.radius has wrong type. Expected number."},
        ValidationCase{"tirvel_create_sphere", "{\"name\":\"s\",\"radius\":5}", ""},
        ValidationCase{"tirvel_create_sphere", "{\"name\":\"s\",\"radius\":5.25}", ""},
        ValidationCase{"tirvel_create_sphere", "{\"name\":\"s\",\"radius\":null}",
                       "arguments.radius has wrong type. Expected number."},
        ValidationCase{"tirvel_create_sphere", "{\"name\":\"s\",\"radius\":true}",
                       "arguments.radius has wrong type. Expected number."},
        ValidationCase{"tirvel_create_bspline", "{\"name\":\"c\",\"points\":[[0,0],[1,1]],\"periodic\":1}",
                       "arguments.periodic has wrong type. Expected boolean."},
        ValidationCase{"tirvel_measure_length", "{\"shapes\":\"a\"}",
                       "arguments.shapes has wrong type. Expected array of string."},
        // Array bounds and elements.
        ValidationCase{"tirvel_boolean_unite", "{\"name\":\"u\",\"shapes\":[\"a\"]}",
                       "arguments.shapes needs at least 2 items."},
        ValidationCase{"tirvel_boolean_unite", "{\"name\":\"u\",\"shapes\":[\"a\",\"b\",\"c\"]}", ""},
        ValidationCase{"tirvel_measure_length", "{\"shapes\":[\"a\",\"b\"]}",
                       "arguments.shapes allows at most 1 items."},
        ValidationCase{"tirvel_measure_length", "{\"shapes\":[\"a\"]}", ""},
        ValidationCase{"tirvel_boolean_common", "{\"name\":\"u\",\"shapes\":[\"a\",7]}",
                       "arguments.shapes[1] has wrong type. Expected string."},
        ValidationCase{"tirvel_transform_make_group", "{\"shapes\":[]}",
                       "arguments.shapes needs at least 1 items."},
        ValidationCase{"tirvel_transform_advanced_loft", "{\"name\":\"l\",\"profiles\":[\"a\",\"b\"],\"guides\":[]}", ""},
        ValidationCase{"tirvel_transform_chamfer", "{\"shapes\":[\"a\"],\"distance\":1,\"edge_indices\":[]}",
                       "arguments.edge_indices needs at least 1 items."},
        // Points: the object alternative's complaint is the one reported.
        ValidationCase{"tirvel_create_bezier", "{\"name\":\"c\",\"points\":[{\"x\":1,\"y\":2},[0,0]]}",
                       "Missing required argument: arguments.points[0].z"},
        ValidationCase{"tirvel_create_bezier", "{\"name\":\"c\",\"points\":[[1,2,3,4],[0,0]]}",
                       "arguments.points[0] has wrong type. Expected object."},
        ValidationCase{"tirvel_create_bezier", "{\"name\":\"c\",\"points\":[[1,2],[1,2,3],{\"x\":1,\"y\":2,\"z\":3}]}", ""},
        ValidationCase{"tirvel_create_bezier", "{\"name\":\"c\",\"points\":[[0,0],{\"x\":1,\"y\":2,\"z\":3,\"w\":0}]}",
                       "Unexpected argument: arguments.points[1].w"},
        ValidationCase{"tirvel_create_bezier", "{\"name\":\"c\",\"points\":[[0,0],{\"x\":1,\"y\":\"2\",\"z\":3}]}",
                       "arguments.points[1].y has wrong type. Expected number."},
        ValidationCase{"tirvel_create_bezier", "{\"name\":\"c\",\"points\":[[0,0]]}",
                       "arguments.points needs at least 2 items."},
        ValidationCase{"tirvel_create_nurbs_surface_from_control_grid",
                       "{\"name\":\"n\",\"control_grid\":[[[0,0,0],[1,0,0]],[[0,1,0],{\"x\":1,\"y\":1}]]}",
                       "Missing required argument: arguments.control_grid[1][1].z"},
        ValidationCase{"tirvel_create_nurbs_surface_from_control_grid",
                       "{\"name\":\"n\",\"control_grid\":[[[0,0,0],[1,0,0]],[[0,1,0]]]}",
                       "arguments.control_grid[1] needs at least 2 items."},
        ValidationCase{"tirvel_create_nurbs_surface_from_control_grid",
                       "{\"name\":\"n\",\"control_grid\":[[[0,0,0],[1,0,0],[2,0,0]],[[0,1,0],{\"x\":1,\"y\":1,\"z\":0}]]}",
                       ""},
        // A control point has no default height: [x, y] is refused, as are four numbers.
        ValidationCase{"tirvel_create_nurbs_surface_from_control_grid",
                       "{\"name\":\"n\",\"control_grid\":[[[0,0,0],[1,0,0]],[[0,1,0],[1,1]]]}",
                       "arguments.control_grid[1][1] has wrong type. Expected object."},
        ValidationCase{"tirvel_create_nurbs_surface_from_control_grid",
                       "{\"name\":\"n\",\"control_grid\":[[[0,0,0,1],[1,0,0]],[[0,1,0],[1,1,0]]]}",
                       "arguments.control_grid[0][0] has wrong type. Expected object."},
        // The three forms of a sweep's scale.
        ValidationCase{"tirvel_transform_sweep", "{\"name\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":\"2\"}",
                       "arguments.scale_law has wrong type. Expected number."},
        ValidationCase{"tirvel_transform_sweep", "{\"name\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":true}",
                       "arguments.scale_law has wrong type. Expected number."},
        ValidationCase{"tirvel_transform_sweep", "{\"name\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":2}", ""},
        ValidationCase{"tirvel_transform_sweep", "{\"name\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":[1,2]}", ""},
        ValidationCase{"tirvel_transform_sweep", "{\"name\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":[]}",
                       "arguments.scale_law has wrong type. Expected number."},
        ValidationCase{"tirvel_edit_sweep",
                       "{\"target_shape\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":{\"startScale\":1,\"endScale\":2,\"mode\":1}}", ""},
        ValidationCase{"tirvel_edit_sweep",
                       "{\"target_shape\":\"s\",\"section\":\"a\",\"path\":\"p\",\"scale_law\":{\"startScale\":\"1\"}}",
                       "arguments.scale_law has wrong type. Expected number."},
        // Open objects and lists of them.
        ValidationCase{"tirvel_transform_surface_network",
                       "{\"name\":\"f\",\"boundaries\":[\"a\",\"b\"],\"constraints\":[{\"3\":[1,\"x\",null],\"e\":{}}]}", ""},
        // The fillet's per-edge list: numbers and edge objects, as the action reads it.
        ValidationCase{"tirvel_transform_fillet",
                       "{\"shapes\":[\"a\"],\"radius\":1,\"edge_radii\":[1,{\"edgeIndex\":3,\"r1\":1,\"r2\":2}]}", ""},
        ValidationCase{"tirvel_transform_fillet", "{\"shapes\":[\"a\"],\"radius\":1,\"edge_radii\":{\"3\":1}}",
                       "arguments.edge_radii has wrong type. Expected array of number or object."},
        ValidationCase{"tirvel_transform_fillet", "{\"shapes\":[\"a\"],\"radius\":1,\"edge_radii\":[{\"edge\":3}]}",
                       "arguments.edge_radii[0] has wrong type. Expected number."},
        ValidationCase{"tirvel_transform_fill_hole", "{\"name\":\"f\",\"boundary\":\"w\",\"constraints\":[]}", ""},
        ValidationCase{"tirvel_transform_surface_network",
                       "{\"name\":\"f\",\"boundaries\":[\"a\",\"b\"],\"constraints\":[{\"any\":1},3]}",
                       "arguments.constraints[1] has wrong type. Expected object."},
        ValidationCase{"tirvel_transform_patch_surface",
                       "{\"name\":\"p\",\"boundary\":\"w\",\"interior_points\":[[0,0,0]]}",
                       "arguments.interior_points[0] has wrong type. Expected object."},
        ValidationCase{"tirvel_transform_patch_surface",
                       "{\"name\":\"p\",\"boundary\":\"w\",\"interior_points\":[{\"x\":0,\"y\":0,\"z\":0}]}", ""},
        // Optional-only tools.
        ValidationCase{"tirvel_transform_delete", "{}", ""},
        ValidationCase{"tirvel_transform_get_shape", "{}", ""},
        ValidationCase{"tirvel_transform_delete", "{\"shape_refs\":[]}",
                       "arguments.shape_refs needs at least 1 items."}));

// Calls the schema checker directly. It ignores keywords it cannot read: an unknown type,
// non-integer bounds, non-object items or property schemas, and malformed required or
// additionalProperties lists. Negative minItems is ignored while maxItems 0 still applies. An
// empty oneOf falls back to type; a non-empty oneOf replaces it.
TEST(ArgumentValidation, LenientReadingOfUnexpectedSchemaKeywords)
{
    using TirvelChatSchema::validateSchemaValue;
    struct Case
    {
        const char* schema;
        const char* value;
        const char* message;
    };
    // Each value is wrapped in a one-element array, because a JSON document needs an array or
    // object at top level; this lets bare null, numbers and strings be tested.
    const Case cases[] = {
        {"{}", "[null]", ""},
        {"{\"type\":\"integer\"}", "[\"text\"]", ""},
        {"{\"type\":\"null\"}", "[1]", ""},
        {"{\"type\":\"number\"}", "[null]", "v has wrong type. Expected number."},
        {"{\"type\":\"array\",\"minItems\":1.5,\"maxItems\":\"2\"}", "[[]]", ""},
        {"{\"type\":\"array\",\"minItems\":-3,\"maxItems\":0}", "[[1]]", "v allows at most 0 items."},
        {"{\"type\":\"array\",\"items\":5}", "[[1,\"a\",null]]", ""},
        {"{\"type\":\"object\",\"properties\":[],\"required\":\"a\",\"additionalProperties\":\"no\"}",
         "[{\"b\":1}]", ""},
        {"{\"type\":\"object\",\"properties\":{\"a\":7},\"additionalProperties\":false}", "[{\"a\":null}]", ""},
        {"{\"type\":\"object\",\"required\":[\"a\"]}", "[{}]", "Missing required argument: v.a"},
        {"{\"type\":\"object\",\"additionalProperties\":false}", "[{\"q\":1}]", "Unexpected argument: v.q"},
        {"{\"oneOf\":[{\"type\":\"string\"},3]}", "[1]", ""},
        {"{\"oneOf\":[],\"type\":\"string\"}", "[1]", "v has wrong type. Expected string."},
        {"{\"oneOf\":[{\"type\":\"string\"}],\"type\":\"number\"}", "[\"s\"]", ""}};
    for (const Case& c : cases) {
        const QJsonValue value = assistant_test::Array(c.value).at(0);
        QString error;
        // The error starts empty, and a valid verdict must leave it empty, matching the row's
        // empty message.
        const bool valid = *c.message == '\0';
        EXPECT_EQ(validateSchemaValue(Object(c.schema), value, QStringLiteral("v"), &error), valid)
            << c.schema << ' ' << c.value;
        EXPECT_EQ(error, QString::fromLatin1(c.message)) << c.schema << ' ' << c.value;
    }
}

TEST(ArgumentValidation, EveryToolAcceptsItsRequiredArgumentsAndRejectsAMissingOne)
{
    // For every catalogue tool, builds the smallest argument object from the required list and the
    // property types, then checks that it passes.
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        const QJsonObject properties = tool.inputSchema.value(QStringLiteral("properties")).toObject();
        const QJsonArray required = tool.inputSchema.value(QStringLiteral("required")).toArray();
        QJsonObject arguments;
        for (const QJsonValue& name : required) {
            const QString type = properties.value(name.toString())[QStringLiteral("type")].toString();
            // Numbers, and any type not named below, get 1.0.
            QJsonValue value = 1.0;
            if (type == QLatin1String("string"))
                value = QStringLiteral("a");
            else if (type == QLatin1String("boolean"))
                value = true;
            else if (type == QLatin1String("array"))
                value = QJsonArray{QStringLiteral("a"), QStringLiteral("b")};
            // measure_length allows at most 1 shape, so it gets a single name.
            if (name.toString() == QLatin1String("shapes") && tool.name == QLatin1String("tirvel_measure_length"))
                value = QJsonArray{QStringLiteral("a")};
            // Points need coordinate arrays; two [x,y] pairs satisfy a minimum of 2.
            if (name.toString() == QLatin1String("points"))
                value = QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 1}};
            // A 2×2 control grid of three-number points, since a control point has no default
            // height.
            if (name.toString() == QLatin1String("control_grid"))
                value = QJsonArray{QJsonArray{QJsonArray{0, 0, 0}, QJsonArray{1, 0, 0}},
                                   QJsonArray{QJsonArray{0, 1, 0}, QJsonArray{1, 1, 0}}};
            arguments.insert(name.toString(), value);
        }
        QString error;
        EXPECT_TRUE(TirvelChatToolCatalog::validateArguments(tool, arguments, &error))
            << tool.name.toStdString() << ": " << error.toStdString();
        // Tools with no required arguments have nothing to remove.
        if (required.isEmpty())
            continue;
        // Removing the last required name yields exactly its "Missing" message: required names are
        // checked first, in list order, and all earlier ones are still present.
        const QString last = required.last().toString();
        arguments.remove(last);
        EXPECT_FALSE(TirvelChatToolCatalog::validateArguments(tool, arguments, &error));
        EXPECT_EQ(error, QStringLiteral("Missing required argument: ") + last) << tool.name.toStdString();
    }
}

} // namespace test_chat_argument_validation_cpp
