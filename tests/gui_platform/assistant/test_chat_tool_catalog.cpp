// The assistant's tool catalogue: the list of 131 tools, name sanitising, lookup, the
// standard argument descriptions, the annotation and type texts, the parameter guide and the
// "tools" array sent with every chat request.
#include "AssistantTestSupport.h"

#include "ChatToolSchema.h"
#include "TirvelChatToolCatalog.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <thread>

namespace test_chat_tool_catalog_cpp {

using namespace TirvelChatSchema;
using assistant_test::Compact;
using assistant_test::Object;

namespace {

// Looks up a catalogue tool by its exact name and turns a miss into a thrown runtime_error naming
// the tool. The test then fails with a readable message instead of dereferencing a null pointer.
const TirvelChatToolDefinition& Tool(const char* name)
{
    const TirvelChatToolDefinition* tool = TirvelChatToolCatalog::findTool(QString::fromLatin1(name));
    if (!tool)
        throw std::runtime_error(std::string("no tool ") + name);
    return *tool;
}

// Walks a JSON value recursively through arrays and object members. It returns true as soon as any
// object at any depth has a "description" key. Scalars, and arrays or objects without one, return
// false. It is used to prove that stored input schemas carry no descriptions, which only appear
// once a schema is annotated.
bool HasDescriptionAnywhere(const QJsonValue& value)
{
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (HasDescriptionAnywhere(element))
                return true;
        return false;
    }
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The current object is checked before its members are searched, so a description at the top
    // level ends the walk at once.
    if (object.contains(QStringLiteral("description")))
        return true;
    for (const QJsonValue& member : object)
        if (HasDescriptionAnywhere(member))
            return true;
    return false;
}

// Returns the standard description text for a property name, which is the text the annotation and
// the parameter guide are expected to use.
QString Text(const char* name)
{
    return standardPropertyDescriptions().at(QString::fromLatin1(name));
}

} // namespace

// Every catalogue row must start with the tirvel_ prefix and already be in sanitised form. Each
// must have a non-empty description and a closed object input schema with no descriptions inside
// it.
TEST(ChatToolCatalog, HoldsTheToolsInCatalogueOrderWithDistinctSanitisedNames)
{
    const auto& tools = TirvelChatToolCatalog::definitions();
    ASSERT_EQ(tools.size(), 131);

    QSet<QString> names;
    int longest = 0;
    for (const TirvelChatToolDefinition& tool : tools) {
        EXPECT_TRUE(tool.name.startsWith(QStringLiteral("tirvel_"))) << tool.name.toStdString();
        // Sanitising each name must change nothing, so the name sent in the tools array is the
        // catalogue name itself, and findTool's exact comparison can match what the model sends
        // back.
        EXPECT_EQ(sanitizeToolName(tool.name), tool.name);
        EXPECT_FALSE(tool.description.isEmpty());
        EXPECT_EQ(tool.inputSchema.value(QStringLiteral("type")).toString(), QStringLiteral("object"));
        EXPECT_EQ(tool.inputSchema.value(QStringLiteral("additionalProperties")), QJsonValue(false));
        // Descriptions live only in the annotated copy built for the request, never in the stored
        // schema.
        EXPECT_FALSE(HasDescriptionAnywhere(tool.inputSchema)) << tool.name.toStdString();
        names.insert(tool.name);
        longest = std::max(longest, int(tool.name.size()));
    }
    // A QSet drops duplicates, so holding 131 entries proves all 131 names are distinct.
    EXPECT_EQ(names.size(), 131);
    // The longest name is tirvel_create_nurbs_surface_from_control_grid: tirvel_ (7) + create_ (7)
    // + nurbs_ (6) + surface_ (8) + from_ (5) + control_ (8) + grid (4) = 45 characters.
    EXPECT_EQ(longest, 45);

    // Landmarks of the order: the first and last row of each group of tools.
    const std::pair<int, const char*> rows[] = {
        {1, "tirvel_get_context"},        {23, "tirvel_edit_torus"},
        {24, "tirvel_create_point"},      {42, "tirvel_create_nurbs_surface_from_control_grid"},
        {43, "tirvel_boolean_unite"},     {65, "tirvel_transform_delete"},
        {66, "tirvel_transform_rename_shape"}, {99, "tirvel_transform_get_topology_info"},
        {100, "tirvel_transform_heal_surface_seams"}, {106, "tirvel_transform_sweep"},
        {123, "tirvel_transform_reparameterize_nurbs_surface"}, {124, "tirvel_measure_volume"},
        {131, "tirvel_view_reset_camera"}};
    // The landmark rows are one-based, so row 1 is element 0 of the list.
    for (const auto& [row, name] : rows)
        EXPECT_EQ(tools.at(row - 1).name, QString::fromLatin1(name)) << "row " << row;
}

