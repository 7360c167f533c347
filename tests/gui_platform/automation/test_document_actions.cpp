// Document, edit and view actions: projects through the service's own file object, undo and
// redo over the service's own history (an imported STEP box), and the view presets without a
// viewer.
#include "AutomationTestSupport.h"

#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "scripting/ScriptingTestSupport.h"
#include "TirvelAutomationService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace test_document_actions_cpp {

using namespace automation_test;

namespace {

class DocumentActionsTest : public ::testing::Test
{
protected:
    // Scripting is started before each test, so the scripting object that importBox uses and the
    // scripting_test shape helpers both have something to run against.
    void SetUp() override { scripting_test::StartScripting(); }

    // Resolves a name inside this case's folder from ovra_test::CaseFolder. For example,
    // inCase("project.xml") gives "<case folder>/project.xml", so saved and opened projects stay
    // with the test case.
    static QString inCase(const QString& name)
    {
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
    }

    // Imports the STEP box through the service's own scripting object, onto its history.
    static void importBox(TirvelAutomationService& service)
    {
        // The import of this file is the single history entry that the undo and redo checks walk
        // back and forth.
        const QString path = WriteStepBox();
        // ASSERT_TRUE in a void helper returns only from the helper, not from the test, so a
        // caller goes on even after a failed import.
        ASSERT_TRUE(ScriptingObjectOf(service)->executeCommand("ImportGeometry", {{"filePath", path}}));
    }

    // A reply without a "code" key reads as an empty string, which matches none of the expected
    // codes.
    static QString code(const QJsonObject& result) { return result.value("code").toString(); }
    // Reads data.current_project_path. An empty string means the service has no project path yet.
    static QString pathOf(const QJsonObject& result)
    {
        return result.value("data").toObject().value("current_project_path").toString();
    }
};

} // namespace

