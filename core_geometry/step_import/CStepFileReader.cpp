/*
 * Implements the read entry points and the moves of the shape records. `run` clears every earlier
 * result and stale flag and takes the object-name setting, then relies on the XCAF read. That read
 * turns any thrown value into an error text and succeeds only when it yields a non-null shape. The
 * plain read is a fallback that keeps an error already set.
 */
#include "CStepFileReader.h"

#include "OvraEnvVariableSet.h"

#include <QDeadlineTimer>
#include <Standard_Failure.hxx>

#include <exception>

// Colours and the flag are copied; the source's strings and shape are emptied explicitly, because
// a move alone does not promise that.
StepShapeData::StepShapeData(StepShapeData&& other) noexcept
    : shape(std::move(other.shape)),
      name(std::move(other.name)),
      colorR(other.colorR),
      colorG(other.colorG),
      colorB(other.colorB),
      hasColor(other.hasColor),
      info(std::move(other.info))
{
    other.shape.Nullify();
    other.name.clear();
    other.info.clear();
}

StepShapeData& StepShapeData::operator=(StepShapeData&& other) noexcept
{
    // Without this guard the clearing below would empty the object itself.
    if (this == &other)
        return *this;
    shape = std::move(other.shape);
    name = std::move(other.name);
    colorR = other.colorR;
    colorG = other.colorG;
    colorB = other.colorB;
    hasColor = other.hasColor;
    info = std::move(other.info);
    other.shape.Nullify();
    other.name.clear();
    other.info.clear();
    return *this;
}

CStepFileReader::CStepFileReader() : QThread(nullptr) {}

CStepFileReader::~CStepFileReader() = default;

void CStepFileReader::SetInputFileName(QString path)
{
    m_inputFileName = std::move(path);
    // Only the flags are reset here; the shapes of the previous read stay until the next run.
    m_replayPayloadStoreReady = false;
    m_replaySummaryReady = false;
    m_replayFeaturesReady = false;
    m_readSucceeded = false;
    m_lastError.clear();
}

bool CStepFileReader::ReadSynchronously()
{
    // Waiting first keeps the worker and this call from writing the same members at once.
    if (isRunning())
        wait(QDeadlineTimer(QDeadlineTimer::Forever));
    // Calling run directly, not start, executes the read on the calling thread.
    run();
    return m_readSucceeded;
}

bool CStepFileReader::ReadSucceeded() const
{
    return m_readSucceeded;
}

QString CStepFileReader::GetLastError() const
{
    return m_lastError;
}

void CStepFileReader::SetLastErrorFromLatin1(const char* text)
{
    // A null pointer leaves the error empty.
    m_lastError = text ? QString::fromLatin1(text) : QString();
}

std::vector<StepShapeData>& CStepFileReader::GetImportShapeDataList()
{
    return m_shapeDataList;
}

std::map<std::string, TopoDS_Shape> CStepFileReader::GetImportShapesMap()
{
    // Returns a copy, unlike the shape list above, which the caller can change in place.
    return m_shapesByName;
}

void CStepFileReader::run()
{
    // The setting is taken at every read, so a change applies to the next one.
    m_readObjectName = OvraEnvVariableSet::isReadSTEPObjectName();
    m_replaySummaryReady = false;
    m_replayFeaturesReady = false;
    m_replayPayloadStoreReady = false;
    m_readSucceeded = false;
    m_lastError.clear();
    // Clearing before the read means a failed read leaves no shapes from an earlier file.
    m_shapesByName.clear();
    m_shapeDataList.clear();
    m_assemblyRoots.clear();
    m_assemblyDefinitions.clear();
    // A crash inside the exchange library is the process crash handler's: the read keeps
    // no signal guard of its own. Thrown exceptions all end as an error text.
    m_readSucceeded = TryReadStepWithXCAF();
}

bool CStepFileReader::TryReadStepWithXCAF()
{
    try {
        readStepWithXCAF(m_inputFileName);
        // A read that throws nothing but yields only null shapes still fails.
        if (HasImportedShapes())
            return true;
        m_lastError = QStringLiteral("XCAF reader returned no shapes");
    } catch (const Standard_Failure& failure) {
        m_lastError = QString::fromLocal8Bit(failure.GetMessageString());
    } catch (const std::string& text) {
        m_lastError = QString::fromStdString(text);
    } catch (const std::exception& error) {
        m_lastError = QString::fromLocal8Bit(error.what());
    } catch (...) {
        m_lastError = QStringLiteral("XCAF reader failed");
    }
    return false;
}

bool CStepFileReader::TryReadStepsMapNew()
{
    // Keeps the first error: if the XCAF read failed with text X and this read fails too, the
    // error still reads X.
    const auto setOnce = [this](const QString& text) {
        if (m_lastError.isEmpty())
            m_lastError = text;
    };
    try {
        readStepsMapNew(m_inputFileName, true);
        if (HasImportedShapes())
            return true;
        setOnce(QStringLiteral("basic STEP reader returned no shapes"));
    } catch (const Standard_Failure& failure) {
        setOnce(QString::fromLocal8Bit(failure.GetMessageString()));
    } catch (const std::string& text) {
        setOnce(QString::fromStdString(text));
    } catch (const std::exception& error) {
        setOnce(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        setOnce(QStringLiteral("basic STEP reader failed"));
    }
    return false;
}

const std::vector<AssemblyTreeNode>& CStepFileReader::GetAssemblyRoots() const
{
    return m_assemblyRoots;
}

const AssemblyTreeMgr::Definitions& CStepFileReader::GetAssemblyDefinitions() const
{
    return m_assemblyDefinitions;
}

void CStepFileReader::PublishAssemblyTree() const
{
    AssemblyTreeMgr& tree = AssemblyTreeMgr::GetInstance();
    // The whole tree is replaced, so a read without a tree leaves the manager empty.
    tree.Clear();
    tree.SetDefinitions(m_assemblyDefinitions);
    tree.SetRoots(m_assemblyRoots);
}

bool CStepFileReader::HasImportedShapes() const
{
    // Both containers are checked because the plain read fills only the name map.
    for (const StepShapeData& data : m_shapeDataList)
        if (!data.shape.IsNull())
            return true;
    for (const auto& entry : m_shapesByName)
        if (!entry.second.IsNull())
            return true;
    return false;
}
