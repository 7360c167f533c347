// One user step is one transaction of the document, whatever route made it, so the document's
// undo limit of 100 means 100 user steps. The feature history's own changes through the
// scripting object and the automation service are steps too, whose undo and redo take the
// suppressed flags, the order, the removal and the parameters back and forth with the shapes
// shown; after every undo and redo the feature history follows the document's labels. The
// attribute commands change the document inside a document command, so the document counts as
// changed and their undo goes through it.

#include "CommandTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "PrimitiveCreateCommands.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace test_step_transactions_cpp {

using namespace command_test;

namespace {

bool Ok(const QJsonObject& result)
{
    return result.value("ok").toBool();
}

// Which route makes and undoes the boxes.
enum class Route { Manager, Scripting, Automation };

class StepTransactions : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        m_doc = ShapeDocMgr::GetInstance()->GetDoc();
        m_cad = automation_test::ScriptingObjectOf(m_service);
    }

    bool box(int index)
    {
        const double x = 12.0 * index;
        switch (GetParam()) {
        case Route::Manager: {
            auto* command = new BoxCommand();
            const double values[6] = {x, 0.0, 0.0, 10.0, 10.0, 10.0};
            command->SetParameters(values);
            return RunUICommand(command) == 0;
        }
        case Route::Scripting:
            return m_cad->executeCommand(QStringLiteral("Box"), QVariantMap{{"name", QStringLiteral("B%1").arg(index)},
                                                                             {"x", x},
                                                                             {"length", 10.0},
                                                                             {"width", 10.0},
                                                                             {"height", 10.0}});
        case Route::Automation:
            return Ok(automation_test::Call(
                m_service, QStringLiteral("geometry.create_box_at"),
                QStringLiteral(R"({"name": "B%1", "x": %2, "y": 0, "z": 0, "length": 10, "width": 10, "height": 10})")
                    .arg(index)
                    .arg(x)));
        }
        return false;
    }

    bool undo()
    {
        switch (GetParam()) {
        case Route::Manager:
            return OvraCommandManager::GetInstance()->Undo() == eStatusCode::Success;
        case Route::Scripting:
            return m_cad->undo();
        case Route::Automation:
            return Ok(automation_test::Call(m_service, QStringLiteral("edit.undo")));
        }
        return false;
    }

    bool redo()
    {
        switch (GetParam()) {
        case Route::Manager:
            return OvraCommandManager::GetInstance()->Redo() == eStatusCode::Success;
        case Route::Scripting:
            return m_cad->redo();
        case Route::Automation:
            return Ok(automation_test::Call(m_service, QStringLiteral("edit.redo")));
        }
        return false;
    }

    TirvelAutomationService m_service;
    PythonCommandManager* m_cad = nullptr;
    Handle(TDocStd_Document) m_doc;
};

} // namespace

// 101 boxes, each one transaction of the document; then 100 undos, each of them answered, and
// the first box stays, the one step the limit of 100 let go. Redo brings them all back.
TEST_P(StepTransactions, HundredAndOneBoxesAreAHundredUndoableSteps)
{
    ASSERT_EQ(m_doc->GetUndoLimit(), 100);
    for (int i = 0; i < 101; ++i) {
        const int before = m_doc->GetAvailableUndos();
        ASSERT_TRUE(box(i)) << i;
        ASSERT_EQ(m_doc->GetAvailableUndos(), std::min(before + 1, 100)) << "box " << i;
        ASSERT_FALSE(m_doc->HasOpenCommand()) << i;
    }
    EXPECT_EQ(ShapeCount(), 101);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(undo()) << "undo " << i;
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetAllFeatures().size(), 1u);
    EXPECT_FALSE(undo());
    EXPECT_EQ(ShapeCount(), 1);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(redo()) << "redo " << i;
    EXPECT_EQ(ShapeCount(), 101);
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetAllFeatures().size(), 101u);
}

