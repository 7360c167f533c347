// The scripting object "Sim": kinds and solvers, the two states, the refusals and their
// debug lines, and a progress note that never reaches a destroyed object.

#include "PythonSimulationManager.h"

#include "DebugLines.h"
#include "OvraGuiTestApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

namespace test_simulation_object_cpp {

using ovra_test::DebugLines;

namespace {

// Runs the event loop until the time has passed so queued events and timers fire; each
// processEvents call spends at most 20 ms, so the wait overshoots by little.
void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(SimulationObject, KindsChooseTheirSolvers)
{
    ovra_test::GuiApplication();
    struct Case
    {
        const char* kind;
        bool accepted;
        const char* solver;
    };
    const Case cases[] = {
        {"CFD", true, "simpleFoam"},
        {"Structural", true, "solidDisplacementFoam"},
        {"Thermal", true, "laplacianFoam"},
        {"Electromagnetic", true, "mySolver"},
        {"thermal", false, "mySolver"},
        {"", false, "mySolver"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        PythonSimulationManager sim;
        // Each case starts from Structural with the custom solver mySolver, so a refused kind
        // leaves both as they were.
        ASSERT_TRUE(sim.setSimulationType(QStringLiteral("Structural")));
        ASSERT_TRUE(sim.setSolver(QStringLiteral("mySolver")));
        // Accepted kinds set their own solver, so even Structural again replaces mySolver, while
        // Electromagnetic keeps it; lower-case "thermal" and the empty text are refused.
        EXPECT_EQ(sim.setSimulationType(QString::fromLatin1(c.kind)), c.accepted);
        // The status names the kind and solver only while running, so the case must run.
        ASSERT_TRUE(sim.run());
        const QString kind = c.accepted ? QString::fromLatin1(c.kind) : QStringLiteral("Structural");
        EXPECT_EQ(sim.getStatus(),
                  QStringLiteral("Running %1 simulation with %2 solver").arg(kind, QString::fromLatin1(c.solver)));
    }
}

TEST(SimulationObject, IdleAndRunningStatesWithTheirRefusals)
{
    ovra_test::GuiApplication();
    DebugLines lines;
    PythonSimulationManager sim;
    // A new object is idle; the run below shows CFD with simpleFoam as its starting kind and
    // solver.
    EXPECT_EQ(sim.getStatus(), QStringLiteral("Idle"));
    EXPECT_FALSE(sim.stop());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("No simulation is running")));

    ASSERT_TRUE(sim.run());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Starting CFD simulation with solver simpleFoam")));
    EXPECT_EQ(sim.getStatus(), QStringLiteral("Running CFD simulation with simpleFoam solver"));
    // While running, a second run and every setter are refused and logged, and the status stays
    // the same.
    EXPECT_FALSE(sim.run());
    EXPECT_FALSE(sim.setSimulationType(QStringLiteral("Thermal")));
    EXPECT_FALSE(sim.setSolver(QStringLiteral("x")));
    EXPECT_FALSE(sim.setMaterial(QStringLiteral("fluid"), {}));
    for (const char* line :
         {"Simulation is already running", "Cannot change simulation type while running",
          "Cannot change solver while simulation is running",
          "Cannot change material properties while simulation is running"})
        EXPECT_TRUE(DebugLines::Lines().contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(sim.getStatus(), QStringLiteral("Running CFD simulation with simpleFoam solver"));

    EXPECT_TRUE(sim.stop());
    // Only the first stop succeeds; the second finds nothing running.
    EXPECT_FALSE(sim.stop());
    EXPECT_EQ(sim.getStatus(), QStringLiteral("Idle"));
}

TEST(SimulationObject, AnEmptySolverIsKeptButCannotRun)
{
    ovra_test::GuiApplication();
    DebugLines lines;
    PythonSimulationManager sim;
    // setSolver accepts the empty solver, yet run refuses it and the state stays Idle.
    EXPECT_TRUE(sim.setSolver(QString()));
    EXPECT_FALSE(sim.run());
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Simulation type and solver must be set before running")));
    EXPECT_EQ(sim.getStatus(), QStringLiteral("Idle"));
}

TEST(SimulationObject, InvalidKindListsTheValidOnes)
{
    ovra_test::GuiApplication();
    DebugLines lines;
    PythonSimulationManager sim;
    // A kind outside the four is refused, and the log lists the valid ones.
    EXPECT_FALSE(sim.setSimulationType(QStringLiteral("Acoustic")));
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Invalid simulation type: Acoustic")));
    EXPECT_TRUE(
        DebugLines::Lines().contains(QStringLiteral("Valid types are: CFD, Structural, Thermal, Electromagnetic")));
}

TEST(SimulationObject, MaterialPropertiesAreLoggedInKeyOrder)
{
    ovra_test::GuiApplication();
    DebugLines lines;
    PythonSimulationManager sim;
    // Given rho before E, the lines come out E first because properties are logged in key order,
    // and 'E' sorts before 'r'.
    EXPECT_TRUE(sim.setMaterial(QStringLiteral("wall"), {{QStringLiteral("rho"), 7850},
                                                         {QStringLiteral("E"), 3.5}}));
    const QStringList& all = DebugLines::Lines();
    const qsizetype head = all.indexOf(QStringLiteral("Setting material properties for region: wall"));
    ASSERT_GE(head, 0);
    ASSERT_GT(all.size(), head + 2);
    EXPECT_EQ(all.at(head + 1), QStringLiteral("  E=3.5"));
    EXPECT_EQ(all.at(head + 2), QStringLiteral("  rho=7850"));
}

TEST(SimulationObject, TheProgressNoteComesOnlyWhileRunning)
{
    ovra_test::GuiApplication();
    DebugLines lines;
    {
        PythonSimulationManager sim;
        ASSERT_TRUE(sim.run());
        // 1150 ms is enough for a running object to log the note.
        ProcessEventsFor(1150);
        EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Simulation in progress...")));
    }
    // Clears the log so the second block sees only its own lines.
    DebugLines::Lines().clear();
    {
        PythonSimulationManager sim;
        ASSERT_TRUE(sim.run());
        // Stopping before the wait means no note arrives.
        ASSERT_TRUE(sim.stop());
        ProcessEventsFor(1150);
        EXPECT_FALSE(DebugLines::Lines().contains(QStringLiteral("Simulation in progress...")));
    }
}

TEST(SimulationObject, DestroyedDuringARunDropsThePendingNote)
{
    ovra_test::GuiApplication();
    DebugLines lines;
    auto* sim = new PythonSimulationManager;
    ASSERT_TRUE(sim->run());
    // Deleting a running object logs the stop itself.
    delete sim;
    EXPECT_TRUE(DebugLines::Lines().contains(QStringLiteral("Simulation stopped")));
    ProcessEventsFor(1150);
    // The pending note must not arrive after the object is gone.
    EXPECT_FALSE(DebugLines::Lines().contains(QStringLiteral("Simulation in progress...")));
}

} // namespace test_simulation_object_cpp
