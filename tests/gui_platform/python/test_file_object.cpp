// The scripting file object: the path rules, projects with both sidecars, a failed open that
// keeps the current project, import and export without a dialog, and replay scripts of STEP
// files written here.

#include "PythonFileManager.h"

#include "AssemblyMvpStore.h"
#include "CStepFileReader.h"
#include "CommandTestSupport.h"
#include "DebugLines.h"
#include "GeometryExport.h"
#include "GlobalParaMeterMgr.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "StepReplayIR.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace test_file_object_cpp {

using command_test::CommitBox;
using command_test::ShapeCount;
using command_test::StartWithDocument;
using ovra_test::DebugLines;

namespace {

// Joins the name under this case's folder, so every file the tests write stays inside it.
QString CasePath(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Matches by prefix, for messages whose tail varies, such as a status value or a full path.
bool Logged(const QString& start)
{
    for (const QString& line : DebugLines::Lines())
        if (line.startsWith(start))
            return true;
    return false;
}

// Sets the folder that normalizeProjectPath puts in front of a bare name: "demo" becomes
// "/projects/demo.xml" in the first test.
void SetDefaultProjectFolder(const QString& folder)
{
    MakeProductSettings()->setValue(QStringLiteral("Options/File/DefaultProjectDirectory"), folder);
}

// A parameter whose name and value are given as text, with type 1.
ParametersDef Parameter(const QString& name, const QString& value)
{
    ParametersDef def;
    def.m_name = name;
    def.m_type = 1;
    def.m_valueText = value;
    return def;
}

// Wraps the array in a version-1 document, writes it to fixture.json and loads it into the store.
// Either failure stops the calling test, with the store's message attached.
void LoadConstraints(const char* json)
{
    ASSERT_TRUE(ovra_test::WriteFile("fixture.json", std::string("{\"version\":1,\"constraints\":") + json + "}"));
    QString message;
    ASSERT_TRUE(AssemblyMvpStore::Instance().LoadFromFile(QStringLiteral("fixture.json"), &message))
        << message.toStdString();
}

// A STEP file of the shapes, named Part_1, Part_2, ...
QString WriteStep(const QString& name, const std::vector<TopoDS_Shape>& shapes)
{
    // Shapes are named Part_1, Part_2 and so on, by position.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        names.push_back("Part_" + std::to_string(i + 1));
    const QString path = CasePath(name);
    // EXPECT rather than ASSERT, because ASSERT can only return from a void function and this one
    // returns the path.
    EXPECT_EQ(ovra_export::WriteStepShapes(shapes, path, names), ovra_export::StepShapesResult::Written);
    return path;
}

} // namespace

TEST(FileObject, ProjectPathRules)
{
    StartWithDocument();
    SetDefaultProjectFolder(QStringLiteral("/projects"));
    PythonFileManager file;
    // The name is trimmed. .proj in any case becomes .xml, other suffixes such as .step are kept,
    // a relative name with a folder is not joined to the default folder, and blank input gives an
    // empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"demo", "/projects/demo.xml"},
        {"demo.proj", "/projects/demo.xml"},
        {"  demo.xml ", "/projects/demo.xml"},
        {"/x/demo.PROJ", "/x/demo.xml"},
        {"/x/demo.step", "/x/demo.step"},
        {"sub/a", "sub/a.xml"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.normalizeProjectPath(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
    // Only .xml and .proj count as native, in any case. A suffix after .xml, or a bare "xml", does
    // not.
    for (const char* native : {"a.xml", "a.XML", "b/c.proj", "a.Proj"})
        EXPECT_TRUE(PythonFileManager::isNativeProjectPath(QString::fromLatin1(native))) << native;
    for (const char* other : {"a.step", "a", "a.xml.bak", "xml"})
        EXPECT_FALSE(PythonFileManager::isNativeProjectPath(QString::fromLatin1(other))) << other;
    EXPECT_EQ(file.getSupportedDocumentFormats(), QStringList{QStringLiteral("Native Project (*.xml)")});
    EXPECT_EQ(file.getSupportedImportFormats(), (QStringList{"STEP (*.step *.stp)", "STL (*.stl)"}));
    // Export offers the same two formats as import.
    EXPECT_EQ(file.getSupportedExportFormats(), file.getSupportedImportFormats());
}

TEST(FileObject, SaveRefusals)
{
    StartWithDocument();
    DebugLines lines;
    PythonFileManager file;
    // A path set in ProjectState alone does not give the object a path to save to: a fresh
    // object's saveProject still refuses and logs the message.
    ProjectState::SetCurrentProjectPath(CasePath(QStringLiteral("menu.xml")));
    EXPECT_FALSE(file.saveProject());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("No project path specified")));
    // saveProjectAs refuses a non-native suffix and a blank path, and the check below shows that
    // no file was written.
    EXPECT_FALSE(file.saveProjectAs(CasePath(QStringLiteral("model.step"))));
    EXPECT_TRUE(DebugLines::Lines().contains(
        QStringLiteral("saveProjectAs: only native project files (*.proj / *.xml) are supported")));
    EXPECT_FALSE(file.saveProjectAs(QStringLiteral("  ")));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("saveProjectAs: empty file path")));
    EXPECT_FALSE(QFileInfo::exists(CasePath(QStringLiteral("model.step"))));
}

