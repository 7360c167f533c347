// The named-command frame of the scripting object: where names go, the details it leaves, how
// it names results, its own undo history and the catalogue it answers with.

#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"

#include "CommandTestSupport.h"
#include "ScriptingTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>

#include <gtest/gtest.h>

#include <random>

namespace test_scripting_frame_cpp {

using namespace scripting_test;

namespace {

// Each test starts scripting afresh and uses its own manager object.
class ScriptingFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }

    PythonCommandManager cad;
};

// Reads the name that the label manager records for the shape.
QString nameOf(const TopoDS_Shape& shape)
{
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
}

} // namespace

TEST_F(ScriptingFrameTest, RoutingAndDetails)
{
    AddNamedBox("A");
    struct Case
    {
        QString name;
        QVariantMap args;
        bool result;
        QString detail;
        QString line;
    };
    // View names match regardless of case and padding, while factory names and the Edit suffix are
    // exact ("box", " Box", "boxedit" are unknown); any other name ending in Edit reaches the edit
    // path and fails for want of a selected shape; dialog commands are refused; only some failures
    // leave a detail.
    const std::vector<Case> cases = {
        {"VIEW", {}, false, "", "[PyCmd] view command missing preset/view"},
        {" view ", {{"preset", "iso"}}, false, "", "[PyCmd] setView: viewer not available"},
        {"Iso", {}, false, "", "[PyCmd] unsupported view preset: \"ISO\""},
        {"box", {}, false, "", "Unknown command: \"box\""},
        {" Box", {}, false, "", "Unknown command: \" Box\""},
        {"boxedit", {}, false, "", "Unknown command: \"boxedit\""},
        {"FooEdit", {}, false, "", "No shape selected for editing"},
        {"BoxEdit", {{"shapeName", "Nope"}}, false, "", "No shape selected for editing"},
        {"Box", {{"length", 5.0}}, true, "Box: after-execute status=0", "\"Box\" executed successfully"},
        {"Box", {{"length", 0.0}}, false, "Box: can-execute-failed status=", "[PyCmd] CanExecute failed for \"Box\""},
        {"Rotate",
         {{"shapes", "A"}, {"axisX", 0.0}, {"axisY", 0.0}, {"axisZ", 0.0}},
         false,
         "Rotate: occ-exception gp_Dir() - input vector has zero norm",
         "Error executing \"Rotate\" (OCC):"},
        {"Slice", {{"shapes", "A"}, {"dirZ", 0.0}}, false, "", "Slice: invalid normal"},
        {"OpenProject", {}, false, "", "OpenProject: needs a dialog, no window is shown"},
        {"NewProjectCommand", {}, false, "", "NewProjectCommand: needs a dialog, no window is shown"},
        {"ImportGeometry", {{"filePath", "  "}}, false, "", "ImportGeometry: needs a dialog, no window is shown"},
        {"CollisionConfiguration", {{"preset", "nope"}}, false, "", "CollisionConfiguration: \"Unknown collision preset: nope\""},
        {"collisionconfiguration", {{"preset", "fast"}}, true, "", ""},
    };
    for (const Case& c : cases) {
        // A capture per case, so Contains sees only this command's lines.
        DebugCapture capture;
        EXPECT_EQ(cad.executeCommand(c.name, c.args), c.result) << c.name.toStdString();
        const QString detail = cad.getLastErrorDetail();
        // Details are compared by prefix because the trailing status or exception text is not
        // fixed.
        EXPECT_TRUE(c.detail.isEmpty() ? detail.isEmpty() : detail.startsWith(c.detail))
            << c.name.toStdString() << ": " << detail.toStdString();
        if (!c.line.isEmpty())
            EXPECT_TRUE(capture.Contains(c.line)) << c.name.toStdString() << ": " << capture.Lines().join(" / ").toStdString();
    }
}

TEST_F(ScriptingFrameTest, NamingOnlyRenamesNewShapes)
{
    ASSERT_TRUE(cad.executeCommand("Box", {{"name", "First"}}));
    EXPECT_EQ(cad.record().m_lastCreatedShapeName, "First");
    EXPECT_EQ(ShapeNames(), QStringList{"First"});

    // An unnamed new shape takes the process-wide PyShape number, across objects.
    PythonCommandManager other;
    // An empty name lets the manager choose one, which becomes the newest shape's name.
    const QString made = other.createBox("", 1.0, 2.0, 3.0);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_EQ(ShapeNames().last(), made);

    // In-place changes report the present name and rename nothing.
    const TopoDS_Shape first = cad.getShapeByName("First");
    // Selecting First makes Move act on it, since no shapes argument is given.
    Select({first});
    // The name argument is ignored for an in-place move, and the last created name stays that of
    // the moved shape.
    ASSERT_TRUE(cad.executeCommand("Move", {{"dx", 5.0}, {"name", "Moved"}}));
    EXPECT_EQ(cad.record().m_lastCreatedShapeName, "First");
    ASSERT_TRUE(cad.executeCommand("Material", {{"name", "Steel"}}));
    EXPECT_EQ(cad.record().m_lastCreatedShapeName, "First");
    EXPECT_TRUE(ShapeNames().contains("First"));
    EXPECT_FALSE(ShapeNames().contains("Steel"));

    // A group leaves the last created name empty.
    ASSERT_TRUE(cad.executeCommand("MakeGroup", {{"shapes", "First"}, {"name", "G"}}));
    EXPECT_TRUE(cad.record().m_lastCreatedShapeName.isEmpty());
}