INSTANTIATE_TEST_SUITE_P(Routes, StepTransactions,
                         ::testing::Values(Route::Manager, Route::Scripting, Route::Automation),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             switch (info.param) {
                             case Route::Manager:
                                 return std::string("CommandManager");
                             case Route::Scripting:
                                 return std::string("ScriptingObject");
                             case Route::Automation:
                                 return std::string("AutomationService");
                             }
                             return std::string("Unknown");
                         });

// ---- the feature history's own changes ----------------------------------------------------------

namespace {

class FeatureSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        m_doc = ShapeDocMgr::GetInstance()->GetDoc();
        m_cad = automation_test::ScriptingObjectOf(m_service);
        // Box A, cylinder C through it, and S1 = A - C.
        ASSERT_TRUE(ok("geometry.create_box", R"({"name": "A", "length": 10, "width": 10, "height": 10})"));
        ASSERT_TRUE(ok("geometry.create_cylinder_at", R"({"name": "C", "x": 5, "y": 5, "z": -5, "radius": 2, "height": 20})"));
        ASSERT_TRUE(ok("geometry.boolean.subtract", R"({"name": "S1", "shapes": ["A", "C"]})"));
        ASSERT_EQ(ShapeCount(), 3);
        ASSERT_EQ(listed().size(), 3);
        m_subtract = idOf("Subtract");
        ASSERT_GT(m_subtract, 0);
    }

    QJsonObject call(const char* action, const QString& args = QStringLiteral("{}"))
    {
        return automation_test::Call(m_service, QString::fromLatin1(action), args);
    }
    bool ok(const char* action, const char* args = "{}") { return Ok(call(action, QString::fromLatin1(args))); }
    bool byId(const char* action, int id, const QString& more = QString())
    {
        return Ok(call(action, QStringLiteral(R"({"feature_id": %1%2})").arg(id).arg(more)));
    }

    // The listed features as the automation service reports them.
    QJsonArray listed() { return call("geometry.feature.list").value("data").toObject().value("features").toArray(); }
    int idOf(const char* type)
    {
        for (const QJsonValue& feature : listed()) {
            if (feature.toObject().value("featureType").toString() == QLatin1String(type))
                return feature.toObject().value("featureId").toInt();
        }
        return -1;
    }
    bool suppressed(int id)
    {
        for (const QJsonValue& feature : listed()) {
            if (feature.toObject().value("featureId").toInt() == id)
                return feature.toObject().value("isSuppressed").toBool();
        }
        ADD_FAILURE() << "no feature " << id;
        return false;
    }
    // Which of A, C and S1 are shown, as "A C S1" with the hidden ones left out. A suppressed
    // Subtract hides its result and leaves its inputs hidden.
    std::string shown()
    {
        std::string result;
        for (const char* name : {"A", "C", "S1"}) {
            const TopoDS_Shape shape = m_cad->getShapeByName(QString::fromLatin1(name));
            if (!shape.IsNull() && ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape))
                result += (result.empty() ? "" : " ") + std::string(name);
        }
        return result;
    }

    TirvelAutomationService m_service;
    PythonCommandManager* m_cad = nullptr;
    Handle(TDocStd_Document) m_doc;
    int m_subtract = -1;
};

} // namespace

