// The console's scripting objects: the module list and its help, the four names published in
// the main module, a second initialisation replacing the objects, and the file object's
// shorter Python forms.

#include "PythonModuleManager.h"

#include "CommandTestSupport.h"
#include "DebugLines.h"
#include "GeometryExport.h"
#include "OvraPythonBridge.h"
#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "PythonSimulationManager.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

namespace test_module_manager_cpp {

using ovra_test::DebugLines;

namespace {

// Runs the code in the main module; its error text when it raised.
std::string RunPython(const QString& code)
{
    const OvraPythonBridge::EvalResult result = OvraPythonBridge::EvalFile(code);
    return result.ok ? std::string() : result.error.toStdString();
}

QString CasePath(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

} // namespace

// Before initializeModules the list is empty; afterwards it holds the three names in the order
// CAD, File, Simulation. Help lookup matches exact names only: "Sim" and the lowercase "cad" fall
// through to the unknown text, and an empty name yields "Unknown module: " with nothing after the
// colon.
TEST(ModuleManager, ModulesAndTheirHelp)
{
    command_test::StartWithDocument();
    PythonModuleManager modules;
    EXPECT_TRUE(modules.getAvailableModules().isEmpty());
    modules.initializeModules();
    EXPECT_EQ(modules.getAvailableModules(), (QStringList{"CAD", "File", "Simulation"}));
    const std::pair<const char*, const char*> cases[] = {
        {"File", "File module - provides File-related commands"},
        {"CAD", "CAD module - provides CAD-related commands"},
        {"Simulation", "Simulation module - provides Simulation-related commands"},
        {"Sim", "Unknown module: Sim"},
        {"cad", "Unknown module: cad"},
        {"", "Unknown module: "},
    };
    // The case name is streamed after each check so a failure shows which lookup went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(modules.getModuleHelp(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
    // Each manager has the module manager as its QObject parent, so the managers are deleted with
    // it.
    EXPECT_EQ(modules.commandManager()->parent(), &modules);
    EXPECT_EQ(modules.fileManager()->parent(), &modules);
    EXPECT_EQ(modules.simulationManager()->parent(), &modules);
}

// No interpreter is started here, so there is no main module to publish into; initialisation logs
// that failure, still logs its success line and still creates the managers.
TEST(ModuleManager, WithoutAnInterpreterNothingIsPublished)
{
    command_test::StartWithDocument();
    DebugLines lines;
    PythonModuleManager modules;
    modules.initializeModules();
    // Both lines are expected: the failure to reach the main module does not stop the success
    // message.
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Failed to get Python main module")));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Python modules initialized successfully")));
    // The managers exist even though nothing could be published to Python.
    EXPECT_NE(modules.commandManager(), nullptr);
}

// The names ModuleManager, Sim, File and CAD are published in the main module. Sim reports "Idle"
// before any run, and File lists only the native project format.
TEST(ModuleManager, TheFourObjectsAreReachableFromPython)
{
    command_test::StartWithDocument();
    ASSERT_TRUE(OvraPythonBridge::Initialize());
    PythonModuleManager modules;
    modules.initializeModules();
    // RunPython returns an empty string on success, so the assert stops the test before it reads
    // variables that were never set.
    ASSERT_EQ(RunPython(QStringLiteral("names = ModuleManager.getAvailableModules()\n"
                                 "help_text = ModuleManager.getModuleHelp('File')\n"
                                 "status = Sim.getStatus()\n"
                                 "formats = File.getSupportedDocumentFormats()\n"
                                 "no_delete = hasattr(File, 'deleteLater')\n"
                                 "has_cad = CAD is not None\n")),
              "");
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("names")).toStringList(),
              (QStringList{"CAD", "File", "Simulation"}));
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("help_text")).toString(),
              QStringLiteral("File module - provides File-related commands"));
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("status")).toString(), QStringLiteral("Idle"));
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("formats")).toStringList(),
              QStringList{QStringLiteral("Native Project (*.xml)")});
    // hasattr is false, so QObject's own deleteLater is not reachable from the console.
    EXPECT_FALSE(OvraPythonBridge::ReadVariable(QStringLiteral("no_delete")).toBool());
    EXPECT_TRUE(OvraPythonBridge::ReadVariable(QStringLiteral("has_cad")).toBool());
}