// Most action ids are derived from the tool name by row range. For example, row 106,
// tirvel_transform_sweep, takes the text after "transform_" and becomes geometry.transform.sweep.
// Rows 1 to 23 do not follow such a rule and are skipped here.
TEST(ChatToolCatalog, ActionIdsFollowTheToolNames)
{
    const auto& tools = TirvelChatToolCatalog::definitions();
    // Returns the text after the first occurrence of marker, or an empty string when the marker is
    // absent. In that case the expected id is just the prefix, and the mismatch shows up in the
    // assertion.
    auto after = [](const QString& name, const char* marker) {
        const int at = name.indexOf(QLatin1String(marker));
        return at < 0 ? QString() : name.mid(at + int(qstrlen(marker)));
    };
    for (int row = 1; row <= 131; ++row) {
        const TirvelChatToolDefinition& tool = tools.at(row - 1);
        QString expected;
        // The order of these branches matters. Rows 90–95, 107 and 109 lie inside the wider 47–123
        // transform range and must be matched first. Rows 107 and 109 take everything after
        // "tirvel_" because their names lack "transform_".
        if (row >= 24 && row <= 42)
            expected = QStringLiteral("geometry.create_") + after(tool.name, "create_");
        else if (row >= 43 && row <= 46)
            expected = QStringLiteral("geometry.boolean.") + after(tool.name, "boolean_");
        else if (row >= 90 && row <= 95)
            expected = QStringLiteral("assembly_tree.") + after(tool.name, "assembly_tree_");
        else if (row == 107 || row == 109)
            expected = QStringLiteral("geometry.transform.") + after(tool.name, "tirvel_");
        else if (row >= 47 && row <= 123)
            expected = QStringLiteral("geometry.transform.") + after(tool.name, "transform_");
        else if (row >= 124 && row <= 129)
            expected = QStringLiteral("geometry.measure.") + after(tool.name, "measure_");
        else if (row >= 130)
            expected = QStringLiteral("view.") + after(tool.name, "view_");
        else
            continue;
        // The row number is streamed into the failure message so a wrong id points at its
        // catalogue row.
        EXPECT_EQ(tool.action, expected) << "row " << row;
    }
    // These spot checks pin exact ids by name, including rows in the first 23 that the range loop
    // skips, such as get_context and edit_cone.
    const std::pair<const char*, const char*> documentRows[] = {
        {"tirvel_get_context", "context.get"},
        {"tirvel_get_current_document_path", "document.get_current_path"},
        {"tirvel_get_supported_document_formats", "document.get_supported_formats"},
        {"tirvel_export_geometry", "geometry.export"},
        {"tirvel_create_torus_at", "geometry.create_torus_at"},
        {"tirvel_edit_cone", "geometry.transform.edit_cone"}};
    for (const auto& [name, action] : documentRows)
        EXPECT_EQ(Tool(name).action, QString::fromLatin1(action));
}

// Sanitising trims surrounding whitespace and replaces each remaining character that is not an
// ASCII letter, digit, underscore or dash with one underscore. Case is kept, as "Tool-9" shows.
TEST(ChatToolCatalog, SanitisingKeepsOnlyLettersDigitsUnderscoreAndDash)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("tirvel.create_box"), QStringLiteral("tirvel_create_box")},
        {QStringLiteral("tirvel_transform_sweep"), QStringLiteral("tirvel_transform_sweep")},
        {QStringLiteral("  tirvel.a b\t"), QStringLiteral("tirvel_a_b")},
        {QStringLiteral("Tool-9..x"), QStringLiteral("Tool-9__x")},
        {QString::fromUtf8("t\xC3\xA9st"), QStringLiteral("t_st")},
        {QString::fromUtf8("a\xF0\x9F\x99\x82z"), QStringLiteral("a__z")},
        {QStringLiteral("a\nb"), QStringLiteral("a_b")},
        {QString(), QString()}};
    // Replacement works per UTF-16 code unit. The accented letter is one unit and gives one
    // underscore. The emoji is a surrogate pair and gives two, so "a…z" becomes "a__z". An empty
    // input stays empty.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(sanitizeToolName(input), expected) << input.toStdString();
}