TEST(FileObject, NewProjectWritesNothingAndEmptiesTheWorkingState)
{
    // The old document holds a box, a parameter and a constraint, so a reset is visible in each of
    // the three stores.
    const auto old = StartWithDocument();
    CommitBox(old, 1.0);
    GlobalParaMeterMgr::AddParameter(QStringLiteral("w"), Parameter(QStringLiteral("w"), QStringLiteral("2")));
    LoadConstraints(R"([{"id":"mvp_1","type":"fix","shapeA":"Base"}])");
    DebugLines lines;
    PythonFileManager file;
    // A blank name is refused before anything changes, and the old document stays current.
    EXPECT_FALSE(file.newProject(QStringLiteral("  ")));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("newProject: empty project name")));
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), old);

    const QString path = CasePath(QStringLiteral("demo"));
    ASSERT_TRUE(file.newProject(path));
    // .xml is appended, and the object and ProjectState hold the same path. No file exists yet, so
    // HasProjectFile is false, and the project name is the file name with its suffix.
    EXPECT_EQ(file.getCurrentProjectPath(), path + QStringLiteral(".xml"));
    EXPECT_EQ(ProjectState::CurrentProjectPath(), path + QStringLiteral(".xml"));
    EXPECT_FALSE(ProjectState::Instance().HasProjectFile());
    EXPECT_EQ(ProjectState::Instance().GetProjectName(), QStringLiteral("demo.xml"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".xml")));
    EXPECT_NE(ShapeDocMgr::GetInstance()->GetDoc(), old);
    // The new document gets an undo limit of 100, with no shapes, no parameters and no
    // constraints.
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc()->GetUndoLimit(), 100);
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_TRUE(GlobalParaMeterMgr::GetAllParameters().empty());
    EXPECT_TRUE(AssemblyMvpStore::Instance().IsEmpty());
}

TEST(FileObject, ProjectRoundTripWithBothSidecars)
{
    StartWithDocument();
    PythonFileManager file;
    // The save creates the missing folder chain.
    const QString path = CasePath(QStringLiteral("deep/er/model.proj"));
    // The .proj name is stored as model.xml, and saving that path creates deep/er on the way.
    ASSERT_TRUE(file.newProject(path));
    const auto doc = ShapeDocMgr::GetInstance()->GetDoc();
    CommitBox(doc, 2.0);
    CommitBox(doc, 3.0);
    GlobalParaMeterMgr::AddParameter(QStringLiteral("width"), Parameter(QStringLiteral("width"), QStringLiteral("12")));
    LoadConstraints(R"([{"id":"mvp_1","type":"distance","shapeA":"A","shapeB":"B","value":12.5}])");
    ASSERT_TRUE(file.saveProject());

    const QString saved = CasePath(QStringLiteral("deep/er/model.xml"));
    EXPECT_EQ(file.getCurrentProjectPath(), saved);
    EXPECT_TRUE(QFileInfo(saved).isFile());
    // Next to the project file sit model.params.json for the parameters and the store's own
    // sidecar file for the constraints.
    EXPECT_TRUE(QFileInfo(CasePath(QStringLiteral("deep/er/model.params.json"))).isFile());
    EXPECT_TRUE(QFileInfo(AssemblyMvpStore::Instance().ProjectSidecarPath(nullptr)).isFile());
    EXPECT_TRUE(ProjectState::Instance().HasProjectFile());

    // Another project in between, then the saved one again, through another object.
    ASSERT_TRUE(file.newProject(CasePath(QStringLiteral("scratch"))));
    EXPECT_EQ(ShapeCount(), 0);
    // A second file object opens the saved project, so nothing here depends on state kept inside
    // the first object.
    PythonFileManager other;
    ASSERT_TRUE(other.openProject(saved));
    EXPECT_EQ(other.getCurrentProjectPath(), saved);
    EXPECT_EQ(ProjectState::CurrentProjectPath(), saved);
    // The reopen restores both boxes, the undo limit, the parameter and the constraint with its
    // value of 12.5.
    EXPECT_EQ(ShapeCount(), 2);
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc()->GetUndoLimit(), 100);
    ASSERT_EQ(GlobalParaMeterMgr::GetAllParameters().count(QStringLiteral("width")), 1u);
    ASSERT_EQ(AssemblyMvpStore::Instance().ConstraintCount(), 1);
    EXPECT_EQ(AssemblyMvpStore::Instance().Constraints().front().value, 12.5);
    EXPECT_TRUE(ProjectState::Instance().HasProjectFile());
    EXPECT_EQ(ProjectState::Instance().GetProjectName(), QStringLiteral("model.xml"));

    // The project that is open can be opened once more and saved again in place.
    ASSERT_TRUE(other.openProject(saved));
    EXPECT_EQ(ShapeCount(), 2);
    // After the open, this object has its own path, so saveProject succeeds in place.
    ASSERT_TRUE(other.saveProject());
}

