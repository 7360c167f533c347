#include "OCCDocument.h"

#include "ShapeDocMgr.h"

#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XmlXCAFDrivers.hxx>

namespace {
constexpr int kUndoLimit = 100;
}

void OCCDocument::NewDoc()
{
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    Handle(TDocStd_Document) doc;
    app->NewDocument(TCollection_ExtendedString("XmlXCAF"), doc);
    // The XML drivers are registered here so that the new document can be stored at
    // once, without the application looking for a plugin at run time.
    XmlXCAFDrivers::DefineFormat(app);
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    doc->SetUndoLimit(kUndoLimit);
}

void OCCDocument::InsertNewShape(TopoDS_Shape& shape)
{
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return;
    Handle(XCAFDoc_ShapeTool) shapeTool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    if (shapeTool.IsNull())
        return;
    shapeTool->AddShape(shape, Standard_True, Standard_True);
}