// findTool compares the name exactly. It does no sanitising, case folding, trimming or prefix
// matching, and it returns a pointer into the definitions() list itself.
TEST(ChatToolCatalog, FindToolMatchesTheSentNameExactly)
{
    const TirvelChatToolDefinition* found =
        TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_new_document"));
    ASSERT_NE(found, nullptr);
    // Pointer identity shows findTool returns the stored entry, not a copy. tirvel_new_document is
    // row 2, element 1.
    EXPECT_EQ(found, &TirvelChatToolCatalog::definitions().at(1));
    EXPECT_EQ(found->action, QStringLiteral("document.new"));

    const QString misses[] = {QStringLiteral("tirvel.new_document"),
                              QStringLiteral("Tirvel_new_document"),
                              QStringLiteral(" tirvel_new_document"),
                              QStringLiteral("tirvel_new_document "),
                              QStringLiteral("tirvel_new_documen"),
                              QString()};
    for (const QString& miss : misses)
        EXPECT_EQ(TirvelChatToolCatalog::findTool(miss), nullptr) << miss.toStdString();
    // Element 105 is row 106, the same sweep row used as a landmark in the order test.
    EXPECT_EQ(TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_transform_sweep")),
              &TirvelChatToolCatalog::definitions().at(105));
}

// Spells out one complete entry of the request array. It is wrapped as a function whose
// description is the tool text, then " Parameters: ", then the guide. Its parameters schema gains
// a top-level "Value of type object." description and the standard text on each property.
TEST(ChatToolCatalog, TheNewDocumentEntryOfTheToolsArray)
{
    const QJsonArray tools = TirvelChatToolCatalog::buildOpenAiTools();
    ASSERT_EQ(tools.size(), 131);
    const QString nameText = Text("name");
    const QJsonObject expected{
        {QStringLiteral("type"), QStringLiteral("function")},
        {QStringLiteral("function"),
         QJsonObject{
             {QStringLiteral("name"), QStringLiteral("tirvel_new_document")},
             {QStringLiteral("description"),
              QStringLiteral("Create a new Tirvel document. Parameters: name [string, required]: ")
                  + nameText},
             {QStringLiteral("parameters"),
              QJsonObject{
                  {QStringLiteral("type"), QStringLiteral("object")},
                  {QStringLiteral("description"), QStringLiteral("Value of type object.")},
                  {QStringLiteral("additionalProperties"), false},
                  {QStringLiteral("required"), QJsonArray{QStringLiteral("name")}},
                  {QStringLiteral("properties"),
                   QJsonObject{{QStringLiteral("name"),
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                            {QStringLiteral("description"), nameText}}}}}}}}}};
    // Both sides are compared as compact JSON text, so any extra or missing key fails the test.
    EXPECT_EQ(Compact(tools.at(1).toObject()), Compact(expected));
    // A guide item has the form "name [type, required]: description".
    EXPECT_EQ(TirvelChatToolCatalog::buildParameterGuide(Tool("tirvel_new_document")),
              QStringLiteral("name [string, required]: ") + nameText);
}

// The request array mirrors the catalogue one entry per row, in order. Each parameters object
// equals the annotated schema of its row.
TEST(ChatToolCatalog, ToolsArrayFollowsTheCatalogueAndToolsWithoutArgumentsKeepTheirDescription)
{
    const QJsonArray tools = TirvelChatToolCatalog::buildOpenAiTools();
    const auto& definitions = TirvelChatToolCatalog::definitions();
    ASSERT_EQ(tools.size(), definitions.size());
    int withoutArguments = 0;
    for (int i = 0; i < tools.size(); ++i) {
        const QJsonObject entry = tools.at(i).toObject();
        const QJsonObject function = entry.value(QStringLiteral("function")).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("type")).toString(), QStringLiteral("function"));
        EXPECT_EQ(function.value(QStringLiteral("name")).toString(), definitions.at(i).name);
        const QString guide = TirvelChatToolCatalog::buildParameterGuide(definitions.at(i));
        const QString description = function.value(QStringLiteral("description")).toString();
        EXPECT_EQ(function.value(QStringLiteral("parameters")).toObject(),
                  TirvelChatToolCatalog::buildAnnotatedInputSchema(definitions.at(i)));
        // An empty guide means the tool takes no arguments. Its description is then sent
        // unchanged, with no " Parameters: " suffix, and its parameters still gain the object
        // description and an empty property set.
        if (guide.isEmpty()) {
            ++withoutArguments;
            EXPECT_EQ(description, definitions.at(i).description);
            EXPECT_EQ(Compact(function.value(QStringLiteral("parameters")).toObject()),
                      QStringLiteral("{\"additionalProperties\":false,\"description\":\"Value of "
                                     "type object.\",\"properties\":{},\"type\":\"object\"}"));
        } else {
            EXPECT_EQ(description, definitions.at(i).description
                                       + QStringLiteral(" Parameters: ") + guide);
        }
    }
    // Four document tools, eleven query tools and two view tools.
    EXPECT_EQ(withoutArguments, 17);
    // The stored schema of an argument-free tool has an empty properties object and no "required"
    // key. The description seen above comes only from annotation.
    EXPECT_EQ(Compact(Tool("tirvel_view_iso").inputSchema),
              QStringLiteral("{\"additionalProperties\":false,\"properties\":{},\"type\":\"object\"}"));
}