// The session of the report: the Subtract suppressed by id, then undone: the undo takes the
// suppression back (not the subtraction), and the redo brings it again, each time with the
// list and the shapes shown agreeing.
TEST_F(FeatureSteps, SuppressAndUnsuppressByIdAreUndoneAndRedone)
{
    EXPECT_EQ(shown(), "S1");
    const int undos = m_doc->GetAvailableUndos();
    ASSERT_TRUE(byId("geometry.feature.suppress_by_id", m_subtract));
    EXPECT_TRUE(suppressed(m_subtract));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos + 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ok("edit.undo"));
        EXPECT_EQ(ShapeCount(), 3);
        EXPECT_FALSE(suppressed(m_subtract));
        EXPECT_EQ(shown(), "S1");
        ASSERT_TRUE(ok("edit.redo"));
        EXPECT_TRUE(suppressed(m_subtract));
        EXPECT_EQ(shown(), "");
    }

    ASSERT_TRUE(byId("geometry.feature.unsuppress_by_id", m_subtract));
    EXPECT_FALSE(suppressed(m_subtract));
    EXPECT_EQ(shown(), "S1");
    ASSERT_TRUE(ok("edit.undo"));
    EXPECT_TRUE(suppressed(m_subtract));
    EXPECT_EQ(shown(), "");
    ASSERT_TRUE(ok("edit.redo"));
    EXPECT_FALSE(suppressed(m_subtract));
    EXPECT_EQ(shown(), "S1");

    // Down to the start: the suppression, the unsuppression, then the three creations.
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(ok("edit.undo")) << step;
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(ok("edit.undo"));
}

// A reorder, a removal and new parameters by the automation service, each undone and redone.
TEST_F(FeatureSteps, ReorderRemoveAndParametersAreUndoneAndRedone)
{
    const int cylinder = listed()[1].toObject().value("featureId").toInt();
    ASSERT_GT(cylinder, 0);
    ASSERT_TRUE(byId("geometry.feature.reorder_by_id", cylinder, QStringLiteral(R"(, "new_position": 0)")));
    EXPECT_EQ(listed()[0].toObject().value("featureId").toInt(), cylinder);
    ASSERT_TRUE(ok("edit.undo"));
    EXPECT_EQ(listed()[1].toObject().value("featureId").toInt(), cylinder);
    ASSERT_TRUE(ok("edit.redo"));
    EXPECT_EQ(listed()[0].toObject().value("featureId").toInt(), cylinder);
    ASSERT_TRUE(ok("edit.undo"));

    ASSERT_TRUE(byId("geometry.feature.remove_by_id", m_subtract));
    EXPECT_EQ(listed().size(), 2);
    EXPECT_EQ(idOf("Subtract"), -1);
    EXPECT_EQ(ShapeCount(), 3);
    ASSERT_TRUE(ok("edit.undo"));
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(idOf("Subtract"), m_subtract);
    EXPECT_EQ(shown(), "S1");
    ASSERT_TRUE(ok("edit.redo"));
    EXPECT_EQ(idOf("Subtract"), -1);
    ASSERT_TRUE(ok("edit.undo"));

    const QVariantMap before = m_cad->getFeatureParameters(QStringLiteral("S1"));
    ASSERT_TRUE(ok("geometry.feature.set_parameters", R"({"shape": "S1", "parameters": {"note": 7}})"));
    EXPECT_EQ(m_cad->getFeatureParameters(QStringLiteral("S1")).value("note").toInt(), 7);
    ASSERT_TRUE(ok("edit.undo"));
    EXPECT_EQ(m_cad->getFeatureParameters(QStringLiteral("S1")), before);
    ASSERT_TRUE(ok("edit.redo"));
    EXPECT_EQ(m_cad->getFeatureParameters(QStringLiteral("S1")).value("note").toInt(), 7);

    // Everything undone leaves no feature behind.
    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE(ok("edit.undo")) << step;
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(m_cad->getAllFeatures().isEmpty());
}

// ---- attribute commands ---------------------------------------------------------------------------

