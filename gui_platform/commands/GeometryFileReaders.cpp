#include "GeometryFileReaders.h"

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <StlAPI_Reader.hxx>
#include <TColStd_HSequenceOfTransient.hxx>
#include <TopoDS_Iterator.hxx>

namespace ovra_import {

namespace {

bool HasContent(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    TopoDS_Iterator children(shape);
    return children.More();
}

} // namespace

std::vector<TopoDS_Shape> ReadIgesShapes(const QString& path)
{
    std::vector<TopoDS_Shape> shapes;
    try {
        OCC_CATCH_SIGNALS
        IGESControl_Reader reader;
        if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone)
            return shapes;
        const Handle(TColStd_HSequenceOfTransient) roots = reader.GiveList();
        if (roots.IsNull() || roots->IsEmpty())
            return shapes;
        reader.TransferList(roots);
        for (int i = 1; i <= reader.NbShapes(); ++i) {
            const TopoDS_Shape shape = reader.Shape(i);
            if (!shape.IsNull())
                shapes.push_back(shape);
        }
    } catch (const Standard_Failure&) {
        shapes.clear();
    }
    return shapes;
}

TopoDS_Shape ReadStlShape(const QString& path)
{
    TopoDS_Shape shape;
    try {
        OCC_CATCH_SIGNALS
        StlAPI_Reader reader;
        if (!reader.Read(shape, path.toUtf8().constData()))
            return TopoDS_Shape();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
    return HasContent(shape) ? shape : TopoDS_Shape();
}

} // namespace ovra_import