TEST_F(DocumentActionsTest, RequiredArgumentsAndFormats)
{
    TirvelAutomationService service;
    // Each case gives an action, its JSON argument text and the expected message. Every case
    // expects INVALID_ARGUMENT.
    struct Case
    {
        QString action;
        QString args;
        QString message;
    };
    // An argument holding only spaces counts as missing and gets the same message as an absent
    // key.
    const std::vector<Case> cases = {
        {"document.new", "{}", "Missing required argument: name"},
        {"document.new", R"({"name": "   "})", "Missing required argument: name"},
        {"document.open", "{}", "Missing required argument: file_path"},
        {"document.open", R"({"file_path": " "})", "Missing required argument: file_path"},
        {"document.save_as", "{}", "Missing required argument: file_path"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(code(result), "INVALID_ARGUMENT") << c.action.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message);
    }
    // A fresh service has no project path until save_as or open sets one.
    EXPECT_EQ(pathOf(Call(service, "document.get_current_path")), "");

    const QJsonObject formats = Call(service, "document.get_supported_formats");
    EXPECT_EQ(formats.value("message").toString(), "Supported format labels retrieved.");
    const QJsonObject data = formats.value("data").toObject();
    EXPECT_EQ(data.value("formats").toArray(), (QJsonArray{"Native Project (*.xml)"}));
    // The project list and the general format list are the same value, and so are the import and
    // export lists.
    EXPECT_EQ(data.value("formats"), data.value("project_formats"));
    EXPECT_EQ(data.value("import_formats").toArray(), (QJsonArray{"STEP (*.step *.stp)", "STL (*.stl)"}));
    EXPECT_EQ(data.value("import_formats"), data.value("export_formats"));

    // document.save takes no arguments here, so its failure comes from running the save without a
    // current path, not from the argument check.
    const QJsonObject save = Call(service, "document.save");
    EXPECT_EQ(code(save), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(save.value("message").toString(), "Failed to save document.");
    // The file "none.xml" is never written, so open fails when it runs, not at the argument check.
    const QJsonObject open = Call(service, "document.open", QString(R"({"file_path": "%1"})").arg(inCase("none.xml")));
    EXPECT_EQ(code(open), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(open.value("message").toString(), "Failed to open document.");
}

TEST_F(DocumentActionsTest, UndoRedoWalkThisServiceHistoryOnly)
{
    TirvelAutomationService service;
    TirvelAutomationService other;
    importBox(service);
    const int shapes = scripting_test::ShapeNames().size();
    ASSERT_GE(shapes, 1);

    // The other service ran nothing: it has nothing to undo.
    EXPECT_EQ(code(Call(other, "edit.undo")), "SCRIPT_EXECUTION_FAILED");
    // The failed undo on the other service leaves the shape count unchanged.
    EXPECT_EQ(scripting_test::ShapeNames().size(), shapes);

    const QJsonObject undo = Call(service, "edit.undo");
    EXPECT_EQ(code(undo), "OK");
    EXPECT_EQ(undo.value("message").toString(), "Edit action completed.");
    EXPECT_TRUE(undo.value("data").toObject().isEmpty());
    // The undo removes at least one shape. A second undo then fails because the import was the
    // only history step.
    EXPECT_LT(scripting_test::ShapeNames().size(), shapes);
    EXPECT_EQ(code(Call(service, "edit.undo")), "SCRIPT_EXECUTION_FAILED");
    // Redo brings back the exact count. A second redo fails because nothing is left to redo.
    EXPECT_EQ(code(Call(service, "edit.redo")), "OK");
    EXPECT_EQ(scripting_test::ShapeNames().size(), shapes);
    EXPECT_EQ(code(Call(service, "edit.redo")), "SCRIPT_EXECUTION_FAILED");
}

TEST_F(DocumentActionsTest, NewAndOpenEmptyEveryHistory)
{
    TirvelAutomationService service;
    TirvelAutomationService other;
    importBox(service);
    importBox(other);

    // The name is padded with spaces, and the reply reports it trimmed to "Fresh".
    const QJsonObject created = Call(service, "document.new", R"({"name": "  Fresh  "})");
    ASSERT_EQ(code(created), "OK") << created.value("message").toString().toStdString();
    EXPECT_EQ(created.value("message").toString(), "Document created.");
    EXPECT_EQ(created.value("data").toObject().value("project_name").toString(), "Fresh");
    // After document.new, undo fails in both services, including the one that never called new.
    EXPECT_EQ(code(Call(service, "edit.undo")), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(code(Call(other, "edit.undo")), "SCRIPT_EXECUTION_FAILED");

    // Save as, then open: the path is the service's own, and opening empties histories again.
    const QString path = inCase("project.xml");
    const QJsonObject saved = Call(service, "document.save_as", QString(R"({"file_path": "%1"})").arg(path));
    ASSERT_EQ(code(saved), "OK") << saved.value("message").toString().toStdString();
    EXPECT_EQ(saved.value("message").toString(), "Document saved as requested path.");
    // The paths are compared in canonical form because canonicalFilePath is empty for a file that
    // does not exist. So the check also shows that save_as wrote the file.
    EXPECT_EQ(QFileInfo(pathOf(saved)).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    // Once save_as has set a path, a plain save succeeds, unlike the pathless save in the first
    // test.
    EXPECT_EQ(code(Call(service, "document.save")), "OK");
    // The project path belongs to each service, so the other one still reports none.
    EXPECT_EQ(pathOf(Call(other, "document.get_current_path")), "");
    EXPECT_EQ(pathOf(Call(service, "document.get_current_path")), pathOf(saved));
    EXPECT_EQ(Call(service, "context.get").value("data").toObject().value("current_project_path").toString(),
              pathOf(saved));

    // This gives the other service a fresh undoable step, so the failed undo after open shows that
    // opening also empties its history.
    importBox(other);
    const QJsonObject opened = Call(service, "document.open", QString(R"({"file_path": "%1"})").arg(path));
    ASSERT_EQ(code(opened), "OK");
    EXPECT_EQ(opened.value("message").toString(), "Document opened.");
    EXPECT_EQ(code(Call(other, "edit.undo")), "SCRIPT_EXECUTION_FAILED");
}

TEST_F(DocumentActionsTest, ViewActionsWithoutViewer)
{
    TirvelAutomationService service;
    // Without a viewer, every preset and reset_camera gives the same failure message.
    for (const char* action : {"view.iso", "view.xy", "view.xz", "view.yx", "view.zx", "view.zy", "view.reset_camera"}) {
        const QJsonObject result = Call(service, action);
        EXPECT_EQ(code(result), "SCRIPT_EXECUTION_FAILED") << action;
        EXPECT_EQ(result.value("message").toString(), "Failed to apply view preset.");
    }
    // With nothing selected, the selection check comes before the viewer check, so the code is
    // INVALID_ARGUMENT.
    const QJsonObject nothingSelected = Call(service, "view.zoom_to_selection");
    EXPECT_EQ(code(nothingSelected), "INVALID_ARGUMENT");
    EXPECT_EQ(nothingSelected.value("message").toString(), "Zoom to selection requires one or more selected shapes.");

    // Selecting a box passes the selection check, which leaves the missing viewer as the reason
    // for failure.
    scripting_test::Select({scripting_test::AddNamedBox("A")});
    const QJsonObject noViewer = Call(service, "view.zoom_to_selection");
    EXPECT_EQ(code(noViewer), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(noViewer.value("message").toString(), "No geometry viewer is available.");
}

} // namespace test_document_actions_cpp
