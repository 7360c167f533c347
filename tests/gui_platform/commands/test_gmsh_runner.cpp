// The gmsh runner: the MSH 2 reader on hand-written files, finding the program, the runs
// against a script standing in for gmsh (argument line, exit code, missing or damaged
// output, a program that cannot start, a crash) and a real gmsh run on a box; no run leaves
// its temporary folder behind.

#include "GmshRunner.h"
#include "OvraGuiTestApplication.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTextStream>

#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_gmsh_runner_cpp {

namespace fs = std::filesystem;

namespace {

// Binary mode writes each "\n" unchanged, and each call replaces the file's contents.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The MSH 2.2 ASCII header: version 2.2, file type 0 for ASCII, and 8 for the data size.
const char* const kHeader = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n";

// Expected outcome for one file. The node and element counts are checked even when the read fails,
// so they record how many records were kept before the failure.
struct ReadCase
{
    const char* what;
    std::string text;
    bool ok;
    const char* reason;
    std::size_t nodes;
    std::size_t elements;
};

TEST(GmshMshReader, HandWrittenFiles)
{
    const std::string nodes3 = "$Nodes\n3\n10 0 0 0\n20 1 0 0\n30 0 1 0\n$EndNodes\n";
    // Element lines read id, type, tag count, tags, then node ids. With three tags, "1 2 2 0 1 10
    // 20 30" is a triangle on nodes 10, 20 and 30. Types 1 and 15, the lines and points, are not
    // kept. The count checks show that a failure leaves the records read so far, for example 1
    // node when the file ends inside the second node.
    const std::vector<ReadCase> cases = {
        {"ids 10, 20, 30 and one triangle", std::string(kHeader) + nodes3 +
                                                "$Elements\n1\n1 2 2 0 1 10 20 30\n$EndElements\n",
         true, "", 3, 1},
        {"only lines and points", std::string(kHeader) + nodes3 +
                                      "$Elements\n3\n1 15 2 0 1 10\n2 1 2 0 1 10 20\n3 1 0 20 30\n$EndElements\n",
         false, "No mesh elements found in .msh file", 3, 0},
        {"an unknown type is skipped whole",
         std::string(kHeader) + nodes3 +
             "$Elements\n3\n1 9 2 0 1 10 20 30 11 12 13\n2 2 0 10 20 30\n3 3 1 7 10 20 30 10\n$EndElements\n",
         true, "", 3, 2},
        {"points, lines and a tetrahedron",
         std::string(kHeader) + "$Nodes\n4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n$EndNodes\n" +
             "$Elements\n3\n1 15 1 1 1\n2 1 1 1 1 2\n3 4 2 0 1 1 2 3 4\n$EndElements\n",
         true, "", 4, 1},
        {"no nodes", std::string(kHeader) + "$Elements\n1\n1 2 0 1 2 3\n$EndElements\n", false,
         "No nodes found in .msh file", 0, 1},
        {"empty file", "", false, "No nodes found in .msh file", 0, 0},
        {"negative node count", std::string(kHeader) + "$Nodes\n-3\n$EndNodes\n", false,
         "Invalid node count in .msh file", 0, 0},
        {"node count the file cannot hold", std::string(kHeader) + "$Nodes\n2000000000\n1 0 0 0\n$EndNodes\n",
         false, "Invalid node count in .msh file", 0, 0},
        {"node count that is no number", std::string(kHeader) + "$Nodes\nmany\n$EndNodes\n", false,
         "Invalid node count in .msh file", 0, 0},
        {"negative element count", std::string(kHeader) + nodes3 + "$Elements\n-1\n$EndElements\n", false,
         "Invalid element count in .msh file", 3, 0},
        {"element count the file cannot hold", std::string(kHeader) + nodes3 + "$Elements\n999999999\n", false,
         "Invalid element count in .msh file", 3, 0},
        {"node section ending early", std::string(kHeader) + "$Nodes\n3\n10 0 0 0\n20 1 0", false,
         "Unexpected end of .msh file", 1, 0},
        {"element section ending early",
         std::string(kHeader) + nodes3 + "$Elements\n3\n1 2 0 10 20 30\n", false, "Unexpected end of .msh file", 3, 1},
        // The section's end marker comes before its count is reached.
        {"node section closed early", std::string(kHeader) + "$Nodes\n3\n10 0 0 0\n20 1 0 0\n$EndNodes\n", false,
         "Unexpected end of .msh file", 2, 0},
        {"node section closed inside a record", std::string(kHeader) + "$Nodes\n2\n10 0 0 0\n20 1 0\n$EndNodes\n",
         false, "Unexpected end of .msh file", 1, 0},
        {"element section closed early",
         std::string(kHeader) + nodes3 + "$Elements\n3\n1 2 0 10 20 30\n$EndElements\n", false,
         "Unexpected end of .msh file", 3, 1},
        {"element section running into the next one",
         std::string(kHeader) + nodes3 + "$Elements\n2\n1 2 0 10 20 30\n\n$NodeData\n1\n$EndNodeData\n", false,
         "Unexpected end of .msh file", 3, 1},
        {"an element short of node ids", std::string(kHeader) + nodes3 + "$Elements\n1\n1 2 0 10 20\n$EndElements\n",
         false, "Invalid element record in .msh file", 3, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same file in the working folder.
        WriteFile("case.msh", c.text);
        std::vector<OvraGmshNode> nodes;
        std::vector<OvraGmshElement> elements;
        std::string error;
        EXPECT_EQ(OvraGmshRunner::readMsh2("case.msh", nodes, elements, &error), c.ok);
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(nodes.size(), c.nodes);
        EXPECT_EQ(elements.size(), c.elements);
        // No text asked for: the same answer.
        std::vector<OvraGmshNode> n2;
        std::vector<OvraGmshElement> e2;
        EXPECT_EQ(OvraGmshRunner::readMsh2("case.msh", n2, e2, nullptr), c.ok);
    }
}

TEST(GmshMshReader, ReadsRecordsInFileOrder)
{
    // The PhysicalNames section is passed over, and node ids are kept as written rather than
    // renumbered.
    WriteFile("mesh.msh", std::string(kHeader) +
                              "$PhysicalNames\n1\n2 1 \"skin\"\n$EndPhysicalNames\n"
                              "$Nodes\n4\n10 0 0 0\n20 1.5 0 0\n30 0 2.5 -1e-3\n40 1 1 0\n$EndNodes\n"
                              "$Elements\n2\n7 3 2 5 6 10 20 40 30\n8 2 2 5 6 20 40 30\n$EndElements\n");
    std::vector<OvraGmshNode> nodes;
    std::vector<OvraGmshElement> elements;
    ASSERT_TRUE(OvraGmshRunner::readMsh2("mesh.msh", nodes, elements, nullptr));
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[2].id, 30);
    EXPECT_DOUBLE_EQ(nodes[2].y, 2.5);
    EXPECT_DOUBLE_EQ(nodes[2].z, -1e-3);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].type, 3);
    // A type 3 quadrangle keeps its four node ids in file order.
    EXPECT_EQ(elements[0].nodeIds, (std::vector<std::int32_t>{10, 20, 40, 30}));
    EXPECT_EQ(elements[1].type, 2);
    EXPECT_EQ(elements[1].nodeIds, (std::vector<std::int32_t>{20, 40, 30}));

    std::string error;
    EXPECT_FALSE(OvraGmshRunner::readMsh2("absent.msh", nodes, elements, &error));
    // The error text carries the path as given.
    EXPECT_EQ(error, "Cannot open .msh file: absent.msh");
}

