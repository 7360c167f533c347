#pragma once
// Reads one STEP file into uniquely named shapes with their colours, a map from unique name to
// shape and (with the XCAF read) the file's assembly tree, on a worker thread (`start`, then
// `finished` or `wait`) or on the caller's thread (`ReadSynchronously`). The read keeps that
// tree to itself: only the importer, on the GUI thread, puts it in the process-wide tree
// (`PublishAssemblyTree`), once the file's shapes are in the document.
// Afterwards it answers the STEP replay questions about the file it read, keeping the summary,
// the feature candidates and the payload store until the next read or file name.
//
// Every read through the exchange library's STEP readers takes one process-wide lock: the
// readers share the exchange parameters. The
// owner does not touch a reader while its thread runs, and destroys none that is running.
// No thrown exception leaves `run`, `ReadSynchronously` or `TryReadStepWithXCAF`.

#include "AssemblyTreeMgr.h"
#include "ReplayCommandContract.h"
#include "StepFeatureRecognizer.h"
#include "StepGeometryPayloadStore.h"
#include "StepReplayIR.h"
#include "StepReplayPlan.h"
#include "ovra_core_geometry_export.h"

#include <QString>
#include <QThread>
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class XSControl_TransferReader;

// One imported shape.
struct OVRA_CORE_GEOMETRY_EXPORT StepShapeData
{
    TopoDS_Shape shape;
    // The unique key of the same shape in the reader's name map (UTF-8).
    std::string name;
    // 0..1, -1 without a colour.
    double colorR = -1.0;
    double colorG = -1.0;
    double colorB = -1.0;
    bool hasColor = false;
    // Spare text; no read fills it.
    std::string info;

    StepShapeData() = default;
    StepShapeData(const StepShapeData&) = default;
    StepShapeData& operator=(const StepShapeData&) = default;
    // A move leaves the source's texts empty and its shape null.
    StepShapeData(StepShapeData&& other) noexcept;
    StepShapeData& operator=(StepShapeData&& other) noexcept;
};

class OVRA_CORE_GEOMETRY_EXPORT CStepFileReader : public QThread
{
public:
    CStepFileReader();
    ~CStepFileReader() override;

    // Stores the path and marks the replay results and the last read as stale.
    void SetInputFileName(QString path);
    // Waits for a running thread, then reads on the calling thread; the read's result.
    bool ReadSynchronously();
    bool ReadSucceeded() const;
    QString GetLastError() const;
    void SetLastErrorFromLatin1(const char* text);
    std::vector<StepShapeData>& GetImportShapeDataList();
    std::map<std::string, TopoDS_Shape> GetImportShapesMap();

    // The XCAF read with names, colours and the assembly tree; false with the error text set.
    bool TryReadStepWithXCAF();
    // The plain read into the name map only; sets an error text only when there is none.
    bool TryReadStepsMapNew();

    // The assembly tree of the last XCAF read (empty before one, and after a plain read).
    const std::vector<AssemblyTreeNode>& GetAssemblyRoots() const;
    const AssemblyTreeMgr::Definitions& GetAssemblyDefinitions() const;
    // Replaces the process-wide assembly tree by the last read's. The user interface reads
    // that tree on its thread, so only the thread that owns it calls this (the GUI thread),
    // and only for a read whose shapes were imported: a read for a report, a replay or a job
    // cancelled before its import leaves the tree alone.
    void PublishAssemblyTree() const;

    // ---- replay entry points (after a read; one thread at a time) ----------------------
    Ovra::ReplayIRSummary BuildReplayIRSummary() const;
    std::string BuildReplayIRSummaryJson() const;
    std::vector<Ovra::ReplayFeatureCandidate> BuildReplayFeatureCandidates() const;
    std::string BuildReplayFeatureCandidatesJson() const;
    std::string BuildReplayManifestJson() const;
    std::string BuildReplayBundleJson() const;
    std::string BuildReplayFacePlanJson(std::uint64_t faceId) const;
    std::string BuildReplayShellPlanJson(std::uint64_t shellId) const;
    std::string BuildReplaySolidPlanJson(std::uint64_t solidId) const;
    std::string BuildReplayFaceCommandContractJson(std::uint64_t faceId) const;
    std::string BuildReplayShellCommandContractJson(std::uint64_t shellId) const;
    std::string BuildReplaySolidCommandContractJson(std::uint64_t solidId) const;
    std::string BuildReplayFaceCommandRequestsJson(std::uint64_t faceId) const;
    std::string BuildReplayShellCommandRequestsJson(std::uint64_t shellId) const;
    std::string BuildReplaySolidCommandRequestsJson(std::uint64_t solidId) const;
    std::string BuildReplayFaceBundleJson(std::uint64_t faceId) const;
    std::string BuildReplayShellBundleJson(std::uint64_t shellId) const;
    std::string BuildReplaySolidBundleJson(std::uint64_t solidId) const;
    std::string BuildReplayFacePythonScript(std::uint64_t faceId) const;
    std::string BuildReplayShellPythonScript(std::uint64_t shellId) const;
    std::string BuildReplaySolidPythonScript(std::uint64_t solidId) const;
    std::string BuildReplayManifestPythonScript() const;
    std::string ExpandReplayCurvePayloadJson(std::uint64_t curveId) const;
    std::string ExpandReplaySurfacePayloadJson(std::uint64_t surfaceId) const;
    std::string ExpandReplayFacePayloadJson(std::uint64_t faceId) const;
    std::string ExpandReplayFaceTrimPayloadJson(std::uint64_t faceId) const;
    std::string ExpandReplayShellPayloadJson(std::uint64_t shellId) const;
    std::string ExpandReplaySolidPayloadJson(std::uint64_t solidId) const;

protected:
    // The thread body; also what ReadSynchronously runs.
    void run() override;

    QString m_inputFileName;
    QString m_sourceBaseName;
    std::map<std::string, TopoDS_Shape> m_shapesByName;
    std::vector<StepShapeData> m_shapeDataList;
    bool m_readObjectName = false;
    bool m_readSucceeded = false;
    QString m_lastError;
    std::vector<AssemblyTreeNode> m_assemblyRoots;
    AssemblyTreeMgr::Definitions m_assemblyDefinitions;

private:
    enum class ReplayScope
    {
        Face,
        Shell,
        Solid
    };

    bool HasImportedShapes() const;
    void readStepWithXCAF(const QString& path);
    void readStepsMapNew(QString path, bool flag);
    void ParseCompound(const Handle(XSControl_TransferReader) & transferReader, const TopoDS_Shape& compound);

    std::vector<TopoDS_Shape> CollectReplayRootShapes() const;
    void EnsureReplaySummary() const;
    void EnsureReplayFeatures() const;
    void EnsureReplayPayloadStore() const;
    Ovra::ReplayPlan BuildReplayPlan(ReplayScope scope, std::uint64_t id) const;
    std::string BuildReplayEntityBundleJson(ReplayScope scope, std::uint64_t id) const;

    mutable bool m_replaySummaryReady = false;
    mutable Ovra::ReplayIRSummary m_replaySummary;
    mutable bool m_replayFeaturesReady = false;
    mutable std::vector<Ovra::ReplayFeatureCandidate> m_replayFeatures;
    mutable bool m_replayPayloadStoreReady = false;
    mutable Ovra::StepGeometryPayloadStore m_replayPayloadStore;
};
