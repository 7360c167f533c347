// The plain read: shapes into the name map only, named after their STEP products on request.

#include "CStepFileReader.h"
#include "OvraEnvVariableSet.h"
#include "StepReadSupport.h"

#include <IFSelect_ReturnStatus.hxx>
#include <QFileInfo>
#include <STEPControl_Reader.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopoDS_Iterator.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

using namespace ovra_step_import;

namespace {

// Numbers the generated names of every plain read of the process; drawn under the read lock.
int g_plainShapeNumber = 1;

std::string TextOf(const Handle(TCollection_HAsciiString)& text)
{
    return text.IsNull() ? std::string() : std::string(text->ToCString());
}

std::string FirstNonEmpty(const Handle(TCollection_HAsciiString)& first, const Handle(TCollection_HAsciiString)& second)
{
    const std::string text = TextOf(first);
    return text.empty() ? TextOf(second) : text;
}

// The name of the STEP entity a shape was transferred from; empty when it has none.
std::string ProductName(const Handle(Standard_Transient)& entity)
{
    if (const auto item = Handle(StepRepr_RepresentationItem)::DownCast(entity)) {
        if (!TextOf(item->Name()).empty())
            return TextOf(item->Name());
    } else if (const auto representation = Handle(StepRepr_Representation)::DownCast(entity)) {
        if (!TextOf(representation->Name()).empty())
            return TextOf(representation->Name());
    }
    std::string name;
    if (const auto definition = Handle(StepBasic_ProductDefinition)::DownCast(entity)) {
        const Handle(StepBasic_ProductDefinitionFormation) formation = definition->Formation();
        const Handle(StepBasic_Product) product =
            formation.IsNull() ? Handle(StepBasic_Product)() : formation->OfProduct();
        if (!product.IsNull())
            name = FirstNonEmpty(product->Name(), product->Id());
    } else if (const auto product = Handle(StepBasic_Product)::DownCast(entity)) {
        name = FirstNonEmpty(product->Name(), product->Id());
    } else if (const auto relationship = Handle(StepBasic_ProductDefinitionRelationship)::DownCast(entity)) {
        name = FirstNonEmpty(relationship->Name(), relationship->Description());
    }
    // A single blank is how some writers leave a product unnamed.
    return name == " " ? std::string() : name;
}

} // namespace

void CStepFileReader::readStepsMapNew(QString path, bool /*flag*/)
{
    const std::lock_guard<std::mutex> lock(StepReadMutex());
    m_sourceBaseName = QFileInfo(path).completeBaseName();
    STEPControl_Reader reader;
    LogStepRead("StepReader: start to ReadFile()");
    const IFSelect_ReturnStatus status = reader.ReadFile(path.toUtf8().constData());
    LogStepRead("StepReader: Finish to ReadFile()");
    if (status != IFSelect_RetDone)
        return;
    LogStepRead("StepReader: start to TransferRoots()");
    try {
        reader.TransferRoots();
    } catch (...) {
        return;
    }
    LogStepRead("StepReader: Finish to TransferRoots()");

    const Handle(XSControl_TransferReader) transferReader = reader.WS()->TransferReader();
    const TopoDS_Shape result = reader.OneShape();
    if (result.IsNull())
        return;
    if (result.ShapeType() != TopAbs_COMPOUND) {
        const Handle(Standard_Transient) entity = transferReader->EntityFromShapeResult(result, 1);
        if (entity.IsNull())
            return;
        std::string name = m_readObjectName ? ProductName(entity) : std::string();
        if (name.empty())
            name = m_sourceBaseName.toUtf8().toStdString() + "_" + std::to_string(g_plainShapeNumber++);
        m_shapesByName[name] = result;
        return;
    }
    if (OvraEnvVariableSet::isDumpMessageToFile()) {
        int children = 0;
        for (TopoDS_Iterator it(result); it.More(); it.Next())
            ++children;
        LogStepRead("StepReader: Start to iterate all shapes, all Shape number is: " + std::to_string(children));
    }
    ParseCompound(transferReader, result);
}

void CStepFileReader::ParseCompound(const Handle(XSControl_TransferReader) & transferReader,
                                    const TopoDS_Shape& compound)
{
    const std::string baseName = m_sourceBaseName.toUtf8().toStdString();
    for (TopoDS_Iterator children(compound, Standard_True, Standard_True); children.More(); children.Next()) {
        const TopoDS_Shape& child = children.Value();
        if (OvraEnvVariableSet::isReadSTEPSubgroup() && child.ShapeType() == TopAbs_COMPOUND)
            ParseCompound(transferReader, child);
        const Handle(Standard_Transient) entity = transferReader->EntityFromShapeResult(child, 1);
        std::string name = (!entity.IsNull() && m_readObjectName) ? ProductName(entity) : std::string();
        if (name.empty())
            name = baseName + "_" + std::to_string(g_plainShapeNumber++);
        m_shapesByName[name] = child;
    }
}