// The standard texts are checked in three ways. Each of the 118 must be non-empty and end in a
// period. Some names are aliases. Every entry must be reachable from some tool's schema.
TEST(ChatToolCatalog, StandardDescriptions)
{
    const auto& map = standardPropertyDescriptions();
    EXPECT_EQ(map.size(), 118u);
    for (const auto& [name, text] : map) {
        EXPECT_FALSE(text.isEmpty()) << name.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << name.toStdString();
    }
    // shape_a and shape1 share one text, as do shape_b and shape2, while the two pairs differ.
    EXPECT_EQ(Text("shape_a"), Text("shape1"));
    EXPECT_EQ(Text("shape_b"), Text("shape2"));
    EXPECT_NE(Text("shape_a"), Text("shape_b"));

    const std::pair<const char*, const char*> given[] = {
        {"edge_length", "Edge length in current document units."},
        {"size", "Reference display size in current document units."},
        {"y2", "Second point Y coordinate in current document units."},
        {"z3", "Third point Z coordinate in current document units."},
        {"center_y", "Center point Y coordinate in current document units."},
        {"base_z", "Base point Z coordinate in current document units."},
        {"dir_y", "Direction vector Y component. Use a non-zero direction vector."},
        {"dz", "Translation delta in Z or local point move delta Z, in current document units."},
        {"degree_v", "Surface degree in V direction. Use an integer value."},
        {"v_index", "One-based control-point index in the V direction."},
        {"u_index", "One-based control-point index in the U direction."},
        {"edge_index", "One-based boundary of the face to extend: 1 = U min, 2 = U max, 3 = V min, 4 = V max; any other value extends U max."},
        {"support_face2", "Optional second support face name for blend continuity control."},
        {"curve", "Existing curve shape name."}};
    for (const auto& [name, text] : given)
        EXPECT_EQ(Text(name), QString::fromLatin1(text)) << name;

    // Every standard text belongs to an argument of some tool, or to a member of one.
    QSet<QString> used;
    // A std::function lets the lambda call itself. It gathers every property key at any depth,
    // following nested properties, array items and each oneOf alternative.
    std::function<void(const QJsonObject&)> collect = [&](const QJsonObject& schema) {
        // A missing properties, items or oneOf member converts to an empty object or array, and
        // the empty object ends the recursion there.
        if (schema.isEmpty())
            return;
        const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            used.insert(it.key());
            collect(it.value().toObject());
        }
        collect(schema.value(QStringLiteral("items")).toObject());
        for (const QJsonValue& alternative : schema.value(QStringLiteral("oneOf")).toArray())
            collect(alternative.toObject());
    };
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions())
        collect(tool.inputSchema);
    // Keys inside nested schemas, such as x, y and z of a point object, count as used, so member
    // texts are not flagged as orphans.
    for (const auto& entry : map)
        EXPECT_TRUE(used.contains(entry.first)) << entry.first.toStdString();
}