TEST_F(ScriptingFrameTest, HistoryUndoRedo)
{
    EXPECT_FALSE(cad.undo());
    EXPECT_FALSE(cad.redo());
    ASSERT_FALSE(cad.createBox("A", 1, 1, 1).isEmpty());
    ASSERT_FALSE(cad.createBox("B", 2, 2, 2).isEmpty());
    // Undoing B and then creating C discards the redo of B, so the history holds A and C and redo
    // fails.
    ASSERT_TRUE(cad.undo());
    EXPECT_EQ(command_test::ShapeCount(), 1);
    ASSERT_FALSE(cad.createBox("C", 3, 3, 3).isEmpty());
    EXPECT_EQ(cad.record().m_history.size(), 2u);
    EXPECT_FALSE(cad.redo());
    ASSERT_TRUE(cad.undo());
    EXPECT_EQ(ShapeNames(), QStringList{"A"});
    ASSERT_TRUE(cad.undo());
    EXPECT_EQ(command_test::ShapeCount(), 0);
    EXPECT_FALSE(cad.undo());
    ASSERT_TRUE(cad.redo());
    EXPECT_EQ(ShapeNames(), QStringList{"A"});

    // After a reset, A can no longer be undone, and a refused undo leaves no error detail.
    cad.resetCommandHistory();
    EXPECT_FALSE(cad.undo());
    EXPECT_TRUE(cad.getLastErrorDetail().isEmpty());

    // A rotation is a step of the history like the split's named command, so that undo
    // reaches both and the box before them; a refused rotation is none.
    ASSERT_FALSE(cad.createBox("D", 4, 4, 4).isEmpty());
    EXPECT_EQ(cad.record().m_history.size(), 1u);
    // A successful rotation returns a non-empty name and adds one history step; the zero-angle
    // rotation below returns empty and adds none.
    EXPECT_FALSE(cad.rotateShapes("", {"D"}, 90.0, 0, 0, 1).isEmpty());
    EXPECT_EQ(cad.record().m_history.size(), 2u);
    EXPECT_FALSE(cad.splitShapes("", {"D"}, 2, 2, 2, 0, 0, 1).isEmpty());
    EXPECT_EQ(cad.record().m_history.size(), 3u);
    EXPECT_TRUE(cad.rotateShapes("", {"D"}, 0.0, 0, 0, 1).isEmpty());
    EXPECT_EQ(cad.record().m_history.size(), 3u);
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(cad.undo()) << step;
    // Only A, made before the history was reset, is left.
    EXPECT_EQ(ShapeNames(), QStringList{"A"});
    EXPECT_FALSE(cad.undo());
}

TEST_F(ScriptingFrameTest, UndoLimitAndReplacedDocument)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // With a limit of 100, 101 boxes leave the first one beyond reach of undo.
    ASSERT_EQ(doc->GetUndoLimit(), 100);
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(cad.executeCommand("Box", {{"length", 1.0 + i}}));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(cad.undo()) << i;
    EXPECT_FALSE(cad.undo());
    EXPECT_EQ(command_test::ShapeCount(), 1);

    // After a redo, replacing the document clears the manager's history, so undo and redo both
    // fail on the new document.
    ASSERT_TRUE(cad.redo());
    Handle(TDocStd_Document) fresh;
    XCAFApp_Application::GetApplication()->NewDocument("XmlXCAF", fresh);
    fresh->SetUndoLimit(100);
    ShapeDocMgr::GetInstance()->SetDoc(fresh);
    EXPECT_FALSE(cad.undo());
    EXPECT_TRUE(cad.record().m_history.empty());
    EXPECT_FALSE(cad.redo());
}

