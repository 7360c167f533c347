// The recorder's lines: the CAD calls of primitives and Booleans, the Boundary calls, the
// comment form and the literals, and that a line never breaks whatever a name holds.

#include "CommandRecorder.h"

#include <QProcess>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace test_command_recorder_cpp {

using namespace CommandRecorder;

namespace {

// Each case passes the command name both as an argument and under the "__command" key of the map.
QVariantMap withCommand(QVariantMap map, const QString& name)
{
    map.insert(QStringLiteral("__command"), name);
    return map;
}

struct LineCase
{
    const char* label;
    QString command;
    QVariantMap parameters;
    QString expected;
};

} // namespace

TEST(CommandRecorderTest, LinesOfTheRecordedCommands)
{
    // Numbers in CAD calls are written with six decimals; absent ones become 0, an absent name
    // becomes the lower-case kind for primitives and "" for Booleans, and the torus and cylinder
    // angles default as shown; e.g. "box" with only length 1 gives createBoxAt("box", 0, 0, 0, 1,
    // 0, 0) in six-decimal form. Comment lines list keys in the map's sorted order and write
    // numbers short (10, not 10.000000). The kind lookup is case-sensitive, but physicsType and
    // conditionType match in any case, and an unknown pair falls back to the geometry table. Names
    // with "%1" are not expanded as placeholders.
    const std::vector<LineCase> cases = {
        {"box",
         "Box",
         {{"name", "B"}, {"x", 1.0}, {"y", 2.5}, {"z", -3.0}, {"length", 10.0}, {"width", 20.0}, {"height", 30.0}},
         R"(CAD.createBoxAt("B", 1.000000, 2.500000, -3.000000, 10.000000, 20.000000, 30.000000))"},
        {"box without a name writes the name the result got",
         "Box",
         {{"name", ""}, {"__resultName", "PyShape_4"}, {"length", 1.0}, {"width", 2.0}, {"height", 3.0}},
         R"(CAD.createBoxAt("PyShape_4", 0.000000, 0.000000, 0.000000, 1.000000, 2.000000, 3.000000))"},
        {"box without any name",
         "Box",
         {{"length", 1.0}},
         R"(CAD.createBoxAt("box", 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000))"},
        {"torus without angles",
         "Torus",
         {{"name", "T"}, {"radius", 5.0}, {"sweepRadius", 1.0}},
         R"(CAD.createTorusAt("T", 0.000000, 0.000000, 0.000000, 5.000000, 1.000000, -180.000000, 180.000000, 360.000000))"},
        {"cylinder without angle",
         "Cylinder",
         {{"name", "C"}, {"radius", 2.0}, {"height", 4.0}},
         R"(CAD.createCylinderAt("C", 0.000000, 0.000000, 0.000000, 2.000000, 4.000000, 360.000000))"},
        {"sphere", "Sphere", {{"radius", 1.5}}, R"(CAD.createSphereAt("sphere", 0.000000, 0.000000, 0.000000, 1.500000))"},
        {"cone",
         "Cone",
         {{"name", "K"}, {"radius1", 2.0}, {"radius2", 1.0}, {"height", 3.0}},
         R"(CAD.createConeAt("K", 0.000000, 0.000000, 0.000000, 2.000000, 1.000000, 3.000000))"},
        {"two-operand unite", "Unite", {{"name", "U"}, {"shape1", "A"}, {"shape2", "B"}}, R"(CAD.uniteShapes("U", "A", "B"))"},
        {"list-form unite",
         "Unite",
         {{"name", "U"}, {"shapes", QStringList{"A", "B"}}},
         R"(CAD.uniteShapes("U", ["A", "B"]))"},
        {"list-form chop from a variant list",
         "Chop",
         {{"name", ""}, {"shapes", QVariantList{"A", "B", "C"}}},
         R"(CAD.chopShapes("", ["A", "B", "C"]))"},
        {"subtract", "Subtract", {{"shape1", "A"}, {"shape2", "B"}}, R"(CAD.subtractShapes("", "A", "B"))"},
        {"common with the result name",
         "Common",
         {{"shape1", "A"}, {"shape2", "B"}, {"__resultName", "R"}},
         R"(CAD.commonShapes("R", "A", "B"))"},
        {"move is a comment, keys in order",
         "Move",
         {{"shapes", QStringList{"A"}}, {"dz", 0.0}, {"dx", 10.0}, {"dy", 0.5}},
         R"(# Move(dx=10, dy=0.5, dz=0, shapes=["A"]))"},
        {"comment with only the command key", "Undo", {}, "# Undo()"},
        {"comment renders nested values",
         "Color",
         {{"flag", true}, {"count", 3}, {"list", QVariantList{0.5, 1, "x"}}, {"map", QVariantMap{{"k", 2.25}}}},
         R"(# Color(count=3, flag=True, list=[0.5, 1, "x"], map={"k": 2.25}))"},
        {"box in lower case is no geometry row", "box", {{"length", 1.0}}, "# box(length=1)"},
        {"thermal dirichlet in any case",
         "Anything",
         {{"physicsType", "ThErMaL"},
          {"conditionType", "DIRICHLET"},
          {"boundaryName", "in"},
          {"variable", "T"},
          {"value", 300.0},
          {"geometryNames", QStringList{"f1", "f2"}}},
         R"(Boundary.setThermalDirichlet("in", "T", 300.000000, ["f1", "f2"]))"},
        {"structural force with a list value",
         "X",
         {{"physicsType", "structural"},
          {"conditionType", "force"},
          {"boundaryName", "b"},
          {"force", QVariantList{1.0, 0.0, -2.5}}},
         R"(Boundary.setStructuralForce("b", [1, 0, -2.5], []))"},
        {"electromagnetic pec", "X", {{"physicsType", "electromagnetic"}, {"conditionType", "pec"}, {"boundaryName", "p"}},
         R"(Boundary.setElectromagneticPEC("p", []))"},
        {"unknown pair falls to the geometry table",
         "Box",
         {{"physicsType", "thermal"}, {"conditionType", "nope"}, {"boundaryName", "b"}, {"name", "B"}},
         R"(CAD.createBoxAt("B", 0.000000, 0.000000, 0.000000, 0.000000, 0.000000, 0.000000))"},
        {"a value with a placeholder is not expanded",
         "Unite",
         {{"name", "%2"}, {"shape1", "%1"}, {"shape2", "B"}},
         R"(CAD.uniteShapes("%2", "%1", "B"))"},
    };
    // The label is streamed so a failing row names its case.
    for (const LineCase& c : cases)
        EXPECT_EQ(commandToPythonLine(c.command, withCommand(c.parameters, c.command)), c.expected) << c.label;
}