// propertyDescription chooses its text by name before type. "p" followed by a single digit gets
// the point text even with an empty schema. A standard name keeps its own text whatever the
// schema, as radius does with a string schema.
TEST(ChatToolCatalog, PropertyDescriptionRules)
{
    const QString point = QStringLiteral("Point object with x, y, z coordinates.");
    struct Case
    {
        const char* name;
        QJsonObject schema;
        QString expected;
    };
    // p12 and the uppercase P3 miss the point rule and fall back to "Value of type <type text>.".
    // An unknown name with an empty schema has no type text and yields an empty string.
    const Case cases[] = {
        {"p3", numberSchema(), point},
        {"p0", QJsonObject(), point},
        {"p12", numberSchema(), QStringLiteral("Value of type number.")},
        {"P3", stringSchema(), QStringLiteral("Value of type string.")},
        {"r", numberSchema(), QStringLiteral("Value of type number.")},
        {"options", openObjectSchema(), QStringLiteral("Value of type object.")},
        {"anything", QJsonObject(), QString()},
        {"corner", pointSchema(), QStringLiteral("Value of type object or array of number.")},
        {"radius", stringSchema(), QStringLiteral("Radius in current document units.")}};
    for (const Case& c : cases)
        EXPECT_EQ(propertyDescription(QString::fromLatin1(c.name), c.schema), c.expected) << c.name;
}

// schemaTypeText writes a plain type as itself. An array becomes "array of " plus its item text,
// or just "array" when the items are empty. oneOf alternatives are joined with " or ", and no
// parentheses mark the nesting.
TEST(ChatToolCatalog, TypeTexts)
{
    const QJsonObject scaleLaw =
        Tool("tirvel_transform_sweep").inputSchema[QStringLiteral("properties")]
            [QStringLiteral("scale_law")].toObject();
    // An empty alternative contributes empty text, which is why the second oneOf case starts with
    // " or string". A wholly empty schema gives "".
    const std::pair<QJsonObject, const char*> cases[] = {
        {pointSchema(), "object or array of number"},
        {pointArraySchema(2), "array of object or array of number"},
        {pointGridSchema(2, 2), "array of array of object or array of number"},
        {scaleLaw, "number or array of number or object"},
        {arraySchema(QJsonObject()), "array"},
        {oneOfSchema({QJsonObject(), stringSchema()}), " or string"},
        {Object("{\"type\":\"integer\"}"), "integer"},
        {QJsonObject(), ""}};
    for (const auto& [schema, text] : cases)
        EXPECT_EQ(schemaTypeText(schema), QString::fromLatin1(text)) << text;

    // scale_law accepts a number, one or two numbers, or an open object with optional startScale
    // and endScale, which produces the three-part type text above.
    EXPECT_EQ(Compact(scaleLaw),
              QStringLiteral("{\"oneOf\":[{\"type\":\"number\"},{\"items\":{\"type\":\"number\"},"
                             "\"maxItems\":2,\"minItems\":1,\"type\":\"array\"},"
                             "{\"additionalProperties\":true,\"properties\":{\"endScale\":{\"type\":"
                             "\"number\"},\"startScale\":{\"type\":\"number\"}},\"type\":\"object\"}]}"));
}

