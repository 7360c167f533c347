// Two readers at once: one on its own thread, one on the caller's. The process-wide read lock
// keeps the exchange parameters whole, each reader keeps its own assembly tree, and neither
// touches the process-wide one (which the GUI thread owns).

#include "StepImportTestSupport.h"

namespace test_step_read_threads_cpp {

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

// The reader's tree holds its file's assembly, whole.
bool TreeIsWholeFor(const CStepFileReader& reader, const std::string& partName, std::size_t count)
{
    const auto& roots = reader.GetAssemblyRoots();
    if (roots.size() != 1 || roots[0].displayName != partName + "Frame" || roots[0].children.size() != count)
        return false;
    const AssemblyTreeMgr::Definitions& definitions = reader.GetAssemblyDefinitions();
    for (const AssemblyTreeNode& child : roots[0].children) {
        const auto definition = definitions.find(child.definitionId);
        if (child.displayName != partName || child.shapeName.rfind(partName, 0) != 0 ||
            definition == definitions.end() || definition->second.displayName != partName)
            return false;
    }
    return definitions.size() == 1;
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
        EXPECT_TRUE(TreeIsWholeFor(threaded, "Bolt", 3)) << round;
        EXPECT_TRUE(TreeIsWholeFor(synchronous, "Nut", 2)) << round;
        EXPECT_TRUE(AssemblyTreeMgr::GetInstance().Empty()) << round;
    }
}

} // namespace test_step_read_threads_cpp
