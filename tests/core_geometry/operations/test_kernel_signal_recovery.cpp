// An access violation inside one of the kernel's guarded algorithms must end that algorithm,
// not the program; every other crash must stay what it was.

#include "KernelSignalRecovery.h"

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace test_kernel_signal_recovery_cpp {

namespace {

// A 4-cube at z 3..7 hollowed to walls of 0.3 with its y = 0 side open. Dressing an outer
// edge of the opening by exactly the wall's thickness sends OpenCASCADE 7.6's fillet builder
// to a null edge.
TopoDS_Shape OpenCup()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 3), 4, 4, 4).Shape();
    TopTools_ListOfShape open;
    for (TopExp_Explorer faces(box, TopAbs_FACE); faces.More(); faces.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(faces.Current(), props);
        if (std::abs(props.CentreOfMass().Y()) < 1e-9)
            open.Append(faces.Current());
    }
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidByJoin(box, open, -0.3, 1e-3);
    thick.Build();
    return thick.Shape();
}

TopoDS_Edge OpeningEdge(const TopoDS_Shape& cup)
{
    const gp_Pnt low(0, 0, 3);
    const gp_Pnt high(0, 0, 7);
    for (TopExp_Explorer edges(cup, TopAbs_EDGE); edges.More(); edges.Next()) {
        TopoDS_Vertex first, last;
        TopExp::Vertices(TopoDS::Edge(edges.Current()), first, last);
        const gp_Pnt a = BRep_Tool::Pnt(first);
        const gp_Pnt b = BRep_Tool::Pnt(last);
        if ((a.Distance(low) < 1e-7 && b.Distance(high) < 1e-7) || (a.Distance(high) < 1e-7 && b.Distance(low) < 1e-7))
            return TopoDS::Edge(edges.Current());
    }
    return {};
}

bool ChamferTheOpening()
{
    const TopoDS_Shape cup = OpenCup();
    BRepFilletAPI_MakeChamfer chamfer(cup);
    chamfer.Add(0.3, OpeningEdge(cup));
    chamfer.Build();
    return chamfer.IsDone();
}

bool FilletTheOpening()
{
    const TopoDS_Shape cup = OpenCup();
    BRepFilletAPI_MakeFillet fillet(cup);
    fillet.Add(0.3, OpeningEdge(cup));
    fillet.Build();
    return fillet.IsDone();
}

void Fault()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

int g_handlerCalls = 0;

// A crash logger's way: report, then end the process by the same signal.
void ReportingHandler(int signalNumber)
{
    if (++g_handlerCalls > 1)
        ::_exit(7); // called again from its own re-raise: the chain went round in a circle
    ::raise(signalNumber);
}

void ExitingHandler(int)
{
    ::_exit(42);
}

void Install(void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(SIGSEGV, &action, nullptr);
}

} // namespace

TEST(KernelSignalRecovery, TheCupFaultsTheKernelWithoutIt)
{
    ASSERT_FALSE(OpeningEdge(OpenCup()).IsNull());
    EXPECT_EXIT(ChamferTheOpening(), ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(KernelSignalRecovery, AFaultInsideTheKernelBecomesAFailedBuild)
{
    Ovra::EnableKernelSignalRecovery();
    Ovra::EnableKernelSignalRecovery();
    EXPECT_TRUE(Ovra::KernelSignalRecoveryEnabled());
    // Twice each: the handler leaves by a jump, and the signal must not stay blocked after it.
    EXPECT_FALSE(ChamferTheOpening());
    EXPECT_FALSE(ChamferTheOpening());
    EXPECT_FALSE(FilletTheOpening());
    EXPECT_FALSE(FilletTheOpening());
}

TEST(KernelSignalRecovery, AFaultOutsideTheKernelStillEndsTheProcess)
{
    EXPECT_EXIT(
        {
            Ovra::EnableKernelSignalRecovery();
            ChamferTheOpening();
            Fault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(KernelSignalRecovery, TheHandlerInstalledBeforeStillGetsRealCrashes)
{
    EXPECT_EXIT(
        {
            Install(&ExitingHandler, 0);
            Ovra::EnableKernelSignalRecovery();
            EXPECT_FALSE(ChamferTheOpening());
            Fault();
        },
        ::testing::ExitedWithCode(42), "");
    EXPECT_EXIT(
        {
            Install(&ReportingHandler, SA_RESETHAND);
            Ovra::EnableKernelSignalRecovery();
            Fault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace test_kernel_signal_recovery_cpp