TEST(FileObject, AFailedOpenKeepsTheCurrentProject)
{
    const auto old = StartWithDocument();
    CommitBox(old, 1.0);
    GlobalParaMeterMgr::AddParameter(QStringLiteral("w"), Parameter(QStringLiteral("w"), QStringLiteral("2")));
    LoadConstraints(R"([{"id":"mvp_1","type":"fix","shapeA":"Base"}])");
    ProjectState::SetCurrentProjectPath(CasePath(QStringLiteral("current.xml")));
    // Path, selection, shapes, parameters and constraints are all set up so that the failed opens
    // below can be shown to touch none of them.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(ShapeLabelMgr::GetAllShapes().front());
    DebugLines lines;
    PythonFileManager file;

    // Malformed XML fails at load. The log line ends in a status value and is matched by prefix.
    ASSERT_TRUE(ovra_test::WriteFile(CasePath(QStringLiteral("broken.xml")).toStdString(), "<not a document"));
    EXPECT_FALSE(file.openProject(CasePath(QStringLiteral("broken.xml"))));
    EXPECT_TRUE(Logged(QStringLiteral("openProject: failed to load document: ") + CasePath(QStringLiteral("broken.xml")) +
                       QStringLiteral(" status=")));
    // A name without a suffix gets .xml before the existence check, as the logged path shows.
    EXPECT_FALSE(file.openProject(CasePath(QStringLiteral("missing"))));
    EXPECT_TRUE(Logged(QStringLiteral("File does not exist: ") + CasePath(QStringLiteral("missing.xml"))));
    ASSERT_TRUE(ovra_test::WriteFile(CasePath(QStringLiteral("model.step")).toStdString(), "x"));
    // An existing file with a non-native suffix is refused by its suffix, not by its content.
    EXPECT_FALSE(file.openProject(CasePath(QStringLiteral("model.step"))));
    EXPECT_TRUE(Logged(QStringLiteral("openProject: unsupported project file suffix:")));

    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), old);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(GlobalParaMeterMgr::GetAllParameters().size(), 1u);
    EXPECT_EQ(AssemblyMvpStore::Instance().ConstraintCount(), 1);
    EXPECT_EQ(ProjectState::CurrentProjectPath(), CasePath(QStringLiteral("current.xml")));
    EXPECT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    // No open succeeded, so the object's own path stays empty even though ProjectState holds one.
    EXPECT_TRUE(file.getCurrentProjectPath().isEmpty());
}

