// The assistant's catalogue against the actions its tools run: every argument object a tool's
// schema allows passes the action's own argument check and reading, and every index whose
// description names a base (zero- or one-based) is counted that way by the action.

#include "ChatToolSchema.h"
#include "PythonCommandManager.h"
#include "TirvelArgumentCheck.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace test_chat_tool_action_agreement_cpp {

using namespace TirvelArgumentCheck;

namespace {

QString Compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

const KeyRule* MemberRule(const KeyRule* rule, const QString& key)
{
    if (!rule)
        return nullptr;
    for (const KeyRule& member : rule->members) {
        if (member.key == key)
            return &member;
    }
    return nullptr;
}

// A number inside the rule's limits (whole for an integer rule).
double NumberWithin(const KeyRule* rule)
{
    const double low = rule ? rule->minimum : -std::numeric_limits<double>::infinity();
    const double high = rule ? rule->maximum : std::numeric_limits<double>::infinity();
    double value = 1.0;
    if (std::isfinite(low) && std::isfinite(high))
        value = (low + high) / 2.0;
    else if (std::isfinite(low))
        value = low + 1.0;
    else if (std::isfinite(high))
        value = high - 1.0;
    if (rule && rule->kind == Kind::Integer)
        value = std::isfinite(high) && std::ceil(value) >= high ? std::floor(value) : std::ceil(value);
    return value;
}

// The rule of an array's elements: the element rule of a general array, the array's own rule
// (its limits hold for each element) for the typed ones.
const KeyRule* ElementRule(const KeyRule* rule)
{
    if (!rule)
        return nullptr;
    if (rule->kind == Kind::Array)
        return rule->members.empty() ? nullptr : &rule->members.front();
    return rule;
}

int Alternatives(const QJsonObject& schema)
{
    if (schema.isEmpty())
        return 1;
    int most = std::max<int>(1, schema.value(QStringLiteral("oneOf")).toArray().size());
    for (const QJsonValue& alternative : schema.value(QStringLiteral("oneOf")).toArray())
        most = std::max(most, Alternatives(alternative.toObject()));
    most = std::max(most, Alternatives(schema.value(QStringLiteral("items")).toObject()));
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        most = std::max(most, Alternatives(it.value().toObject()));
    return most;
}

// A value the schema allows, every optional member given, the alternative `pick` taken at each
// choice, its numbers and texts inside the action's limits where the schema leaves them open.
// Arrays get as many entries as allowed up to three, or with `fewest` the fewest the schema
// allows: a schema that is looser than its action shows at its lower bounds.
QJsonValue Sample(const QJsonObject& schema, const KeyRule* rule, int pick, bool fewest)
{
    const QJsonArray oneOf = schema.value(QStringLiteral("oneOf")).toArray();
    if (!oneOf.isEmpty())
        return Sample(oneOf.at(pick % oneOf.size()).toObject(), rule, pick, fewest);
    const QString type = schema.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("string")) {
        if (rule && !rule->choices.isEmpty())
            return rule->choices.front();
        return QStringLiteral("a");
    }
    if (type == QLatin1String("number") || type == QLatin1String("integer"))
        return NumberWithin(rule);
    if (type == QLatin1String("boolean"))
        return true;
    if (type == QLatin1String("array")) {
        // The action's own least count is kept: what only the action checks is not the point.
        const int minimum = schema.value(QStringLiteral("minItems")).toInt(0);
        const int maximum = schema.value(QStringLiteral("maxItems")).toInt(3);
        const int ruleMinimum = rule ? int(rule->minItems) : 0;
        const int count = fewest ? std::max<int>({1, minimum, ruleMinimum})
                                 : std::max<int>({1, minimum, std::min(3, maximum), ruleMinimum});
        QJsonArray array;
        for (int i = 0; i < count; ++i)
            array.append(Sample(schema.value(QStringLiteral("items")).toObject(), ElementRule(rule), pick, fewest));
        return array;
    }
    if (type == QLatin1String("object")) {
        QJsonObject object;
        const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it)
            object.insert(it.key(), Sample(it.value().toObject(), MemberRule(rule, it.key()), pick, fewest));
        return object;
    }
    return 1.0;
}

} // namespace

