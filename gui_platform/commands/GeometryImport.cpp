#include "GeometryImport.h"

#include "BaseShapeParaCreator.h"
#include "CStepFileReader.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <StlAPI_Reader.hxx>
#include <TopoDS_Iterator.hxx>
#include <vtkMath.h>

#include <unordered_set>

namespace ovra_import {

namespace {

bool HasContent(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    TopoDS_Iterator children(shape);
    return children.More();
}

TopoDS_Shape OwnCopy(const TopoDS_Shape& shape)
{
    try {
        OCC_CATCH_SIGNALS
        BRepBuilderAPI_Copy copy(shape, Standard_True, Standard_False);
        if (copy.IsDone())
            return copy.Shape();
    } catch (const Standard_Failure&) {
    }
    return shape;
}

} // namespace

std::vector<ImportItem> StepImportItems(const std::vector<StepShapeData>& list,
                                        const std::map<std::string, TopoDS_Shape>& byName,
                                        std::vector<TopoDS_Shape>* asRead)
{
    std::vector<ImportItem> items;
    if (!list.empty()) {
        items.reserve(list.size());
        for (const StepShapeData& data : list)
            items.push_back(ImportItem{data.shape, data.name, data.colorR, data.colorG, data.colorB, data.hasColor});
    } else {
        items.reserve(byName.size());
        for (const auto& entry : byName)
            items.push_back(ImportItem{entry.second, entry.first, -1.0, -1.0, -1.0, false});
    }
    if (asRead) {
        asRead->clear();
        asRead->reserve(items.size());
    }
    std::unordered_set<const TopoDS_TShape*> seen;
    seen.reserve(items.size());
    for (ImportItem& item : items) {
        if (asRead)
            asRead->push_back(item.shape);
        if (item.shape.IsNull())
            continue;
        if (!seen.insert(item.shape.TShape().get()).second)
            item.shape = OwnCopy(item.shape);
    }
    return items;
}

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

TDF_Label AddImportedShape(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape, const std::string& name,
                           double red, double green, double blue, bool useGivenColour)
{
    if (doc.IsNull() || shape.IsNull())
        return TDF_Label();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TDF_Label label = labels->AddNewShapeToDocAndGetLabel(doc, shape);
    if (label.IsNull())
        return label;
    labels->SetShapeName(&shape, name);
    {
        BaseShapeParaCreator creator;
        creator.AddGeometryTypeAsCompound(label);
        creator.AddCommonAttribute(label);
    }
    if (!useGivenColour) {
        red = vtkMath::Random();
        green = vtkMath::Random();
        blue = vtkMath::Random();
    }
    labels->SetShapeColor(shape, red, green, blue);
    labels->SetShapeDisplayMode(shape, "surface");
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    if (!history.GetFeatureByLabel(label))
        history.AddFeature("Import", name, label, {});
    return label;
}

ImportTransaction::ImportTransaction(const Handle(TDocStd_Document)& doc)
    : m_doc(doc)
{
    if (!m_doc.IsNull() && !m_doc->HasOpenCommand()) {
        m_doc->NewCommand();
        m_opened = true;
    }
}

ImportTransaction::~ImportTransaction()
{
    Abort();
}

void ImportTransaction::Commit()
{
    if (!m_opened)
        return;
    m_opened = false;
    m_doc->CommitCommand();
}

void ImportTransaction::Abort()
{
    if (!m_opened)
        return;
    m_opened = false;
    m_doc->AbortCommand();
}

} // namespace ovra_import