// Array builders write only the bounds passed to them. With (0, 0), maxItems 0 is written but a
// zero minItems is not.
TEST(ChatToolCatalog, BuildersWriteOnlyTheBoundsGiven)
{
    EXPECT_EQ(Compact(stringArraySchema()),
              QStringLiteral("{\"items\":{\"type\":\"string\"},\"type\":\"array\"}"));
    EXPECT_EQ(Compact(stringArraySchema(0, 0)),
              QStringLiteral("{\"items\":{\"type\":\"string\"},\"maxItems\":0,\"type\":\"array\"}"));
    // measure_length takes exactly one shape name, bounded 1 to 1 and required.
    EXPECT_EQ(Compact(Tool("tirvel_measure_length").inputSchema),
              QStringLiteral("{\"additionalProperties\":false,\"properties\":{\"shapes\":{\"items\":"
                             "{\"type\":\"string\"},\"maxItems\":1,\"minItems\":1,\"type\":\"array\"}},"
                             "\"required\":[\"shapes\"],\"type\":\"object\"}"));
    // A general point is either a closed x, y, z object or an array of two or three numbers.
    EXPECT_EQ(Compact(pointSchema()),
              QStringLiteral("{\"oneOf\":[{\"additionalProperties\":false,\"properties\":{\"x\":"
                             "{\"type\":\"number\"},\"y\":{\"type\":\"number\"},\"z\":{\"type\":"
                             "\"number\"}},\"required\":[\"x\",\"y\",\"z\"],\"type\":\"object\"},"
                             "{\"items\":{\"type\":\"number\"},\"maxItems\":3,\"minItems\":2,"
                             "\"type\":\"array\"}]}"));
    // The control grid needs at least two rows of at least two points each, with no upper bound on
    // either.
    const QJsonObject grid = Tool("tirvel_create_nurbs_surface_from_control_grid")
                                 .inputSchema[QStringLiteral("properties")][QStringLiteral("control_grid")]
                                 .toObject();
    EXPECT_EQ(grid, pointGridSchema(2, 2));
    EXPECT_EQ(grid.value(QStringLiteral("minItems")).toInt(), 2);
    EXPECT_FALSE(grid.contains(QStringLiteral("maxItems")));
    EXPECT_EQ(grid[QStringLiteral("items")][QStringLiteral("minItems")].toInt(), 2);
    // A control point is spatial: the array alternative takes exactly three numbers.
    EXPECT_EQ(grid[QStringLiteral("items")][QStringLiteral("items")].toObject(), spatialPointSchema());
    EXPECT_EQ(Compact(spatialPointSchema()),
              QStringLiteral("{\"oneOf\":[{\"additionalProperties\":false,\"properties\":{\"x\":"
                             "{\"type\":\"number\"},\"y\":{\"type\":\"number\"},\"z\":{\"type\":"
                             "\"number\"}},\"required\":[\"x\",\"y\",\"z\"],\"type\":\"object\"},"
                             "{\"items\":{\"type\":\"number\"},\"maxItems\":3,\"minItems\":3,"
                             "\"type\":\"array\"}]}"));
    // The required list keeps the order of the row, the properties are sorted.
    EXPECT_EQ(Tool("tirvel_create_box_at").inputSchema.value(QStringLiteral("required")).toArray(),
              assistant_test::Array("[\"name\",\"x\",\"y\",\"z\",\"length\",\"width\",\"height\"]"));
    EXPECT_EQ(Tool("tirvel_transform_patch_surface")
                  .inputSchema[QStringLiteral("properties")][QStringLiteral("interior_points")]
                  .toObject(),
              arraySchema(pointObjectSchema()));
    EXPECT_EQ(Tool("tirvel_transform_fill_hole")
                  .inputSchema[QStringLiteral("properties")][QStringLiteral("constraints")]
                  .toObject(),
              arraySchema(openObjectSchema()));
    // A tool whose arguments are all optional has no "required" key at all, rather than an empty
    // array.
    EXPECT_FALSE(Tool("tirvel_transform_delete").inputSchema.contains(QStringLiteral("required")));
}

// Annotation copies a property's text down into its array items, into each oneOf alternative and
// into the items of the number-array alternative. The x, y and z members get their own standard
// texts instead.
TEST(ChatToolCatalog, AnnotationOfGuidesPointsAndGrids)
{
    const QJsonObject annotated =
        TirvelChatToolCatalog::buildAnnotatedInputSchema(Tool("tirvel_create_bspline"));
    const QString pointsText = Text("points");
    const QJsonObject points = annotated[QStringLiteral("properties")][QStringLiteral("points")].toObject();
    EXPECT_EQ(points.value(QStringLiteral("description")).toString(), pointsText);
    const QJsonObject item = points.value(QStringLiteral("items")).toObject();
    EXPECT_EQ(item.value(QStringLiteral("description")).toString(), pointsText);
    const QJsonArray alternatives = item.value(QStringLiteral("oneOf")).toArray();
    ASSERT_EQ(alternatives.size(), 2);
    const QJsonObject xyz = alternatives.at(0).toObject();
    const QJsonObject numbers = alternatives.at(1).toObject();
    EXPECT_EQ(xyz.value(QStringLiteral("description")).toString(), pointsText);
    EXPECT_EQ(numbers.value(QStringLiteral("description")).toString(), pointsText);
    EXPECT_EQ(numbers[QStringLiteral("items")][QStringLiteral("description")].toString(), pointsText);
    for (const char* axis : {"x", "y", "z"})
        EXPECT_EQ(xyz[QStringLiteral("properties")][QLatin1String(axis)][QStringLiteral("description")]
                      .toString(),
                  Text(axis));

    const QJsonObject grid = TirvelChatToolCatalog::buildAnnotatedInputSchema(
        Tool("tirvel_create_nurbs_surface_from_control_grid"))[QStringLiteral("properties")]
                                 [QStringLiteral("control_grid")].toObject();
    const QString gridText = Text("control_grid");
    // Through the grid's two array levels, the text reaches the innermost number items of the
    // second oneOf alternative.
    EXPECT_EQ(grid[QStringLiteral("items")][QStringLiteral("description")].toString(), gridText);
    EXPECT_EQ(grid[QStringLiteral("items")][QStringLiteral("items")][QStringLiteral("oneOf")][1]
                  [QStringLiteral("items")][QStringLiteral("description")].toString(),
              gridText);

    // Guides: an unbounded array of names next to the bounded profiles.
    const QString guide = TirvelChatToolCatalog::buildParameterGuide(Tool("tirvel_transform_advanced_loft"));
    EXPECT_TRUE(guide.contains(QStringLiteral("guides [array of string]: ") + Text("guides")));
    EXPECT_TRUE(guide.contains(QStringLiteral("profiles [array of string, required]: ") + Text("profiles")));
    EXPECT_LT(guide.indexOf(QStringLiteral("guide_mode [")), guide.indexOf(QStringLiteral("guides [")));
    // Items are joined with "; ". Unbounded and bounded arrays both read "array of string",
    // because bounds are not shown in the guide.
    EXPECT_EQ(TirvelChatToolCatalog::buildParameterGuide(Tool("tirvel_transform_sweep")),
              QStringLiteral("name [string, required]: ") + Text("name")
                  + QStringLiteral("; path [string, required]: ") + Text("path")
                  + QStringLiteral("; scale_law [number or array of number or object]: ")
                  + Text("scale_law") + QStringLiteral("; section [string, required]: ")
                  + Text("section") + QStringLiteral("; twist_angle [number]: ")
                  + Text("twist_angle"));
    // The annotation leaves the stored schema alone.
    EXPECT_FALSE(HasDescriptionAnywhere(Tool("tirvel_create_bspline").inputSchema));
}