TEST(FileObject, ExportPathsAndRefusals)
{
    StartWithDocument();
    DebugLines lines;
    PythonFileManager file;
    // A name with no suffix gets .step and any suffix is kept, even .igs. An unsupported suffix is
    // refused only when exporting, as checked next.
    const std::pair<const char*, const char*> cases[] = {
        {"out/model", "out/model.step"}, {"out/model.stl", "out/model.stl"}, {" a.igs ", "a.igs"}, {"  ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(file.normalizeExportPath(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;

    EXPECT_FALSE(file.exportGeometry(CasePath(QStringLiteral("a.igs"))));
    EXPECT_TRUE(DebugLines::Lines().contains(
        QStringLiteral("exportGeometry: only STEP (*.step / *.stp) and STL (*.stl) are supported")));
    EXPECT_FALSE(file.exportGeometry(QStringLiteral(" ")));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("exportGeometry: empty file path")));
    // An empty document has nothing to export, and no file is created.
    EXPECT_FALSE(file.exportGeometry(CasePath(QStringLiteral("empty.step"))));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("exportGeometry: no shapes available to export")));
    EXPECT_FALSE(QFileInfo::exists(CasePath(QStringLiteral("empty.step"))));
    // The static exporters also refuse an empty shape list, each logging its own message.
    EXPECT_FALSE(PythonFileManager::ExportShapesToSTL({}, CasePath(QStringLiteral("none.stl"))));
    EXPECT_FALSE(PythonFileManager::ExportShapesToSTEP({}, {}, CasePath(QStringLiteral("none.step"))));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("ExportShapesToSTL: no shapes provided")));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("ExportShapesToSTEP: no shapes provided")));
}

TEST(FileObject, ExportTakesTheSelectionElseEveryShape)
{
    const auto doc = StartWithDocument();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const char* names[] = {"Alpha", "Bravo", "Charlie"};
    for (int i = 0; i < 3; ++i)
    {
        const TopoDS_Shape shape = labels->GetShapeByLabel(CommitBox(doc, 1.0 + i));
        // Named shapes let the checks below find each one in the STEP text as a quoted name.
        labels->SetShapeName(&shape, names[i]);
    }
    PythonFileManager file;
    // With nothing selected, all three shapes are exported, and .step is appended to the name.
    ASSERT_TRUE(file.exportGeometry(CasePath(QStringLiteral("all/model"))));
    const std::string all = ovra_test::ReadFile(CasePath(QStringLiteral("all/model.step")).toStdString());
    for (const char* name : names)
        EXPECT_NE(all.find(std::string("'") + name + "'"), std::string::npos) << name;

    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    // Once the first and third shapes are selected, only they are exported, and Bravo is absent.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(shapes[0]);
    OvraSelectionMgr::GetInstance()->AddToSelectionList(shapes[2]);
    ASSERT_TRUE(file.exportGeometry(CasePath(QStringLiteral("picked.stp"))));
    const std::string picked = ovra_test::ReadFile(CasePath(QStringLiteral("picked.stp")).toStdString());
    EXPECT_NE(picked.find("'Alpha'"), std::string::npos);
    EXPECT_EQ(picked.find("'Bravo'"), std::string::npos);
    EXPECT_NE(picked.find("'Charlie'"), std::string::npos);

    // Shapes without triangles are meshed for STL.
    ASSERT_TRUE(file.exportGeometry(CasePath(QStringLiteral("picked.stl"))));
    const std::string stl = ovra_test::ReadFile(CasePath(QStringLiteral("picked.stl")).toStdString());
    // "facet normal" appears in ASCII STL, showing the file holds triangles.
    EXPECT_NE(stl.find("facet normal"), std::string::npos);
}

TEST(FileObject, ImportGoesThroughTheUndoableCommand)
{
    const auto doc = StartWithDocument();
    DebugLines lines;
    PythonFileManager file;
    // A missing file and an .igs file are refused with their own messages, before any command
    // runs.
    EXPECT_FALSE(file.importGeometry(CasePath(QStringLiteral("missing.step"))));
    EXPECT_TRUE(Logged(QStringLiteral("Import file does not exist:")));
    ASSERT_TRUE(ovra_test::WriteFile(CasePath(QStringLiteral("model.igs")).toStdString(), "x"));
    EXPECT_FALSE(file.importGeometry(CasePath(QStringLiteral("model.igs"))));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Only STEP/STL files are supported currently.")));

    const QString step = WriteStep(QStringLiteral("in.step"), {BRepPrimAPI_MakeBox(1, 2, 3).Shape()});
    // The stack size is taken beforehand, so a successful import must add exactly one undoable
    // command.
    const std::size_t undo = OvraCommandManager::GetInstance()->GetUndoStack().size();
    ASSERT_TRUE(file.importGeometry(step));
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), undo + 1);
}

