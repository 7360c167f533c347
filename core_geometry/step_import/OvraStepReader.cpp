#include "OvraStepReader.h"

#include "StepReadSupport.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <stdexcept>

using namespace ovra_step_import;

OvraStepReader::OvraStepReader() : m_cafDocument(new TDocStd_Document("MDTV-CAF")) {}

OvraStepReader::~OvraStepReader() = default;

void OvraStepReader::SetInputFileName(const QString& path)
{
    m_inputFileName = path;
}

std::map<std::string, TopoDS_Shape> OvraStepReader::GetImportShapesMap() const
{
    return m_shapesByName;
}

void OvraStepReader::Run()
{
    try {
        readStepsCAF();
    } catch (const std::exception& error) {
        // The text the caller of Run gets is also what ReadSynchronously's caller reads.
        const std::string text = std::string("Error reading STEP file: ") + error.what();
        m_readSucceeded = false;
        m_lastError = QString::fromStdString(text);
        throw std::runtime_error(text);
    } catch (const Standard_Failure& failure) {
        m_readSucceeded = false;
        m_lastError = QString::fromLocal8Bit(failure.GetMessageString());
        throw;
    }
    m_readSucceeded = true;
    m_lastError.clear();
}

void OvraStepReader::run()
{
    // A failure on the reader's own thread must not end the process: it stays in the
    // success flag and the error text.
    try {
        Run();
    } catch (...) {
        m_readSucceeded = false;
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("Error reading STEP file");
    }
}

void OvraStepReader::readStepsCAF()
{
    const std::lock_guard<std::mutex> lock(StepReadMutex());
    STEPCAFControl_Reader reader;
    reader.SetColorMode(Standard_True);
    reader.SetLayerMode(Standard_True);
    reader.SetNameMode(Standard_True);
    if (reader.ReadFile(m_inputFileName.toUtf8().constData()) != IFSelect_RetDone)
        throw std::runtime_error("Failed to read STEP file");
    // The XCAF read leaves sub-shape names on for the process; a broken file reads without.
    if (!LoadedCleanly(reader))
        SetSubShapeNames(false);
    if (!reader.Transfer(m_cafDocument))
        throw std::runtime_error("Failed to transfer STEP file to document");

    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(m_cafDocument->Main());
    TDF_LabelSequence freeShapes;
    shapes->GetFreeShapes(freeShapes);
    for (const TDF_Label& label : freeShapes) {
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        if (!shape.IsNull())
            m_shapesByName[getLabelName(label)] = shape;
    }
}

std::string OvraStepReader::getLabelName(TDF_Label label) const
{
    // An empty name counts as none: every unnamed shape keeps a key of its own.
    const std::string name = LabelNameUtf8(label);
    if (!name.empty())
        return name;
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}
