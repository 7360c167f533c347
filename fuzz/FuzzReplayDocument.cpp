/*
 * Stands in for the application's document during fuzzing. Each input gets a new XCAF document,
 * and the previous one is closed first. The dispatcher's shape adder puts each shape into that
 * document as a named free shape, inside its own transaction. ShapeCount reports how many free
 * shapes there are. FreshDocument must run before ShapeCount, which dereferences the document
 * handle without checking it.
 */
#include "FuzzReplayDocument.h"

#include "ScriptingDispatch.h"

#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>
#include <TCollection_ExtendedString.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace fuzz_replay {

namespace {

Handle(TDocStd_Document)& document()
{
    // Shared by every function here; it stays null until the first FreshDocument.
    static Handle(TDocStd_Document) doc;
    return doc;
}

} // namespace

void FreshDocument()
{
    const Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    // Closing the old document first leaves the new shape table empty, so ShapeCount counts only
    // the shapes of the current input.
    if (!document().IsNull())
        app->Close(document());
    Handle(TDocStd_Document) doc;
    app->NewDocument(TCollection_ExtendedString("MDTV-XCAF"), doc);
    doc->SetUndoLimit(10);
    document() = doc;
}

void AbortOpenCommand()
{
    // Rolls back a transaction left open when a command stopped between NewCommand and
    // CommitCommand.
    if (!document().IsNull() && document()->HasOpenCommand())
        document()->AbortCommand();
}

std::size_t ShapeCount()
{
    TDF_LabelSequence labels;
    XCAFDoc_DocumentTool::ShapeTool(document()->Main())->GetFreeShapes(labels);
    return std::size_t(labels.Length());
}

} // namespace fuzz_replay

// The dispatcher's readers, as the application defines them.
namespace ScriptingDispatch {

double number(const QVariantMap& args, const QString& key, double fallback)
{
    const auto it = args.constFind(key);
    // A missing key yields the fallback; a present key is converted by QVariant, so the text "abc"
    // gives 0.0 rather than the fallback.
    return it == args.constEnd() ? fallback : it.value().toDouble();
}

bool flag(const QVariantMap& args, const QString& key, bool fallback)
{
    const auto it = args.constFind(key);
    return it == args.constEnd() ? fallback : it.value().toBool();
}

QString text(const QVariantMap& args, const QString& key, const QString& fallback)
{
    const auto it = args.constFind(key);
    return it == args.constEnd() ? fallback : it.value().toString();
}

QString addReplayShapeToDocument(PythonCommandManager*, const QString& requestedName, const TopoDS_Shape& shape,
                                 const QString&, const QString&)
{
    const Handle(TDocStd_Document)& doc = fuzz_replay::document();
    // A null shape, or a call made before FreshDocument, adds nothing and returns an empty name.
    if (shape.IsNull() || doc.IsNull())
        return QString();
    doc->NewCommand();
    const TDF_Label label = XCAFDoc_DocumentTool::ShapeTool(doc->Main())->AddShape(shape, Standard_False);
    // The final argument tells the string to decode the bytes as UTF-8.
    TDataStd_Name::Set(label, TCollection_ExtendedString(requestedName.toUtf8().constData(), Standard_True));
    doc->CommitCommand();
    // The requested name comes back unchanged, and duplicates are added as separate shapes.
    return requestedName;
}

} // namespace ScriptingDispatch