TEST(CommandRecorderTest, LiteralsEscapeEverythingThatBreaksALine)
{
    // A quote and a backslash are each escaped with a backslash.
    EXPECT_EQ(pythonStringLiteral(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
    // Newline, carriage return and tab take their named escapes.
    EXPECT_EQ(pythonStringLiteral(QStringLiteral("l1\nl2\r\t")), QStringLiteral("\"l1\\nl2\\r\\t\""));
    // Other control characters, DEL and U+0085 become \x escapes.
    EXPECT_EQ(pythonStringLiteral(QString(QChar(0x01)) + QChar(0x7f) + QChar(0x85)), QStringLiteral("\"\\x01\\x7f\\x85\""));
    EXPECT_EQ(pythonStringLiteral(QString(QChar(0x2028)) + QChar(0x2029)), QStringLiteral("\"\\u2028\\u2029\""));
    // Other non-ASCII characters pass through unescaped.
    EXPECT_EQ(pythonStringLiteral(QString::fromUtf8("Ä€")), QString::fromUtf8("\"Ä€\""));
    // A null variant is written as an empty string literal.
    EXPECT_EQ(variantToPythonLiteral(QVariant()), QStringLiteral("\"\""));
    // Doubles outside CAD calls use six significant digits, so 1234567 becomes 1.23457e+06.
    EXPECT_EQ(variantToPythonLiteral(1234567.0), QStringLiteral("1.23457e+06"));
    // The largest unsigned 64-bit value is printed exactly, not through a double.
    EXPECT_EQ(variantToPythonLiteral(qulonglong(18446744073709551615ULL)), QStringLiteral("18446744073709551615"));
    // Strings inside a list are escaped like single ones.
    EXPECT_EQ(variantToPythonLiteral(QStringList{"a\nb"}), QStringLiteral("[\"a\\nb\"]"));

    // Keys of a comment line are written bare but never break it.
    const QString line = commandToPythonLine(QStringLiteral("Move"), {{QStringLiteral("a\nb"), 1}});
    // The newline inside the key shows up as the two characters \n.
    EXPECT_EQ(line, QStringLiteral("# Move(a\\nb=1)"));
}

// The line of a box whose name holds every awkward character stays one line, and Python reads
// its first argument back as the name.
TEST(CommandRecorderTest, PythonReadsTheNameBack)
{
    // The name mixes a quote, a backslash, a newline, a control character and U+2028 with plain
    // text.
    const QString name = QStringLiteral("q\"b\\l\nx") + QChar(0x01) + QChar(0x2028) + QStringLiteral("end");
    const QString line = commandToPythonLine(QStringLiteral("Box"), {{QStringLiteral("name"), name}});
    ASSERT_FALSE(line.contains(QLatin1Char('\n')));
    // No character of the line may be a control character or one of the Unicode line breaks
    // U+0085, U+2028 and U+2029.
    for (const QChar c : line) {
        EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0x85)
            << int(c.unicode());
    }

    // Python must parse the line as exactly one statement and read its first argument with
    // literal_eval; the value goes out as hex, so the comparison is byte for byte.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import ast,sys\n"
                                 "line=sys.stdin.buffer.read().decode('utf-8')\n"
                                 "tree=ast.parse(line)\n"
                                 "assert len(tree.body)==1\n"
                                 "value=ast.literal_eval(tree.body[0].value.args[0])\n"
                                 "sys.stdout.write(value.encode('utf-8').hex())\n")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(line.toUtf8());
    python.closeWriteChannel();
    // Waits up to 30 seconds for the interpreter.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The decoded bytes must equal the UTF-8 of the original name.
    EXPECT_EQ(QByteArray::fromHex(python.readAllStandardOutput()), name.toUtf8());
}

} // namespace test_command_recorder_cpp