// A shell script standing in for gmsh; the body sees the arguments as "$@".
std::string Script(const std::string& name, const std::string& body)
{
    // An absolute path, so the runner can start it whatever its own working folder is.
    const std::string path = fs::absolute(name).string();
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    // owner_all sets read, write and run for the owner only; without the run bit the script could
    // not be started.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Each test points TMPDIR at ./tmp and clears GMSH_EXE. Afterwards PATH, TMPDIR and GMSH_EXE are
// put back.
class GmshRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovra_test::GuiApplication();
        m_savedPath = qgetenv("PATH");
        m_savedTmp = qgetenv("TMPDIR");
        fs::create_directories("tmp");
        fs::create_directories("emptybin");
        // Temporary folders of the runs land here, where the test can see what is left.
        qputenv("TMPDIR", QByteArray::fromStdString(fs::absolute("tmp").string()));
        // A GMSH_EXE from the calling environment must not choose the program.
        qunsetenv("GMSH_EXE");
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        // qgetenv answers empty for both unset and empty, so either case is restored as unset.
        if (m_savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
        qunsetenv("GMSH_EXE");
    }
    // Only the given script can be found.
    void UseScript(const std::string& path)
    {
        // PATH names only an empty folder, so no installed gmsh can be found.
        qputenv("PATH", QByteArray::fromStdString(fs::absolute("emptybin").string()));
        qputenv("GMSH_EXE", QByteArray::fromStdString(path));
    }
    // Empty means every run removed its temporary folder, on success and on failure alike.
    static bool TemporaryFolderIsEmpty() { return fs::is_empty("tmp"); }

    static TopoDS_Shape Box() { return BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape(); }

    QByteArray m_savedPath;
    QByteArray m_savedTmp;
};

