// The whole replay road per fixture: a STEP file written by the kernel, its replay script
// exported by the file object and run by run_file with the real CAD, and the rebuilt solid
// measured against the file's own; the same bounds for a rebuild from the payload's faces
// alone, the acceptance run on every fixture, and a payload with one plane moved that must not
// pass for the box.

#include "PythonCommandManager.h"
#include "PythonModuleManager.h"

#include "OvraPythonBridge.h"
#include "PythonScriptEnv.h"
#include "ReplayFixtures.h"
#include "ShapeLabelMgr.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace test_step_replay_end_to_end_cpp {

using namespace replay_fixture;

namespace {

// Three deviations between a reference shape and a rebuilt one: relative volume, relative area,
// and the value ShapeDistance gives for the pair.
struct Bounds
{
    double volume;
    double area;
    double distance;
};

Bounds Measure(const TopoDS_Shape& expected, const TopoDS_Shape& actual)
{
    // Relative error against the expected value, e.g. 100 against 100.00001 gives 1e-7; the floor
    // of 1e-300 keeps a zero expected value from dividing by zero.
    const auto relative = [](double a, double b) { return std::abs(a - b) / std::max(std::abs(a), 1e-300); };
    return {relative(Volume(expected), Volume(actual)), relative(Area(expected), Area(actual)),
            ShapeDistance(expected, actual)};
}

// ASSERT here returns only from this helper, so a rebuild without a solid skips the measuring but
// the calling test goes on; each bound must be at most 1e-6.
void ExpectClose(const TopoDS_Shape& expected, const TopoDS_Shape& actual)
{
    ASSERT_TRUE(HasSolid(actual));
    const Bounds bounds = Measure(expected, actual);
    EXPECT_LE(bounds.volume, 1e-6);
    EXPECT_LE(bounds.area, 1e-6);
    EXPECT_LE(bounds.distance, 1e-6);
}

// Parameterised over the solid fixtures; each case writes its STEP file and reads it back as the
// reference for every rebuild.
class StepReplayEndToEnd : public ::testing::TestWithParam<Fixture>
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        ASSERT_TRUE(OvraPythonBridge::Initialize());
        m_modules = std::make_unique<PythonModuleManager>();
        m_modules->initializeModules();
        // The output callback drops what scripts print; only the error text of ExecuteScript is
        // checked.
        PythonScriptEnv::SetupCommonEnvironment([](const QString&, const QString&) {});
        m_step = WriteFixture(GetParam());
        ASSERT_FALSE(m_step.isEmpty());
        // The solid read straight from the file is the reference every rebuild in these cases is
        // measured against.
        m_source = ReadPlainStep(m_step);
        ASSERT_TRUE(HasSolid(m_source));
    }

    // The module manager's command manager, unlike the standalone one the negative control
    // creates.
    PythonCommandManager& cad() { return *m_modules->commandManager(); }

    std::unique_ptr<PythonModuleManager> m_modules;
    QString m_step;
    TopoDS_Shape m_source;
};

// Empty on success and the Python error text otherwise, so ASSERT_EQ against "" prints the error
// when a script fails.
std::string RunPython(const QString& code)
{
    QString error;
    return PythonScriptEnv::ExecuteScript(code, nullptr, &error) ? std::string() : error.toStdString();
}

std::vector<std::string> AllNames()
{
    return ShapeLabelMgr::GetInstance()->GetAllShapeNames();
}

} // namespace

TEST_P(StepReplayEndToEnd, TheExportedScriptRebuildsTheSolid)
{
    const QString out = QDir(QFileInfo(m_step).absolutePath()).filePath("replay.py");
    const std::vector<std::string> before = AllNames();
    // Both paths go through PythonStringLiteral so any character in them stays inside the literal.
    ASSERT_EQ(RunPython(QStringLiteral("script = File.exportStepReplayScript(%1, %2)\n")
                            .arg(PythonScriptEnv::PythonStringLiteral(m_step), PythonScriptEnv::PythonStringLiteral(out))),
              "");
    // The export hands back the path it wrote, which must be the one asked for.
    ASSERT_EQ(OvraPythonBridge::ReadVariable("script").toString(), out);
    ASSERT_EQ(RunPython(PythonScriptEnv::RunFileSource(out)), "");
    // Copies fields of REPLAY_RESULT into Python globals that ReadVariable can fetch; the "or {}"
    // keeps a missing strategyResult from raising.
    ASSERT_EQ(RunPython("strategy = REPLAY_RESULT['strategy']\n"
                        "api_result = (REPLAY_RESULT.get('strategyResult') or {}).get('apiResult')\n"
                        "api_expected = api_result == {'api': 'executeCommand', 'command': 'buildSolidFromReplay',"
                        " 'ok': True, 'result': True}\n"),
              "");

    // Names present after the run but not before; exactly one new shape must be left.
    std::vector<std::string> added;
    for (const std::string& name : AllNames()) {
        if (std::find(before.begin(), before.end(), name) == before.end())
            added.push_back(name);
    }
    ASSERT_EQ(added.size(), 1u);
    const TopoDS_Shape rebuilt = ShapeLabelMgr::GetInstance()->GetShapeByName(added.front());
    ExpectClose(m_source, rebuilt);

    const QString strategy = OvraPythonBridge::ReadVariable("strategy").toString();
    // Only three fixtures have a known strategy; the others are checked for geometry alone.
    const char* expectedStrategy = GetParam() == Fixture::Box           ? "primitive_box"
                                   : GetParam() == Fixture::Cylinder    ? "primitive_cylinder"
                                   : GetParam() == Fixture::SplinePrism ? "sweep"
                                                                        : nullptr;
    if (expectedStrategy) {
        EXPECT_EQ(strategy, expectedStrategy);
        EXPECT_TRUE(OvraPythonBridge::ReadVariable("api_expected").toBool())
            << OvraPythonBridge::ReadVariable("api_result").toString().toStdString();
    }
}