// Seeded random work, undone to the empty document and redone to the end.
TEST_F(ScriptingFrameTest, RandomCommandsUndoAndRedoWhole)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // The limit is raised so that every one of up to 1000 steps stays undoable.
    doc->SetUndoLimit(5000);
    std::mt19937 random(1234);
    auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    QStringList names;
    int executed = 0;
    for (int i = 0; i < 1000; ++i) {
        // Until two shapes exist, only creation is chosen, so the kinds that pick shapes always
        // have names to choose from.
        const int kind = names.size() < 2 ? 0 : int(random() % 6);
        bool ok = false;
        switch (kind) {
        case 0:
        case 1: {
            const QString name = QStringLiteral("S%1").arg(i);
            const int primitive = int(random() % 3);
            if (primitive == 0)
                ok = cad.executeCommand("Box", {{"name", name}, {"x", uniform(-50, 50)}, {"length", uniform(1, 10)}});
            else if (primitive == 1)
                ok = cad.executeCommand("Cylinder", {{"name", name}, {"y", uniform(-50, 50)}, {"radius", uniform(1, 5)}});
            else
                ok = cad.executeCommand("Sphere", {{"name", name}, {"z", uniform(-50, 50)}, {"radius", uniform(1, 5)}});
            if (ok)
                names.append(name);
            break;
        }
        case 2:
            ok = cad.executeCommand("Move", {{"shapes", names.at(int(random() % names.size()))}, {"dx", uniform(-5, 5)}});
            break;
        case 3:
            ok = cad.executeCommand("Color", {{"shapes", names.at(int(random() % names.size()))}, {"r", uniform(0, 1)}});
            break;
        case 4: {
            const QString a = names.at(int(random() % names.size()));
            const QString b = names.at(int(random() % names.size()));
            // Unite runs only for two distinct shapes, and even then only about one time in four.
            if (a != b && random() % 4 == 0)
                ok = cad.executeCommand("Unite", {{"name", QStringLiteral("U%1").arg(i)}, {"shape1", a}, {"shape2", b}});
            break;
        }
        default:
            ok = cad.executeCommand("BoxEdit", {{"shapeName", names.at(int(random() % names.size()))},
                                                {"length", uniform(1, 9)},
                                                {"width", uniform(1, 9)},
                                                {"height", uniform(1, 9)}});
            break;
        }
        // Every success must be exactly one undo step, which the undone == executed check below
        // confirms.
        executed += ok ? 1 : 0;
    }
    // Requiring more than 500 successes keeps the round trip meaningful.
    ASSERT_GT(executed, 500);
    const QStringList finalNames = ShapeNames();
    const int finalCount = command_test::ShapeCount();

    int undone = 0;
    while (cad.undo())
        ++undone;
    EXPECT_EQ(undone, executed);
    EXPECT_EQ(command_test::ShapeCount(), 0);
    int redone = 0;
    while (cad.redo())
        ++redone;
    EXPECT_EQ(redone, executed);
    EXPECT_EQ(command_test::ShapeCount(), finalCount);
    // Redo restores the names in their original order as well as the count.
    EXPECT_EQ(ShapeNames(), finalNames);
}

TEST_F(ScriptingFrameTest, CatalogueAndRename)
{
    const QStringList names = cad.getAvailableCommands();
    // The registered names in their order, the edit names, then the dispatcher's own.
    EXPECT_EQ(names.first(), cad.record().m_factories.begin()->first);
    EXPECT_EQ(names.mid(names.indexOf("BoxEdit"), 5),
              (QStringList{"BoxEdit", "ConeEdit", "CylinderEdit", "SphereEdit", "TorusEdit"}));
    EXPECT_EQ(names.mid(names.indexOf("Distance"), 3), (QStringList{"Distance", "Angle", "MassProperties"}));
    EXPECT_EQ(names.last(), "ZoomExtents");
    // The list is the factories, the 5 edit names and 21 names of the dispatcher's own.
    EXPECT_EQ(names.size(), int(cad.record().m_factories.size()) + 5 + 21);
    EXPECT_TRUE(names.contains("BoxEdit"));
    EXPECT_EQ(cad.getCommandHelp("Box"), "Create a box shape. Parameters: x, y, z, length, width, height");
    EXPECT_EQ(cad.getCommandHelp("box"), "No help available for command: box");

    AddNamedBox("A");
    AddNamedBox("B", 5.0, 20.0);
    // An empty or unknown source name is refused; renaming B to the existing name A succeeds.
    EXPECT_FALSE(cad.renameShape("", "X"));
    EXPECT_FALSE(cad.renameShape("Nope", "X"));
    EXPECT_TRUE(cad.renameShape("B", "A"));
    EXPECT_EQ(nameOf(cad.getShapeByName("A")), "A");
    EXPECT_TRUE(cad.getShapeByName("").IsNull());
    // Lookup by name is exact: an empty or padded name finds no shape.
    EXPECT_TRUE(cad.getShapeByName(" A").IsNull());
}

} // namespace test_scripting_frame_cpp