TEST(FileObject, ReplayTargets)
{
    // solids holds solid ids 7 and 9, shell 5 and face 3. faces holds only faces 11 and 12, and
    // nothing is empty.
    Ovra::ReplayIRSummary solids;
    solids.solids.resize(2);
    solids.solids[0].id = 7;
    solids.solids[1].id = 9;
    solids.shells.resize(1);
    solids.shells[0].id = 5;
    solids.faces.resize(1);
    solids.faces[0].id = 3;
    Ovra::ReplayIRSummary faces;
    faces.faces.resize(2);
    faces.faces[0].id = 11;
    faces.faces[1].id = 12;
    const Ovra::ReplayIRSummary nothing;

    struct Case
    {
        const Ovra::ReplayIRSummary* summary;
        const char* scope;
        quint64 id;
        bool ok;
        const char* resolvedScope;
        quint64 resolvedId;
    };
    // auto with id 0 takes the first solid (7). auto with an id searches solids, then shells, then
    // faces, and fails on an unknown id such as 4. A named scope searches only its own kind,
    // manifest always succeeds with id 0, and an empty summary resolves auto 0 to manifest.
    const Case cases[] = {
        {&solids, "auto", 0, true, "solid", 7},   {&solids, "auto", 9, true, "solid", 9},
        {&solids, "auto", 5, true, "shell", 5},   {&solids, "auto", 3, true, "face", 3},
        {&solids, "auto", 4, false, "", 0},       {&solids, "solid", 0, true, "solid", 7},
        {&solids, "solid", 5, false, "", 0},      {&solids, "shell", 0, true, "shell", 5},
        {&solids, "face", 3, true, "face", 3},    {&solids, "manifest", 9, true, "manifest", 0},
        {&faces, "auto", 0, true, "face", 11},    {&faces, "solid", 0, false, "", 0},
        {&nothing, "auto", 0, true, "manifest", 0}, {&nothing, "auto", 2, false, "", 0},
        {&nothing, "face", 0, false, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.scope) + " " + std::to_string(c.id));
        // The outputs start at stale values, so each case proves they are overwritten, with "" and
        // 0 on failure.
        QString scope = QStringLiteral("stale");
        quint64 id = 99;
        EXPECT_EQ(PythonFileManager::resolveReplayTarget(*c.summary, QString::fromLatin1(c.scope), c.id, scope, id),
                  c.ok);
        EXPECT_EQ(scope, QString::fromLatin1(c.resolvedScope));
        EXPECT_EQ(id, c.resolvedId);
    }
}

TEST(FileObject, ReplayScriptPaths)
{
    // Only the last suffix is replaced (part.v2.stp gives part.v2.replay_...). The scope and id
    // are added, except that manifest takes no id.
    EXPECT_EQ(PythonFileManager::defaultReplayScriptPath(QStringLiteral("/d/part.step"), QStringLiteral("solid"), 12),
              QStringLiteral("/d/part.replay_solid_12.py"));
    EXPECT_EQ(PythonFileManager::defaultReplayScriptPath(QStringLiteral("/d/part.v2.stp"), QStringLiteral("manifest"), 0),
              QStringLiteral("/d/part.v2.replay_manifest.py"));
    // An explicit path is trimmed and gets .py only when it has no suffix. An empty one falls back
    // to the default beside the STEP file.
    EXPECT_EQ(PythonFileManager::resolveReplayOutputPath(QStringLiteral(" /tmp/replay "), QStringLiteral("/d/p.step"),
                                                         QStringLiteral("face"), 3),
              QStringLiteral("/tmp/replay.py"));
    EXPECT_EQ(PythonFileManager::resolveReplayOutputPath(QStringLiteral("/tmp/replay.txt"), QStringLiteral("/d/p.step"),
                                                         QStringLiteral("face"), 3),
              QStringLiteral("/tmp/replay.txt"));
    EXPECT_EQ(PythonFileManager::resolveReplayOutputPath(QString(), QStringLiteral("/d/p.step"), QStringLiteral("face"), 3),
              QStringLiteral("/d/p.replay_face_3.py"));
}

