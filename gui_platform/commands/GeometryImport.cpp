/*
 * Turns the shapes of a STEP read into import items and adds each one to an OCAF document as a
 * named, coloured, recorded label. StepImportItems takes either the list or the name map, and
 * gives each repeated underlying shape a copy of its own. AddImportedShape then writes one item's
 * label, attributes and feature record. ImportTransaction wraps those adds in one command, which
 * is aborted unless it is committed.
 */
#include "GeometryImport.h"

#include "BaseShapeParaCreator.h"
#include "CStepFileReader.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <vtkMath.h>

#include <unordered_set>

namespace ovra_import {

namespace {

// A deep copy of the geometry, without the mesh. When the copy is not done or the kernel throws,
// the shape itself comes back, still sharing its underlying shape.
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

std::vector<StepShapeData> StepImportItems(const std::vector<StepShapeData>& list,
                                        const std::map<std::string, TopoDS_Shape>& byName,
                                        std::vector<TopoDS_Shape>* asRead)
{
    std::vector<StepShapeData> items;
    if (!list.empty()) {
        items = list;
    } else {
        items.reserve(byName.size());
        for (const auto& entry : byName) {
            StepShapeData data;
            data.shape = entry.second;
            data.name = entry.first;
            items.push_back(std::move(data));
        }
    }
    if (asRead) {
        asRead->clear();
        asRead->reserve(items.size());
    }
    std::unordered_set<const TopoDS_TShape*> seen;
    seen.reserve(items.size());
    for (StepShapeData& item : items) {
        if (asRead)
            asRead->push_back(item.shape);
        if (item.shape.IsNull())
            continue;
        // Keyed on the underlying shape: for items A, B, A2, where A2 shares A's TShape, only A2
        // is copied, and asRead has already taken the uncopied shape.
        if (!seen.insert(item.shape.TShape().get()).second)
            item.shape = OwnCopy(item.shape);
    }
    return items;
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
    // A label that already has a feature is not recorded a second time.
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
    // Cleared before the call, so the destructor's Abort does nothing after a commit.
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
