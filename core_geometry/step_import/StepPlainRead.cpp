// The plain read: shapes into the name map only, named after their STEP products on request.

#include "CStepFileReader.h"
#include "OvraEnvVariableSet.h"
#include "StepReadSupport.h"

#include <IFSelect_ReturnStatus.hxx>
#include <QFileInfo>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Iterator.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

using namespace ovra_step_import;

namespace {

// Numbers the generated names of every plain read of the process; drawn under the read lock.
int g_plainShapeNumber = 1;

} // namespace

void CStepFileReader::readStepsMapNew(QString path, bool /*flag*/)
{
    // Holds the read lock for the whole read and naming, which also guards the process-wide
    // counter of generated names; the unnamed second argument is ignored.
    const std::lock_guard<std::mutex> lock(StepReadMutex());
    m_sourceBaseName = QFileInfo(path).completeBaseName();
    STEPControl_Reader reader;
    LogStepRead("StepReader: start to ReadFile()");
    const IFSelect_ReturnStatus status = reader.ReadFile(path.toUtf8().constData());
    LogStepRead("StepReader: Finish to ReadFile()");
    // A failed read ends the call silently and leaves the map as it was.
    if (status != IFSelect_RetDone)
        return;
    LogStepRead("StepReader: start to TransferRoots()");
    // Transfer exceptions are swallowed, so the caller sees only an unchanged map.
    try {
        reader.TransferRoots();
    } catch (...) {
        return;
    }
    LogStepRead("StepReader: Finish to TransferRoots()");

    const Handle(XSControl_TransferReader) transferReader = reader.WS()->TransferReader();
    // OneShape gives the single result, or a compound that gathers several results; a non-compound
    // is named once by its entity, while a compound is split into its children.
    const TopoDS_Shape result = reader.OneShape();
    if (result.IsNull())
        return;
    if (result.ShapeType() != TopAbs_COMPOUND) {
        const Handle(Standard_Transient) entity = transferReader->EntityFromShapeResult(result, 1);
        // Without a STEP entity for the result, nothing is added.
        if (entity.IsNull())
            return;
        std::string name = m_readObjectName ? StepEntityName(entity) : std::string();
        // For example, part.step with the counter at 4 gives part_4 and moves the counter to 5;
        // the counter is never reset, so numbering continues across files.
        if (name.empty())
            name = m_sourceBaseName.toUtf8().toStdString() + "_" + std::to_string(g_plainShapeNumber++);
        m_shapesByName[name] = result;
        return;
    }
    // The children are counted only when messages go to a file, since counting costs a pass over
    // the compound.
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
        // With subgroup reading on, a child compound has its children registered and is also
        // registered itself, under its own name.
        if (OvraEnvVariableSet::isReadSTEPSubgroup() && child.ShapeType() == TopAbs_COMPOUND)
            ParseCompound(transferReader, child);
        const Handle(Standard_Transient) entity = transferReader->EntityFromShapeResult(child, 1);
        std::string name = (!entity.IsNull() && m_readObjectName) ? StepEntityName(entity) : std::string();
        if (name.empty())
            name = baseName + "_" + std::to_string(g_plainShapeNumber++);
        // An existing name is overwritten, so two children with the same product name leave only
        // the later one.
        m_shapesByName[name] = child;
    }
}