TEST(FileObject, ReplayScriptsOfStepFiles)
{
    StartWithDocument();
    DebugLines lines;
    PythonFileManager file;
    const QString solid = WriteStep(QStringLiteral("part.step"), {BRepPrimAPI_MakeBox(1, 2, 3).Shape()});

    // Scope in any case and with blanks; the two- and three-argument forms default.
    CStepFileReader reader;
    // The same file is read here to learn the ids and scripts the export is expected to produce.
    reader.SetInputFileName(solid);
    ASSERT_TRUE(reader.ReadSynchronously());
    const Ovra::ReplayIRSummary summary = reader.BuildReplayIRSummary();
    ASSERT_EQ(summary.solids.size(), 1u);
    const quint64 solidId = summary.solids.front().id;
    // " Solid " is trimmed and lowercased. Id 0 resolves to the first solid, and the file content
    // must equal the reader's own script for that solid.
    const QString written = file.exportStepReplayScript(solid, QString(), QStringLiteral(" Solid "));
    EXPECT_EQ(written, CasePath(QStringLiteral("part.replay_solid_%1.py").arg(solidId)));
    const std::string script = ovra_test::ReadFile(written.toStdString());
    EXPECT_FALSE(script.empty());
    EXPECT_EQ(script, reader.BuildReplaySolidPythonScript(solidId));
    // Leaving out the scope and id gives the same file as "auto" with id 0.
    EXPECT_EQ(file.exportStepReplayScript(solid, QString()), written);
    EXPECT_EQ(file.exportStepReplayScript(solid, QString(), QStringLiteral("auto"), 0), written);

    const QString manifest = file.exportStepReplayScript(solid, QString(), QStringLiteral("manifest"));
    EXPECT_EQ(manifest, CasePath(QStringLiteral("part.replay_manifest.py")));
    EXPECT_TRUE(QFileInfo(manifest).isFile());

    // Folders named in an explicit path are created, and .py is appended.
    const QString explicitPath = file.exportStepReplayScript(solid, CasePath(QStringLiteral("out/sub/replay")));
    EXPECT_EQ(explicitPath, CasePath(QStringLiteral("out/sub/replay.py")));
    EXPECT_TRUE(QFileInfo(explicitPath).isFile());
    const QString text = file.exportStepReplayScript(solid, CasePath(QStringLiteral("replay.txt")));
    EXPECT_EQ(text, CasePath(QStringLiteral("replay.txt")));

    // A face of the file, the first one when no id is given.
    const quint64 faceId = summary.faces.front().id;
    // face with no id takes the first face, named and filled like the solid case.
    EXPECT_EQ(file.exportStepReplayScript(solid, QString(), QStringLiteral("face")),
              CasePath(QStringLiteral("part.replay_face_%1.py").arg(faceId)));
    EXPECT_EQ(ovra_test::ReadFile(CasePath(QStringLiteral("part.replay_face_%1.py").arg(faceId)).toStdString()),
              reader.BuildReplayFacePythonScript(faceId));

    // Each refusal below returns an empty path and logs its reason: an unsupported scope, an
    // unknown id, a blank or missing path, a non-STEP suffix and an unreadable STEP file.
    EXPECT_TRUE(file.exportStepReplayScript(solid, QString(), QStringLiteral("edge")).isEmpty());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("exportStepReplayScript: unsupported scope edge")));
    EXPECT_TRUE(file.exportStepReplayScript(solid, QString(), QStringLiteral("solid"), 424242).isEmpty());
    EXPECT_TRUE(Logged(QStringLiteral("exportStepReplayScript: failed to resolve replay target scope= solid entityId= 424242")));
    EXPECT_TRUE(file.exportStepReplayScript(QStringLiteral("  "), QString()).isEmpty());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("exportStepReplayScript: empty STEP file path")));
    EXPECT_TRUE(file.exportStepReplayScript(CasePath(QStringLiteral("none.step")), QString()).isEmpty());
    EXPECT_TRUE(Logged(QStringLiteral("exportStepReplayScript: STEP file does not exist:")));
    ASSERT_TRUE(ovra_test::WriteFile(CasePath(QStringLiteral("model.iges")).toStdString(), "x"));
    EXPECT_TRUE(file.exportStepReplayScript(CasePath(QStringLiteral("model.iges")), QString()).isEmpty());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("exportStepReplayScript: only STEP (*.step / *.stp) is supported")));
    ASSERT_TRUE(ovra_test::WriteFile(CasePath(QStringLiteral("garbage.step")).toStdString(), "not step"));
    EXPECT_TRUE(file.exportStepReplayScript(CasePath(QStringLiteral("garbage.step")), QString()).isEmpty());
    EXPECT_TRUE(Logged(QStringLiteral("exportStepReplayScript: STEP reader failed")));
}

} // namespace test_file_object_cpp
