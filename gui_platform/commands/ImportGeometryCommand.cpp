#include "ImportGeometryCommand.h"

#include "CStepFileReader.h"
#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "GeometryFileReaders.h"
#include "GeometryImport.h"
#include "OvraFaceTriangulationPicker.h"
#include "OvraShapeEntity.h"
#include "OvraShapeOctree.h"
#include "ProjectState.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "StepFileImporterWithComplexProperty.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <vector>

using ovra_commands::Dump;
using ovra_commands::Output;

namespace {

constexpr int kProgressIntervalMs = 5000;

SarnBasicViewer* GeometryViewer()
{
    return SarnTopGUIManager::GetInstance()->GetGeometryViewer();
}

struct ViewSettings
{
    bool setIso = true;
    bool showAxisGrid = true;
};

ViewSettings ReadViewSettings(QSettings& settings)
{
    ViewSettings view;
    view.setIso = settings.value(QStringLiteral("Options/Import/SetIsoView"), true).toBool();
    view.showAxisGrid = settings.value(QStringLiteral("Options/Import/ShowAxisGrid"), true).toBool();
    return view;
}

} // namespace

ImportGeometryCommand::ImportGeometryCommand() = default;

ImportGeometryCommand::~ImportGeometryCommand()
{
    // A reader still running is waited for: a thread object must not die under its thread.
    if (m_reader && m_reader->isRunning())
        m_reader->wait();
}

void ImportGeometryCommand::SetFilePath(const QString& path)
{
    m_filePath = path;
}

bool ImportGeometryCommand::CanExecute()
{
    if (!ShapeDocMgr::GetInstance()->GetDoc().IsNull())
        return true;
    Output(2, tr("Document is empty"));
    return false;
}

bool ImportGeometryCommand::Undo()
{
    return RunDocumentUndo(this, {}, {}, true);
}

bool ImportGeometryCommand::Redo()
{
    return RunDocumentRedo(
        this, {},
        [this] {
            FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            for (const auto& imported : m_imported) {
                if (!labels->GetShapeByLabel(imported.first).IsNull() && !history.GetFeatureByLabel(imported.first))
                    history.AddFeature("Import", imported.second, imported.first, {});
            }
        },
        true);
}

QSettings& ImportGeometryCommand::Settings()
{
    if (!m_settings)
        m_settings = MakeProductSettings();
    return *m_settings;
}

void ImportGeometryCommand::Execute()
{
    // One settings store for the whole run: opening one looks the files up again, and a store
    // sees every change made in the process. Closed at the end, which writes what changed.
    m_settings = MakeProductSettings();
    ExecuteImport();
    m_settings.reset();
}

void ImportGeometryCommand::ExecuteImport()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        SetStatusCode(3);
        return;
    }

    QSettings* settings = &Settings();
    const QString defaultFolder =
        settings->value(QStringLiteral("Options/Import/DefaultImportDirectory"), QDir::homePath()).toString();
    const bool remember = settings->value(QStringLiteral("Options/Import/RememberLastImportDirectory"), true).toBool();
    const QString startFolder =
        remember ? settings->value(QStringLiteral("LastFilePath"), defaultFolder).toString() : defaultFolder;

    QString path = m_filePath;
    if (path.isEmpty()) {
        // BREP is not offered: nothing reads it into the document.
        path = QFileDialog::getOpenFileName(nullptr, tr("Open File"), startFolder,
                                            QStringLiteral("STEP (*.step *.stp);;IGS (*.igs *.iges);;"
                                                           "ACIS (*.sat *.sab);;Parasolid (*.x_t *.x_b);;"
                                                           "STL (*.stl)"));
        if (path.isEmpty())
            return;
    }
    const QFileInfo info(path);
    // Rewriting an unchanged folder would only schedule a write of the whole store.
    const QString lastFolderKey = QStringLiteral("LastFilePath");
    if (remember && (!settings->contains(lastFolderKey) || settings->value(lastFolderKey).toString() != info.absolutePath()))
        settings->setValue(lastFolderKey, info.absolutePath());

    const QString fileName = info.fileName();
    const QString suffix = info.suffix().toUpper();
    Output(0, tr("! Importing file: %1").arg(path));
    // The times in UTC: only whole seconds between them are reported, and the local time
    // costs a time zone look-up on every reading.
    m_startTime = QDateTime::currentDateTimeUtc();
    m_importPath = path;

    delete m_progressTimer;
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &ImportGeometryCommand::m_Slot_ResutlProcess);
    m_progressTimer->start(kProgressIntervalMs);
    const int parser = settings->value(QStringLiteral("Options/Import/StepParser"), 1).toInt();

    if (suffix == QLatin1String("STEP") || suffix == QLatin1String("STP")) {
        if (parser == 1)
            ImportStepLegacy(path);
        else if (parser == 2)
            ImportStepExtended(path);
        StopProgressTimer();
    } else if (suffix == QLatin1String("IGS") || suffix == QLatin1String("IGES")) {
        ImportIges(path, fileName);
    } else if (suffix == QLatin1String("STL")) {
        ImportStl(path, fileName);
    } else if (suffix == QLatin1String("SAT") || suffix == QLatin1String("SAB")) {
        StopProgressTimer();
        Output(2, tr("SAT is supported, but SAB file is not supported yet"));
    } else if (suffix == QLatin1String("X_T") || suffix == QLatin1String("X_B")) {
        StopProgressTimer();
        Output(2, tr("X_T/X_B file is not supported yet"));
    } else {
        StopProgressTimer();
        SetStatusCode(2);
        Output(2, tr("Unsupported file type"));
    }
}

