// The document side of the replay commands when their fuzz target is built as an ordinary
// program over the application's library: the commands add their shapes through the
// application's own dispatcher readers to the application's document (offscreen), and each
// input is judged by the free shapes it added to that document.
#include "FuzzReplayDocument.h"

#include "CoreDocument.h"
#include "ShapeDocMgr.h"

#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <QApplication>

namespace fuzz_replay {

namespace {

std::size_t g_shapesBefore = 0;

std::size_t freeShapes()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return 0;
    TDF_LabelSequence labels;
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetFreeShapes(labels);
    return std::size_t(labels.Length());
}

} // namespace

void FreshDocument()
{
    // The dispatcher refreshes the application's trees after each shape it adds: the
    // application and its first document are made once, on the first input.
    static int argc = 1;
    static char name[] = "fuzz-replay-commands";
    static char* argv[] = {name, nullptr};
    static const bool started = [] {
        new QApplication(argc, argv);
        CoreDocument::GetInstance();
        return true;
    }();
    (void)started;
    g_shapesBefore = freeShapes();
}

void AbortOpenCommand()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (!doc.IsNull() && doc->HasOpenCommand())
        doc->AbortCommand();
}

std::size_t ShapeCount()
{
    return freeShapes() - g_shapesBefore;
}

} // namespace fuzz_replay