// Each of the five attribute commands of the scripting object, after the document was stored:
// the document counts as changed, the change is one transaction, and its undo gives the old
// value back (and the redo the new one).
TEST(AttributeSteps, EachAttributeCommandChangesTheDocumentAndUndoes)
{
    struct Case
    {
        const char* command;
        QVariantMap args;
        std::function<std::string(const TopoDS_Shape&)> read;
    };
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const Case cases[] = {
        {"Color", {{"r", 0.25}, {"g", 0.5}, {"b", 0.75}},
         [labels](const TopoDS_Shape& shape) {
             double r = 0, g = 0, b = 0;
             labels->GetShapeColor(shape, r, g, b);
             return QStringLiteral("%1 %2 %3").arg(r, 0, 'f', 2).arg(g, 0, 'f', 2).arg(b, 0, 'f', 2).toStdString();
         }},
        {"Visibility", {{"visible", false}},
         [labels](const TopoDS_Shape& shape) { return std::string(labels->GetShapeVisibilty(shape) ? "shown" : "hidden"); }},
        {"Transparency", {{"value", 0.4}},
         [labels](const TopoDS_Shape& shape) {
             return QString::number(labels->GetShapeTransparent(shape), 'f', 3).toStdString();
         }},
        {"Material", {{"material", QStringLiteral("Brass")}},
         [labels](const TopoDS_Shape& shape) { return labels->GetShapeMaterial(shape); }},
        {"EnableShape", {{"enabled", false}},
         [labels](const TopoDS_Shape& shape) { return std::string(labels->GetIsShapeEnabled(shape) ? "on" : "off"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        scripting_test::StartScripting();
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        PythonCommandManager cad;
        ASSERT_TRUE(cad.executeCommand(QStringLiteral("Box"), QVariantMap{{"name", QStringLiteral("P")},
                                                                           {"length", 5.0},
                                                                           {"width", 5.0},
                                                                           {"height", 5.0}}));
        const TopoDS_Shape shape = cad.getShapeByName(QStringLiteral("P"));
        ASSERT_FALSE(shape.IsNull());
        // Reading a missing value may store its default inside a command; read first, then
        // store the document.
        const std::string old = c.read(shape);
        doc->SetSaved();
        ASSERT_FALSE(doc->IsChanged());
        const int undos = doc->GetAvailableUndos();

        QVariantMap args = c.args;
        args.insert(QStringLiteral("shapes"), QStringList{QStringLiteral("P")});
        ASSERT_TRUE(cad.executeCommand(QString::fromLatin1(c.command), args));
        const std::string changed = c.read(shape);
        EXPECT_NE(changed, old);
        EXPECT_TRUE(doc->IsChanged());
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);

        ASSERT_TRUE(cad.undo());
        EXPECT_EQ(c.read(shape), old);
        ASSERT_TRUE(cad.redo());
        EXPECT_EQ(c.read(shape), changed);
        ASSERT_TRUE(cad.undo());
        ASSERT_TRUE(cad.undo());
        EXPECT_EQ(ShapeCount(), 0);
    }
}

// A write that changes nothing is no step: the command answers, nothing is kept, and the undo
// after it takes the step before.
TEST(AttributeSteps, AWriteThatChangesNothingIsNoStep)
{
    scripting_test::StartScripting();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    PythonCommandManager cad;
    ASSERT_TRUE(cad.executeCommand(QStringLiteral("Box"), QVariantMap{{"name", QStringLiteral("P")}}));
    const QVariantMap material{{"shapes", QStringList{QStringLiteral("P")}}, {"material", QStringLiteral("Brass")}};
    ASSERT_TRUE(cad.executeCommand(QStringLiteral("Material"), material));
    const int undos = doc->GetAvailableUndos();
    EXPECT_TRUE(cad.executeCommand(QStringLiteral("Material"), material));
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_EQ(cad.record().m_history.size(), 2u);
    EXPECT_FALSE(cad.executeCommand(QStringLiteral("Material"),
                                    QVariantMap{{"shapes", QStringList{QStringLiteral("nothing")}}, {"material", "Brass"}}));
    EXPECT_EQ(cad.record().m_history.size(), 2u);
    ASSERT_TRUE(cad.undo());
    EXPECT_NE(ShapeLabelMgr::GetInstance()->GetShapeMaterial(cad.getShapeByName(QStringLiteral("P"))), "Brass");
    ASSERT_TRUE(cad.undo());
    EXPECT_EQ(ShapeCount(), 0);
}

} // namespace test_step_transactions_cpp