void ImportGeometryCommand::ImportStepLegacy(const QString& path)
{
    m_reader = std::make_unique<CStepFileReader>();
    QEventLoop loop;
    // Both are queued from the reader's thread: the document work runs first, then the loop ends.
    connect(m_reader.get(), &QThread::finished, this, &ImportGeometryCommand::m_Slot_ProcessImportedFile);
    connect(m_reader.get(), &QThread::finished, &loop, &QEventLoop::quit);
    m_reader->SetInputFileName(path);
    m_reader->start(QThread::InheritPriority);
    m_reader->wait(5);
    // The window keeps painting and the progress timer keeps running, but clicks and keys wait
    // until the import has ended: a command started from them would run inside the import's
    // step, and the import's undo would take its change along.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ImportGeometryCommand::ImportStepExtended(const QString& path)
{
    Ovra::StepFileImporterWithComplexProperty importer;
    bool read = false;
    try {
        OCC_CATCH_SIGNALS
        read = importer.ImportFile(path.toUtf8().constData());
    } catch (const Standard_Failure& failure) {
        Output(2, ovra_commands::FailureText(failure));
    }
    if (!read) {
        Output(2, tr("Failed import "));
        return;
    }
    Dump(1, tr("Successfully imported STEP file: "));
    for (const auto& item : importer.GetAssemblyItems())
        if (item)
            Dump(0, QString::fromStdString(item->info));
}

void ImportGeometryCommand::ImportIges(const QString& path, const QString& fileName)
{
    StopProgressTimer();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    OpenTransaction();
    const std::vector<TopoDS_Shape> shapes = ovra_import::ReadIgesShapes(path);
    if (shapes.empty()) {
        AbortTransaction();
        SetStatusCode(1);
        Output(2, tr("Import failed: no shapes were read from %1").arg(path));
        return;
    }
    const std::string stem = fileName.toStdString();
    for (std::size_t i = 0; i < shapes.size(); ++i)
        AddShape(doc, shapes[i], stem + "_" + std::to_string(i + 1), 0.0, 0.0, 0.0, false);
    FinishView(false, true);
    Dump(1, tr("Import finished"));
    CommitTransaction();
    SetStatusCode(0);
}

void ImportGeometryCommand::ImportStl(const QString& path, const QString& fileName)
{
    StopProgressTimer();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    OpenTransaction();
    const TopoDS_Shape shape = ovra_import::ReadStlShape(path);
    if (shape.IsNull()) {
        AbortTransaction();
        SetStatusCode(1);
        Output(2, tr("Failed to import STL"));
        return;
    }
    AddShape(doc, shape, fileName.toStdString() + "_stl_1", 0.0, 0.0, 0.0, false);
    FinishView(ReadViewSettings(Settings()).showAxisGrid, true);
    Dump(1, tr("STL import finished"));
    CommitTransaction();
    SetStatusCode(0);
}

void ImportGeometryCommand::m_Slot_ProcessImportedFile()
{
    StopProgressTimer();
    if (!m_reader)
        return;
    const ViewSettings view = ReadViewSettings(Settings());
    Output(0, tr("Parsing is done..."));
    m_parseEndTime = QDateTime::currentDateTimeUtc();
    const qint64 parseSeconds = m_startTime.secsTo(m_parseEndTime);
    Output(0, tr("Parsing done, time: %1 seconds").arg(parseSeconds));
    m_startTime = QDateTime::currentDateTimeUtc();
    Output(0, tr("Start Rendering geometry..."));

    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    std::vector<TopoDS_Shape> asRead;
    const std::vector<StepShapeData> items =
        ovra_import::StepImportItems(m_reader->GetImportShapeDataList(), m_reader->GetImportShapesMap(), &asRead);
    if (doc.IsNull() || items.empty()) {
        SetStatusCode(1);
        Output(2, tr("Import failed: no shapes were read from %1").arg(m_importPath));
        return;
    }

    OpenTransaction();
    SarnBasicViewer* viewer = GeometryViewer();
    if (viewer)
        viewer->SetRenderImmediate(false);
    for (const StepShapeData& item : items)
        AddShape(doc, item.shape, item.name, item.colorR, item.colorG, item.colorB, item.hasColor);
    // The file's assembly tree comes with its shapes, here on the GUI thread that owns the
    // tree, never from the reader's thread while this command waited for it.
    m_reader->PublishAssemblyTree();
    Output(0, tr("Loading shape is done"));

    Dump(0, tr("Start build OCtree"));
    OvraShapeOctreeManager::GetInstance().ClearShapes();
    OvraShapeOctreeManager::GetInstance().AddShapes(asRead);
    Dump(0, tr("Finish build OCtree"));
    Dump(0, tr("Start build KDTree"));
    // Picks come from a viewer only, and a pick builds the data of a shape the picker does not
    // know yet. Without a viewer the data would serve nobody, and the picker would mesh every
    // face itself, since no display has meshed them: a large share of a headless import.
    if (viewer)
        OvraFaceTriangulationPicker::GetInstance()->Initialize(asRead);
    Dump(0, tr("Finish build KDTree"));

    if (IsRefreshTreeAfterExecute())
        SarnTopGUIManager::GetInstance()->m_slot_UpdateGeometryTree();
    const qint64 renderSeconds = m_startTime.secsTo(QDateTime::currentDateTimeUtc());
    Output(0, tr("Import finished, total time: %1 seconds").arg(parseSeconds + renderSeconds));
    if (viewer) {
        if (view.setIso)
            viewer->SetISO();
        if (view.showAxisGrid)
            viewer->ShowAxisAndGrid();
        viewer->ForceRenderLastTime();
        viewer->SetRenderImmediate(true);
    }
    Output(0, tr("Refresh UI shape is done"));
    CommitTransaction();
    SetStatusCode(0);
}

void ImportGeometryCommand::m_Slot_ResutlProcess()
{
    Output(0, tr("Parsing file..."));
}

void ImportGeometryCommand::AddShape(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape,
                                     const std::string& name, double red, double green, double blue,
                                     bool useGivenColour)
{
    TDF_Label label = ovra_import::AddImportedShape(doc, shape, name, red, green, blue, useGivenColour);
    if (label.IsNull())
        return;
    m_imported.emplace_back(label, name);
    SarnBasicViewer* viewer = GeometryViewer();
    if (!viewer)
        return;
    // The entity document exists whenever a window does: the first one is made at start-up.
    CoreDocument* coreDocument = CoreDocument::GetInstance();
    ShapeDocViewerTool::AddEntityShapeNoOCCDoc(coreDocument, viewer, new OvraShapeEntity(label), true, true);
}

void ImportGeometryCommand::FinishView(bool showAxisAndGrid, bool forceRenderFirst)
{
    if (IsRefreshTreeAfterExecute())
        SarnTopGUIManager::GetInstance()->m_slot_UpdateGeometryTree();
    SarnBasicViewer* viewer = GeometryViewer();
    if (!viewer)
        return;
    if (forceRenderFirst)
        viewer->ForceRenderLastTime();
    if (ReadViewSettings(Settings()).setIso)
        viewer->SetISO();
    if (showAxisAndGrid)
        viewer->ShowAxisAndGrid();
    viewer->SetRenderImmediate(true);
}

void ImportGeometryCommand::OpenTransaction()
{
    if (!m_transaction)
        m_transaction = std::make_unique<ovra_import::ImportTransaction>(ShapeDocMgr::GetInstance()->GetDoc());
}

void ImportGeometryCommand::CommitTransaction()
{
    if (m_transaction)
        m_transaction->Commit();
    m_transaction.reset();
}

void ImportGeometryCommand::AbortTransaction()
{
    if (m_transaction)
        m_transaction->Abort();
    m_transaction.reset();
}

void ImportGeometryCommand::StopProgressTimer()
{
    if (m_progressTimer)
        m_progressTimer->stop();
}