// Calling initializeModules again deletes the first managers, keeps the module list as it was, and
// binds the Python names to the new objects.
TEST(ModuleManager, ASecondInitialisationReplacesTheObjects)
{
    command_test::StartWithDocument();
    ASSERT_TRUE(OvraPythonBridge::Initialize());
    PythonModuleManager modules;
    modules.initializeModules();
    // old_sim keeps a Python handle on the first simulation manager so it can be called after that
    // object is deleted.
    ASSERT_EQ(RunPython(QStringLiteral("old_sim = Sim\n")), "");
    // QPointer becomes null once its QObject is destroyed, which is how the deletion of each old
    // manager is seen.
    QPointer<PythonCommandManager> oldCommands = modules.commandManager();
    QPointer<PythonFileManager> oldFile = modules.fileManager();
    QPointer<PythonSimulationManager> oldSim = modules.simulationManager();

    modules.initializeModules();
    EXPECT_TRUE(oldCommands.isNull());
    EXPECT_TRUE(oldFile.isNull());
    EXPECT_TRUE(oldSim.isNull());
    // The list is unchanged by the second call: there are still three names and no duplicates.
    EXPECT_EQ(modules.getAvailableModules(), (QStringList{"CAD", "File", "Simulation"}));

    // "Sim" now reaches the new object; the old proxy reports its object gone.
    ASSERT_EQ(RunPython(QStringLiteral("started = Sim.run()\n")), "");
    // run returns true and the new manager's status starts with "Running", which shows that
    // Python's Sim now reaches the new object.
    EXPECT_TRUE(OvraPythonBridge::ReadVariable(QStringLiteral("started")).toBool());
    EXPECT_TRUE(modules.simulationManager()->getStatus().startsWith(QStringLiteral("Running")));
    // The call through the stale handle raises, and the text returned contains RuntimeError.
    EXPECT_NE(RunPython(QStringLiteral("old_sim.getStatus()\n")).find("RuntimeError"), std::string::npos);
}

// One STEP file is written, and the C++ call with all four arguments gives the reference script.
// The two-argument and three-argument Python calls must give the same text. Passing 'solid' for
// this single box also matches the 'auto' result, while 'manifest' returns a path.
TEST(ModuleManager, TheReplayExportsShorterPythonForms)
{
    command_test::StartWithDocument();
    ASSERT_TRUE(OvraPythonBridge::Initialize());
    PythonModuleManager modules;
    modules.initializeModules();
    const QString step = CasePath(QStringLiteral("part.step"));
    // One 1×2×3 box named "Box" is written, and anything other than Written stops the test.
    ASSERT_EQ(ovra_export::WriteStepShapes({BRepPrimAPI_MakeBox(1, 2, 3).Shape()}, step, {"Box"}),
              ovra_export::StepShapesResult::Written);
    const QString expected = modules.fileManager()->exportStepReplayScript(step, QString(), QStringLiteral("auto"), 0);
    ASSERT_FALSE(expected.isEmpty());
    // The path is wrapped in single quotes so it can be spliced into the Python source below as a
    // string literal.
    const QString literal = QStringLiteral("'%1'").arg(step);
    ASSERT_EQ(RunPython(QStringLiteral("two = File.exportStepReplayScript(%1, '')\n"
                                 "three = File.exportStepReplayScript(%1, '', 'solid')\n"
                                 "four = File.exportStepReplayScript(%1, '', 'auto', 0)\n"
                                 "manifest = File.exportStepReplayScript(%1, '', 'manifest', 0)\n")
                      .arg(literal)),
              "");
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("two")).toString(), expected);
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("three")).toString(), expected);
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("four")).toString(), expected);
    // In manifest mode the call returns the path of part.replay_manifest.py in the case folder,
    // next to part.step.
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("manifest")).toString(),
              CasePath(QStringLiteral("part.replay_manifest.py")));
}

} // namespace test_module_manager_cpp