TEST(ChatToolActionAgreement, EveryArgumentTheSchemaAllowsPassesTheActionsCheck)
{
    int checked = 0;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        const ActionArguments* row = TirvelAutomationService::argumentRow(tool.action);
        KeyRule top = object(QString());
        if (row)
            top.members = row->keys;
        for (int variant = 0; variant < 2 * Alternatives(tool.inputSchema); ++variant) {
            const int pick = variant / 2;
            const bool fewest = variant % 2 == 1;
            const QJsonObject arguments = Sample(tool.inputSchema, row ? &top : nullptr, pick, fewest).toObject();
            SCOPED_TRACE(tool.name.toStdString() + " " + Compact(arguments).toStdString());
            QString schemaError;
            ASSERT_TRUE(TirvelChatToolCatalog::validateArguments(tool, arguments, &schemaError))
                << schemaError.toStdString();
            const QVariantMap args = arguments.toVariantMap();
            Problem problem;
            EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, args, &problem))
                << tool.action.toStdString() << ": " << problem.message.toStdString();
            EXPECT_EQ(TirvelAutomationService::readActionParameters(tool.action, args).toStdString(), "")
                << tool.action.toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, TirvelChatToolCatalog::definitions().size());
}

namespace {

// A described base of an index argument: the tool, the argument's path and 0 or 1.
struct DescribedBase
{
    QString tool;
    QString path;
    int base = -1;
};

void CollectBases(const QString& tool, const QJsonObject& schema, const QString& path, std::vector<DescribedBase>& out)
{
    if (schema.isEmpty())
        return;
    static const QRegularExpression zero(QStringLiteral("\\bzero-based\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression one(QStringLiteral("\\bone-based\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString description = schema.value(QStringLiteral("description")).toString();
    const bool saysZero = description.contains(zero);
    const bool saysOne = description.contains(one);
    if (saysZero || saysOne) {
        // One base per argument, else the text contradicts itself.
        EXPECT_NE(saysZero, saysOne) << tool.toStdString() << " " << path.toStdString();
        out.push_back({tool, path, saysOne ? 1 : 0});
    }
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        CollectBases(tool, it.value().toObject(), path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key(), out);
    if (schema.contains(QStringLiteral("items")))
        CollectBases(tool, schema.value(QStringLiteral("items")).toObject(), path + QStringLiteral("[]"), out);
    for (const QJsonValue& alternative : schema.value(QStringLiteral("oneOf")).toArray())
        CollectBases(tool, alternative.toObject(), path, out);
}

class ChatToolIndexBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    QJsonObject run(const QString& tool, const QJsonObject& arguments)
    {
        const TirvelChatToolDefinition* definition = TirvelChatToolCatalog::findTool(tool);
        EXPECT_NE(definition, nullptr) << tool.toStdString();
        if (!definition)
            return {};
        QString error;
        EXPECT_TRUE(TirvelChatToolCatalog::validateArguments(*definition, arguments, &error)) << error.toStdString();
        return automation_test::Call(m_service, definition->action,
                                     QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
    }

    // A fresh 10 x 10 x 10 box (12 edges, 6 faces) under a new name.
    QString freshBox()
    {
        const QString name = QStringLiteral("Box%1").arg(++m_count);
        scripting_test::AddNamedShape(name, BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape());
        return name;
    }

    static int count(const QString& name, TopAbs_ShapeEnum kind)
    {
        PythonCommandManager cad;
        const TopoDS_Shape shape = cad.getShapeByName(name);
        if (shape.IsNull())
            return -1;
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(shape, kind, map);
        return map.Extent();
    }

    TirvelAutomationService m_service;
    int m_count = 0;
};

} // namespace

// Each index argument with a described base is tried at the base, below it, at its last
// element and one past it: the action must find exactly the elements the description promises.
TEST_F(ChatToolIndexBaseTest, EveryDescribedBaseIsTheActions)
{
    std::vector<DescribedBase> described;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions())
        CollectBases(tool.name, TirvelChatToolCatalog::buildAnnotatedInputSchema(tool), QString(), described);

    // The probes: whether the action reached an element at the index, and the element count.
    struct Probe
    {
        int elements;
        std::function<bool(int index, int base)> reaches;
    };
    const auto chamfer = [this](int index, int) {
        const QString box = freshBox();
        return run(QStringLiteral("tirvel_transform_chamfer"),
                   QJsonObject{{"shapes", QJsonArray{box}}, {"distance", 1}, {"edge_indices", QJsonArray{index}}})
            .value("ok")
            .toBool();
    };
    const auto filletByIndex = [this](int index, int) {
        const QString box = freshBox();
        return run(QStringLiteral("tirvel_transform_fillet"),
                   QJsonObject{{"shapes", QJsonArray{box}},
                               {"radius", 0},
                               {"edge_radii", QJsonArray{QJsonObject{{"edgeIndex", index}, {"radius", 1}}}}})
            .value("ok")
            .toBool();
    };
    // A number entry stands for the edge at its position in the list.
    const auto filletByPosition = [this](int index, int base) {
        if (index < base)
            return false;
        const QString box = freshBox();
        QJsonArray radii;
        for (int i = base; i < index; ++i)
            radii.append(0);
        radii.append(1);
        return run(QStringLiteral("tirvel_transform_fillet"),
                   QJsonObject{{"shapes", QJsonArray{box}}, {"radius", 0}, {"edge_radii", radii}})
            .value("ok")
            .toBool();
    };
    // A box hollowed with no face taken away keeps 6 faces (its offset); with one face taken
    // away it is open: 5 outside, 5 inside and the rim.
    const auto shell = [this](int index, int) {
        const QString box = freshBox();
        const QString name = QStringLiteral("Shell%1").arg(m_count);
        const QJsonObject result =
            run(QStringLiteral("tirvel_transform_shell"),
                QJsonObject{{"name", name}, {"shapes", QJsonArray{box}}, {"thickness", -1}, {"face_indices", QJsonArray{index}}});
        return result.value("ok").toBool() &&
               count(result.value("data").toObject().value("shape_name").toString(), TopAbs_FACE) == 11;
    };
    // A 3 x 3 degree-2 B-spline face; the move reaches pole (index, base of the other).
    const auto nurbs = [this](bool alongU) {
        return [this, alongU](int index, int base) {
            TColgp_Array2OfPnt poles(1, 3, 1, 3);
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 3; ++j)
                    poles(i, j) = gp_Pnt(i, j, 0.0);
            TColStd_Array1OfReal knots(1, 2);
            knots(1) = 0.0;
            knots(2) = 1.0;
            TColStd_Array1OfInteger multiplicities(1, 2);
            multiplicities(1) = 3;
            multiplicities(2) = 3;
            const Handle(Geom_BSplineSurface) surface =
                new Geom_BSplineSurface(poles, knots, knots, multiplicities, multiplicities, 2, 2);
            const QString name = QStringLiteral("Nurbs%1").arg(++m_count);
            scripting_test::AddNamedShape(name, BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
            const QJsonObject arguments{{"face", name},
                                        {"u_index", alongU ? index : base},
                                        {"v_index", alongU ? base : index},
                                        {"dx", 0},
                                        {"dy", 0},
                                        {"dz", 1}};
            return run(QStringLiteral("tirvel_transform_move_nurbs_control_point"), arguments).value("ok").toBool();
        };
    };
    std::map<QString, Probe> probes{
        {QStringLiteral("tirvel_transform_chamfer edge_indices[]"), {12, chamfer}},
        {QStringLiteral("tirvel_transform_chamfer edge_indices"), {12, chamfer}},
        {QStringLiteral("tirvel_transform_fillet edge_radii"), {12, filletByPosition}},
        {QStringLiteral("tirvel_transform_fillet edge_radii[]"), {12, filletByPosition}},
        {QStringLiteral("tirvel_transform_fillet edge_radii[].edgeIndex"), {12, filletByIndex}},
        {QStringLiteral("tirvel_transform_shell face_indices"), {6, shell}},
        {QStringLiteral("tirvel_transform_shell face_indices[]"), {6, shell}},
        {QStringLiteral("tirvel_transform_move_nurbs_control_point u_index"), {3, nurbs(true)}},
        {QStringLiteral("tirvel_transform_move_nurbs_control_point v_index"), {3, nurbs(false)}},
    };

    // The surface extension names its four boundaries by number; every value is accepted
    // (an unknown one extends U max), so the probe looks at which side grew.
    const auto extendedSide = [this](int index) {
        const QString face = QStringLiteral("Square%1").arg(++m_count);
        scripting_test::AddNamedShape(face, BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 10.0, 0.0, 10.0).Face());
        const QString name = QStringLiteral("Extended%1").arg(m_count);
        const QJsonObject result = run(QStringLiteral("tirvel_transform_extend_surface"),
                                       QJsonObject{{"name", name}, {"face", face}, {"distance", 5}, {"edge_index", index}});
        if (!result.value("ok").toBool())
            return QStringLiteral("failed");
        PythonCommandManager cad;
        Bnd_Box box;
        BRepBndLib::Add(cad.getShapeByName(name), box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        if (x0 < -1.0)
            return QStringLiteral("U min");
        if (x1 > 11.0)
            return QStringLiteral("U max");
        if (y0 < -1.0)
            return QStringLiteral("V min");
        if (y1 > 11.0)
            return QStringLiteral("V max");
        return QStringLiteral("none");
    };

    int tried = 0;
    for (const DescribedBase& entry : described) {
        const QString key = entry.tool + QLatin1Char(' ') + entry.path;
        SCOPED_TRACE(key.toStdString() + " described as based on " + std::to_string(entry.base));
        ++tried;
        if (key == QLatin1String("tirvel_transform_extend_surface edge_index")) {
            const QStringList sides{"U min", "U max", "V min", "V max"};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(extendedSide(entry.base + i).toStdString(), sides.at(i).toStdString()) << entry.base + i;
            // Below the base is no boundary of its own.
            EXPECT_EQ(extendedSide(entry.base - 1).toStdString(), "U max");
            continue;
        }
        const auto found = probes.find(key);
        if (found == probes.end()) {
            ADD_FAILURE() << "no probe for this described index";
            continue;
        }
        const Probe& probe = found->second;
        const int last = entry.base + probe.elements - 1;
        EXPECT_FALSE(probe.reaches(entry.base - 1, entry.base)) << "below the base";
        EXPECT_TRUE(probe.reaches(entry.base, entry.base)) << "the first element";
        EXPECT_TRUE(probe.reaches(last, entry.base)) << "the last element";
        EXPECT_FALSE(probe.reaches(last + 1, entry.base)) << "past the last element";
    }
    // The arguments this catalogue describes with a base, at least.
    for (const char* key : {"tirvel_transform_extend_surface edge_index", "tirvel_transform_move_nurbs_control_point u_index",
                            "tirvel_transform_move_nurbs_control_point v_index", "tirvel_transform_shell face_indices",
                            "tirvel_transform_chamfer edge_indices", "tirvel_transform_fillet edge_radii[].edgeIndex"}) {
        const bool present = std::any_of(described.begin(), described.end(), [key](const DescribedBase& entry) {
            return entry.tool + QLatin1Char(' ') + entry.path == QLatin1String(key);
        });
        EXPECT_TRUE(present) << key;
    }
    EXPECT_GE(tried, 6);
}

} // namespace test_chat_tool_action_agreement_cpp