// toolSchema takes required properties first and optional ones second, so shapes and shape_a are
// marked required and note is not.
TEST(ChatToolCatalog, GuideOrderAndWrittenDescriptions)
{
    QJsonObject schema = toolSchema({{QStringLiteral("shapes"), stringArraySchema(1)},
                                     {QStringLiteral("shape_a"), stringSchema()}},
                                    {{QStringLiteral("note"), Object("{\"description\":\"  Kept.  \"}")}});
    // Annotation keeps a written description byte for byte, including its surrounding spaces.
    const QJsonObject annotated = annotateSchema(schema, QString());
    EXPECT_EQ(annotated[QStringLiteral("properties")][QStringLiteral("note")][QStringLiteral("description")]
                  .toString(),
              QStringLiteral("  Kept.  "));
    // The guide trims the written text to "Kept.". A property with no type shows empty brackets.
    // Items run in sorted key order: note, shape_a, shapes.
    EXPECT_EQ(parameterGuideText(annotated),
              QStringLiteral("note []: Kept.; shape_a [string, required]: ") + Text("shape_a")
                  + QStringLiteral("; shapes [array of string, required]: ") + Text("shapes"));
    // An object schema without properties gains an empty set when annotated.
    EXPECT_EQ(Compact(annotateSchema(Object("{\"type\":\"object\"}"), QStringLiteral("q"))),
              QStringLiteral("{\"description\":\"Value of type object.\",\"properties\":{},\"type\":\"object\"}"));
    // Only object schemas have a guide, so an array schema gives an empty string.
    EXPECT_EQ(parameterGuideText(Object("{\"type\":\"array\"}")), QString());
}

// Two threads reach the catalogue in opposite orders and must see one shared list. tirvel_view_iso
// is row 130, element 129, in both threads.
TEST(ChatToolCatalog, FirstUseFromTwoThreadsBuildsOneList)
{
    const QList<TirvelChatToolDefinition>* seen[2] = {nullptr, nullptr};
    const TirvelChatToolDefinition* found[2] = {nullptr, nullptr};
    std::thread first([&] {
        seen[0] = &TirvelChatToolCatalog::definitions();
        found[0] = TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_view_iso"));
    });
    std::thread second([&] {
        found[1] = TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_view_iso"));
        seen[1] = &TirvelChatToolCatalog::definitions();
    });
    first.join();
    second.join();
    ASSERT_NE(seen[0], nullptr);
    // Equal addresses show both threads got the same list object rather than two separately built
    // copies.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->size(), 131);
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(found[0], &seen[0]->at(129));
}

} // namespace test_chat_tool_catalog_cpp
