#pragma once
// Brings the shapes of a CAD exchange file into the document as one undoable step. STEP files
// are read on the STEP reader's thread while a local event loop keeps the window alive (or,
// with the extended parser chosen, only listed); IGES and STL files are read in place. Every
// shape gets a label with name, colour and display mode, an entity shown in the viewer and an
// "Import" feature record.

#include "IUICommand.h"
#include "ovra_gui_platform_export.h"

#include <QDateTime>
#include <QString>
#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <TDF_Label.hxx>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CStepFileReader;
class QSettings;
class QTimer;

namespace ovra_import {
class ImportTransaction;
}

class OVRA_GUI_PLATFORM_EXPORT ImportGeometryCommand : public IUICommand
{
    Q_OBJECT

public:
    ImportGeometryCommand();
    ~ImportGeometryCommand() override;

    // The file to import without a dialog; empty (the default) asks.
    void SetFilePath(const QString& path);

    void Execute() override;
    bool CanExecute() override;
    bool Undo() override;
    bool Redo() override;

public Q_SLOTS:
    // The STEP reader finished: its shapes become document shapes.
    void m_Slot_ProcessImportedFile();
    // Progress line while the STEP reader runs.
    void m_Slot_ResutlProcess();

private:
    void ImportStepLegacy(const QString& path);
    void ImportStepExtended(const QString& path);
    void ImportIges(const QString& path, const QString& fileName);
    void ImportStl(const QString& path, const QString& fileName);
    // Label, attributes and feature record, then the entity and the viewer.
    void AddShape(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape, const std::string& name,
                  double red, double green, double blue, bool useGivenColour);
    // The geometry tree now (when the refresh flag asks), then the view after an import.
    void FinishView(bool showAxisAndGrid, bool forceRenderFirst);
    void OpenTransaction();
    void CommitTransaction();
    void AbortTransaction();
    void StopProgressTimer();
    void ExecuteImport();
    // The settings store of the running import, opened on first use.
    QSettings& Settings();

    std::unique_ptr<CStepFileReader> m_reader;
    QTimer* m_progressTimer = nullptr;
    QDateTime m_startTime;
    QDateTime m_parseEndTime;
    QString m_filePath;
    // The path of the running import (for the slot).
    QString m_importPath;
    std::unique_ptr<ovra_import::ImportTransaction> m_transaction;
    // The labels the import made and their names: a redo gives them their "Import" records
    // back, which live beside the document.
    std::vector<std::pair<TDF_Label, std::string>> m_imported;
    std::unique_ptr<QSettings> m_settings;
};
