#include "StepReadSupport.h"

#include "OvraDebugLogFile.h"

#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_CheckTool.hxx>
#include <Interface_HGraph.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Protocol.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <XSControl_WorkSession.hxx>
#include <TDataStd_Name.hxx>

namespace ovra_step_import {

namespace {

std::string TextOf(const Handle(TCollection_HAsciiString)& text)
{
    return text.IsNull() ? std::string() : std::string(text->ToCString());
}

std::string FirstNonEmpty(const Handle(TCollection_HAsciiString)& first, const Handle(TCollection_HAsciiString)& second)
{
    const std::string text = TextOf(first);
    return text.empty() ? TextOf(second) : text;
}

} // namespace

std::mutex& StepReadMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool LoadedCleanly(STEPCAFControl_Reader& reader)
{
    // The fails of the session's complete model check, over the session's own graph (the
    // transfer that follows reuses it). The complete check list would also run the model's
    // header check, which builds a graph of the whole model once more for the header
    // entities alone, whose checks the exchange library leaves empty; the rest is the same:
    // the model-wide check (what the load recorded, then the protocol's), the load's report
    // of each erroneous entity and the integrity check of every other one.
    const Handle(XSControl_WorkSession) session = reader.ChangeReader().WS();
    if (!session->IsLoaded() || !session->ComputeGraph())
        return false;
    const Handle(Interface_InterfaceModel) model = session->Model();
    Handle(Interface_Check) global = new Interface_Check;
    global->GetMessages(model->GlobalCheck());
    if (!model->Protocol().IsNull())
        model->Protocol()->GlobalCheck(session->Graph(), global);
    if (global->HasFailed())
        return false;
    Interface_CheckTool checks(session->HGraph());
    return checks.AnalyseCheckList().IsEmpty(Standard_True) && checks.VerifyCheckList().IsEmpty(Standard_True);
}

void SetSubShapeNames(bool on)
{
    if (Interface_Static::IsPresent("read.stepcaf.subshapes.name"))
        Interface_Static::SetIVal("read.stepcaf.subshapes.name", on ? 1 : 0);
}

void LogStepRead(const std::string& text)
{
    OvraDebugLogFile::GetInstance()->dumpToFile(text);
}

std::string LabelNameUtf8(const TDF_Label& label)
{
    Handle(TDataStd_Name) name;
    if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name))
        return std::string();
    // No replacement character: the conversion writes UTF-8.
    return TCollection_AsciiString(name->Get()).ToCString();
}

std::string StepEntityName(const Handle(Standard_Transient)& entity)
{
    if (const auto item = Handle(StepRepr_RepresentationItem)::DownCast(entity))
        return TextOf(item->Name());
    if (const auto representation = Handle(StepRepr_Representation)::DownCast(entity))
        return TextOf(representation->Name());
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

} // namespace ovra_step_import
