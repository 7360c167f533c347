// Two readers at once: one on its own thread, one on the caller's. The process-wide read lock
// keeps the exchange parameters and the assembly tree whole.

#include "StepImportTestSupport.h"

using namespace step_import_test;

namespace {

std::string WriteAssembly(const std::string& path, const std::string& partName, int count)
{
    XcafFixture doc;
    const TDF_Label part = doc.Add(Box(), partName);
    const TDF_Label frame = doc.NewAssembly(partName + "Frame");
    for (int i = 0; i < count; ++i)
        doc.AddComponent(frame, part, Translation(20.0 * i, 0, 0));
    EXPECT_TRUE(doc.Write(path));
    return path;
}

// The tree holds exactly one of the two files' assemblies, whole.
bool TreeIsWholeFor(const std::string& partName, std::size_t count)
{
    const auto& roots = AssemblyTreeMgr::GetInstance().GetRoots();
    if (roots.size() != 1 || roots[0].displayName != partName + "Frame" || roots[0].children.size() != count)
        return false;
    for (const AssemblyTreeNode& child : roots[0].children) {
        const AssemblyPartDefinition* definition = AssemblyTreeMgr::GetInstance().FindDefinition(child.definitionId);
        if (child.displayName != partName || child.shapeName.rfind(partName, 0) != 0 || !definition ||
            definition->displayName != partName)
            return false;
    }
    return AssemblyTreeMgr::GetInstance().GetDefinitions().size() == 1;
}

} // namespace

TEST(StepReadThreads, AStartedAndASynchronousReadAtOnce)
{
    WriteAssembly("bolts.step", "Bolt", 3);
    WriteAssembly("nuts.step", "Nut", 2);
    for (int round = 0; round < 20; ++round) {
        CStepFileReader threaded;
        threaded.SetInputFileName("bolts.step");
        CStepFileReader synchronous;
        synchronous.SetInputFileName("nuts.step");
        threaded.start();
        ASSERT_TRUE(synchronous.ReadSynchronously()) << synchronous.GetLastError().toStdString();
        ASSERT_TRUE(threaded.wait(QDeadlineTimer(60000)));
        ASSERT_TRUE(threaded.ReadSucceeded()) << threaded.GetLastError().toStdString();
        EXPECT_EQ(NamesOf(threaded.GetImportShapeDataList()), (std::vector<std::string>{"Bolt", "Bolt_1", "Bolt_2"}));
        EXPECT_EQ(NamesOf(synchronous.GetImportShapeDataList()), (std::vector<std::string>{"Nut", "Nut_1"}));
        EXPECT_TRUE(TreeIsWholeFor("Bolt", 3) || TreeIsWholeFor("Nut", 2)) << round;
    }
}