TEST_F(GmshRunnerTest, FindingTheProgram)
{
    qputenv("PATH", QByteArray::fromStdString(fs::absolute("emptybin").string()));
    // With GMSH_EXE unset and nothing on the PATH, the answer is an empty string.
    EXPECT_EQ(OvraGmshRunner::findGmshExecutable(), "");

    // A GMSH_EXE naming nothing, or a folder, counts as not set.
    qputenv("GMSH_EXE", "/no/such/gmsh");
    EXPECT_EQ(OvraGmshRunner::findGmshExecutable(), "");
    qputenv("GMSH_EXE", QByteArray::fromStdString(fs::absolute("tmp").string()));
    EXPECT_EQ(OvraGmshRunner::findGmshExecutable(), "");

    const std::string script = Script("mygmsh", "exit 0");
    qputenv("GMSH_EXE", QByteArray::fromStdString(script));
    // An existing file in GMSH_EXE is returned as given.
    EXPECT_EQ(OvraGmshRunner::findGmshExecutable(), script);

    // On the PATH, when GMSH_EXE names nothing.
    qunsetenv("GMSH_EXE");
    // Once GMSH_EXE is unset, a file named gmsh in a PATH folder is found.
    const std::string onPath = Script("emptybin/gmsh", "exit 0");
    EXPECT_EQ(OvraGmshRunner::findGmshExecutable(), onPath);
}

TEST_F(GmshRunnerTest, NoProgramFound)
{
    qputenv("PATH", QByteArray::fromStdString(fs::absolute("emptybin").string()));
    std::string error;
    EXPECT_EQ(OvraGmshRunner::run(Box(), OvraGmshOptions(), &error), nullptr);
    EXPECT_EQ(error, "gmsh.exe not found. Place it next to the application executable or set GMSH_EXE env var.");
    // With no error pointer the run still fails quietly.
    EXPECT_EQ(OvraGmshRunner::run(Box(), OvraGmshOptions(), nullptr), nullptr);
}