TEST_P(StepReplayEndToEnd, TheFacesAloneRebuildTheSolid)
{
    // The face payloads of the file's solid, without the replay script, must give the same solid
    // within the same bounds.
    const QVariantList faces = FacesOfPayload(SolidPayloadOfFile(m_step));
    ASSERT_FALSE(faces.isEmpty());
    ASSERT_TRUE(cad().executeCommand("buildSolidFromReplay", {{"faces", faces}, {"name", "FromFaces"}}))
        << cad().getLastErrorDetail().toStdString();
    ExpectClose(m_source, cad().getShapeByName("FromFaces"));
}

TEST_P(StepReplayEndToEnd, TheAcceptanceRunAccepts)
{
    const QVariantMap result = cad().runStepReplayAcceptance(m_step);
    EXPECT_TRUE(result.value("accepted").toBool()) << result.value("failureReason").toString().toStdString();
    EXPECT_EQ(result.value("diagnosticFaceBuildFailedIndex").toInt(), -1);
    EXPECT_TRUE(result.value("diagnosticPromotedValid").toBool());
}

// Each case is named after its fixture with the underscores removed, so a name a_b becomes ab.
INSTANTIATE_TEST_SUITE_P(Fixtures, StepReplayEndToEnd, ::testing::ValuesIn(SolidFixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string name = FixtureName(info.param);
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// The control: the box payload with one plane moved by 0.5 along its normal either does not
// rebuild or rebuilds into a solid that is measurably and reportedly different.
TEST(StepReplayNegativeControl, AMovedPlaneIsNotTheBox)
{
    scripting_test::StartScripting();
    const QString step = WriteFixture(Fixture::Box);
    const TopoDS_Shape source = ReadPlainStep(step);
    QVariantList faces = FacesOfPayload(SolidPayloadOfFile(step));
    // A box has six faces, and the first is expected to be planar.
    ASSERT_EQ(faces.size(), 6);
    QVariantMap face = faces[0].toMap();
    QVariantMap surface = face.value("surface").toMap();
    ASSERT_EQ(surface.value("kind").toString(), "plane");
    QVariantList parameters = surface.value("analyticParameters").toList();
    ASSERT_GE(parameters.size(), 6);
    // The first three parameters are shifted by half of the next three; with a unit normal
    // (0,0,-1) a point (0,0,0) moves to (0,0,-0.5).
    for (int axis = 0; axis < 3; ++axis)
        parameters[axis] = parameters[axis].toDouble() + 0.5 * parameters[3 + axis].toDouble();
    surface.insert("analyticParameters", parameters);
    face.insert("surface", surface);
    faces[0] = face;

    // A standalone manager here, not one from a module manager.
    PythonCommandManager cad;
    // The source is named so compareShapeEquivalence can find it.
    AddNamedShape("Source", source);
    // A build that fails, or one that yields no solid, already counts as the control passing.
    if (!cad.executeCommand("buildSolidFromReplay", {{"faces", faces}, {"name", "Moved"}}))
        return;
    const TopoDS_Shape moved = cad.getShapeByName("Moved");
    if (!HasSolid(moved))
        return;
    // 0.4 rather than 0.5 leaves room below the 0.5 shift.
    EXPECT_GE(ShapeDistance(source, moved), 0.4);
    const QVariantMap verdict = cad.compareShapeEquivalence("Source", "Moved");
    ASSERT_FALSE(verdict.isEmpty());
    EXPECT_FALSE(verdict.value("equivalent").toBool());
}

} // namespace test_step_replay_end_to_end_cpp
