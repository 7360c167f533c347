#pragma once
// What the box benchmarks share: the fresh document with its undo limit, the size and place of
// the i-th box, and the plain side every box run is measured against: the box creator called
// in its own OCAF transaction per box, then the document's own Undo and Redo over all of them.

#include "BoxShapeParaCreator.h"
#include "CommandBenchTable.h"
#include "OCCDocument.h"
#include "ShapeDocMgr.h"

#include <TDocStd_Document.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdio>
#include <cstdlib>

namespace command_bench {

constexpr int kBoxCount = 1000;

// A new active document that can undo every box of a run.
inline Handle(TDocStd_Document) FreshBoxDocument()
{
    OCCDocument().NewDoc();
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->SetUndoLimit(kBoxCount);
    return doc;
}

// x, y, z, length, width, height of the i-th box: a grid of slightly different boxes.
inline void BoxSize(int i, double values[6])
{
    values[0] = (i % 40) * 3.0;
    values[1] = (i / 40) * 3.0;
    values[2] = 0.0;
    values[3] = 1.0 + (i % 7) * 0.1;
    values[4] = 2.0;
    values[5] = 1.5;
}

inline Phases RunPlainBoxes()
{
    const Handle(TDocStd_Document) doc = FreshBoxDocument();
    Phases p;
    auto start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i) {
        double values[6];
        BoxSize(i, values);
        doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label = creator.CreateBox(gp_Pnt(values[0], values[1], values[2]), gp_Dir(0, 0, 1),
                                                  values[3], values[4], values[5]);
        if (label.IsNull()) {
            std::fprintf(stderr, "plain box %d failed\n", i);
            std::abort();
        }
        doc->CommitCommand();
    }
    p.run = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i)
        doc->Undo();
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i)
        doc->Redo();
    p.redo = Seconds(start);
    return p;
}

} // namespace command_bench