TEST_F(GmshRunnerTest, ScriptedRunsFail)
{
    struct Case
    {
        const char* what;
        const char* body;
        const char* error;
    };
    // The mesh case shifts down to the last argument, which is the output path, and writes only a
    // header there, so the parse finds no nodes. The crash case sends SIGSEGV to the script's own
    // shell.
    const Case cases[] = {
        {"exit code 1, no output file", "exit 1", "gmsh.exe exited with code 1"},
        {"exit code 0, no output file", "echo meshing; exit 0", "gmsh produced no output file"},
        {"an unreadable mesh",
         "while [ $# -gt 1 ]; do shift; done; echo '$MeshFormat' > \"$1\"; exit 0",
         "Gmsh .msh parse failed: No nodes found in .msh file"},
        {"a crash", "kill -SEGV $$", "gmsh.exe crashed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseScript(Script("fakegmsh", c.body));
        std::string error;
        EXPECT_EQ(OvraGmshRunner::run(Box(), OvraGmshOptions(), &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(TemporaryFolderIsEmpty());
    }

    // A file that cannot be started is given up at once, with the time-out text.
    const std::string notAProgram = fs::absolute("plain.txt").string();
    WriteFile(notAProgram, "not a program\n");
    UseScript(notAProgram);
    std::string error;
    EXPECT_EQ(OvraGmshRunner::run(Box(), OvraGmshOptions(), &error), nullptr);
    EXPECT_EQ(error, "gmsh.exe timed out (60 s)");
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST_F(GmshRunnerTest, TheArgumentLineAndTheMeshRead)
{
    // Writes its arguments one per line beside the test, and a one-triangle mesh at -o.
    const std::string args = fs::absolute("args.txt").string();
    // Appends each argument to args.txt, then exits with code 3 unless the first argument, the
    // STEP file, is non-empty. It then writes a one-triangle mesh to the last argument.
    UseScript(Script("fakegmsh", "for a in \"$@\"; do echo \"$a\" >> '" + args +
                                     "'; done\n"
                                     "test -s \"$1\" || exit 3\n"
                                     "while [ $# -gt 1 ]; do shift; done\n"
                                     "printf '$Nodes\\n3\\n1 0 0 0\\n2 1 0 0\\n3 0 1 0\\n$EndNodes\\n"
                                     "$Elements\\n1\\n1 2 0 1 2 3\\n$EndElements\\n' > \"$1\""));
    OvraGmshOptions options;
    options.clmax = 5.0;
    options.clmin = 0.5;
    options.volume = true;
    std::string error;
    vtkSmartPointer<vtkActor> actor = OvraGmshRunner::run(Box(), options, &error);
    ASSERT_NE(actor, nullptr) << error;
    EXPECT_TRUE(TemporaryFolderIsEmpty());

    std::ifstream in(args);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Ten lines: the STEP path, eight options and the mesh path.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(fs::path(lines[0]).filename(), "model.step");
    EXPECT_EQ(fs::path(lines[9]).filename(), "model.msh");
    EXPECT_EQ(fs::path(lines[0]).parent_path(), fs::path(lines[9]).parent_path());
    // The run's temporary folder sits directly inside ./tmp, the TMPDIR set in SetUp.
    EXPECT_EQ(fs::path(lines[0]).parent_path().parent_path(), fs::absolute("tmp"));
    const std::vector<std::string> middle(lines.begin() + 1, lines.end() - 1);
    EXPECT_EQ(middle, (std::vector<std::string>{"-3", "-clmax", "5", "-clmin", "0.5", "-format", "msh2", "-o"}));

    // Surface meshes and the %g form of other sizes.
    fs::remove(args);
    options.volume = false;
    options.clmax = 1234567.0;
    options.clmin = 0.25;
    ASSERT_NE(OvraGmshRunner::run(Box(), options, &error), nullptr) << error;
    std::ifstream again(args);
    lines.clear();
    for (std::string line; std::getline(again, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "-2");
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06, while 0.25 stays as
    // it is.
    EXPECT_EQ(lines[3], "1.23457e+06");
    EXPECT_EQ(lines[5], "0.25");
}

TEST_F(GmshRunnerTest, RealGmshOnABox)
{
    const QString gmsh = QStandardPaths::findExecutable(QStringLiteral("gmsh"));
    // Skipped, not failed, when no gmsh is on the PATH.
    if (gmsh.isEmpty())
        GTEST_SKIP() << "gmsh is not installed";
    for (const bool volume : {false, true}) {
        SCOPED_TRACE(volume);
        OvraGmshOptions options;
        options.clmax = 5.0;
        options.clmin = 2.5;
        options.volume = volume;
        std::string error;
        vtkSmartPointer<vtkActor> actor = OvraGmshRunner::run(Box(), options, &error);
        ASSERT_NE(actor, nullptr) << error;
        auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
        ASSERT_NE(mapper, nullptr);
        mapper->Update();
        // A box has 6 square faces, each needing at least 2 triangles, so 12 is the least any mesh
        // of its surface can have.
        EXPECT_GE(mapper->GetInput()->GetNumberOfPolys(), 12);
        EXPECT_TRUE(TemporaryFolderIsEmpty());
    }
}

} // namespace

} // namespace test_gmsh_runner_cpp
