// 200 feature steps (slice and extrude in turn) run, undone and redone through the command
// manager, beside the same kernel calls in 200 plain OCAF transactions undone and redone with
// the document's own Undo and Redo, on a document of 200 shape labels and on one of 2,000.
// Each side starts from a fresh document holding as many boxes as squares; slice i cuts box
// i/2 at its middle, extrude i pushes square i/2 by 2, so both sizes do the same work per step
// and only the document around it grows: the cost of a step must not grow with it. The sides
// take turns over the runs (the first argument, 3 by default); a table per size gives each
// side's median per phase and the ratio of the manager to plain OCAF.

#include "CommandBenchTable.h"
#include "CoreDocument.h"
#include "ExtrudeOffsetCommands.h"
#include "ExtrudeShapeParaCreator.h"
#include "FeatureCommandSupport.h"
#include "OCCDocument.h"
#include "OvraCommandManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SliceSplitCommands.h"

#include <QCoreApplication>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace command_bench;

constexpr int kSteps = 200;
// Shape labels of the two documents, half boxes and half squares.
constexpr int kSizes[] = {200, 2000};

struct Start
{
    Handle(TDocStd_Document) doc;
    std::vector<TDF_Label> boxes;
    std::vector<TDF_Label> squares;
};

gp_Pnt Corner(int i)
{
    return gp_Pnt((i % 25) * 12.0, (i / 25) * 12.0, 0.0);
}

// A fresh document with the boxes and squares, committed in one setup transaction that is
// then forgotten, so only the timed steps are on the undo list.
Start FreshDocument(int pairs)
{
    OCCDocument().NewDoc();
    Start start;
    start.doc = ShapeDocMgr::GetInstance()->GetDoc();
    start.doc->SetUndoLimit(kSteps);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    start.doc->NewCommand();
    for (int i = 0; i < pairs; ++i) {
        const gp_Pnt corner = Corner(i);
        start.boxes.push_back(
            labels->AddNewShapeToDocAndGetLabel(start.doc, BRepPrimAPI_MakeBox(corner, 4.0, 4.0, 4.0).Shape()));
        const gp_Pnt base(corner.X() + 5.0, corner.Y(), 0.0);
        start.squares.push_back(labels->AddNewShapeToDocAndGetLabel(
            start.doc, BRepBuilderAPI_MakeFace(gp_Pln(base, gp_Dir(0, 0, 1)), 0.0, 4.0, 0.0, 4.0).Face()));
    }
    start.doc->CommitCommand();
    start.doc->ClearUndos();
    return start;
}

gp_Pnt SlicePoint(int pair)
{
    const gp_Pnt corner = Corner(pair);
    return gp_Pnt(corner.X(), corner.Y(), 2.0);
}

void Fail(const char* what, int i)
{
    std::fprintf(stderr, "%s %d failed\n", what, i);
    std::abort();
}

Phases RunManager(int pairs)
{
    const Start start = FreshDocument(pairs);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    Phases p;
    auto from = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        const int pair = i / 2;
        IUICommand* command = nullptr;
        if (i % 2 == 0) {
            auto* slice = new SliceObjectCommand();
            slice->SetShapes({labels->GetShapeByLabel(start.boxes[pair])});
            slice->SetSlicePlane(SlicePoint(pair), gp_Dir(0, 0, 1));
            command = slice;
        } else {
            auto* extrude = new ExtrudeCommand();
            extrude->SetShapes({labels->GetShapeByLabel(start.squares[pair])});
            extrude->SetLengthAndDirection(2.0, 0.0, 0.0, 1.0);
            command = extrude;
        }
        if (RunUICommand(command) != 0)
            Fail("step", i);
    }
    p.run = Seconds(from);
    from = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        if (manager->Undo() != eStatusCode::Success)
            Fail("undo", i);
    }
    p.undo = Seconds(from);
    from = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        if (manager->Redo() != eStatusCode::Success)
            Fail("redo", i);
    }
    p.redo = Seconds(from);
    manager->ForgetDocument(start.doc);
    return p;
}

Phases RunPlain(int pairs)
{
    const Start start = FreshDocument(pairs);
    const Handle(TDocStd_Document)& doc = start.doc;
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Phases p;
    auto from = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        const int pair = i / 2;
        doc->NewCommand();
        if (i % 2 == 0) {
            const TopoDS_Shape piece = feature_commands::HalfSpaceCommon(
                XCAFDoc_ShapeTool::GetShape(start.boxes[pair]), SlicePoint(pair).XYZ(), gp_XYZ(0, 0, 1), true);
            if (piece.IsNull())
                Fail("slice", i);
            tool->SetShape(start.boxes[pair], piece);
        } else {
            gp_Vec direction(0.0, 0.0, 1.0);
            const double length = 2.0;
            ExtrudeShapeParaCreator creator;
            if (creator.CreateExtrude(XCAFDoc_ShapeTool::GetShape(start.squares[pair]), direction, length).IsNull())
                Fail("extrude", i);
        }
        doc->CommitCommand();
    }
    p.run = Seconds(from);
    from = Clock::now();
    for (int i = 0; i < kSteps; ++i)
        doc->Undo();
    p.undo = Seconds(from);
    from = Clock::now();
    for (int i = 0; i < kSteps; ++i)
        doc->Redo();
    p.redo = Seconds(from);
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CoreDocument::GetInstance(); // as at start-up: the entity document exists before any command
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    for (const int size : kSizes) {
        const int pairs = size / 2;
        std::vector<Phases> manager;
        std::vector<Phases> plain;
        RunInTurns(
            runs, [pairs] { return RunManager(pairs); }, [pairs] { return RunPlain(pairs); }, manager, plain);
        std::printf("%d steps (slice and extrude in turn) on %d shape labels, %d runs, medians in ms\n", kSteps,
                    size, runs);
        PrintPhaseTable("run", manager, plain);
        std::printf("\n");
    }
    return 0;
}
