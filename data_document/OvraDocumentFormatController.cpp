#include "OvraDocumentFormatController.h"

#include <BinDrivers.hxx>
#include <BinXCAFDrivers.hxx>
#include <Message_ProgressRange.hxx>
#include <OSD_OpenFile.hxx>
#include <PCDM_ReaderStatus.hxx>
#include <PCDM_StorageDriver.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_ExtendedString.hxx>
#include <XCAFApp_Application.hxx>
#include <XmlDrivers.hxx>
#include <XmlXCAFDrivers.hxx>

#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

void RegisterDrivers()
{
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    BinDrivers::DefineFormat(app);
    XmlDrivers::DefineFormat(app);
    BinXCAFDrivers::DefineFormat(app);
    XmlXCAFDrivers::DefineFormat(app);
}

// The path is UTF-8 text; OpenCASCADE takes it as an extended string.
TCollection_ExtendedString ToOccPath(const TCollection_AsciiString& path)
{
    return TCollection_ExtendedString(path.ToCString(), Standard_True);
}

// The storage format recorded in a file is the document's own: a document is given the
// format it is written in for the time of the write, so that the file opens again with
// the reader of that format (a binary file labelled "XmlXCAF" cannot be read back).
class StorageFormatScope
{
public:
    StorageFormatScope(const Handle(TDocStd_Document)& doc, const char* formatName)
        : m_doc(doc)
        , m_previous(doc->StorageFormat())
    {
        m_doc->ChangeStorageFormat(TCollection_ExtendedString(formatName));
    }
    ~StorageFormatScope() { m_doc->ChangeStorageFormat(m_previous); }
    StorageFormatScope(const StorageFormatScope&) = delete;
    StorageFormatScope& operator=(const StorageFormatScope&) = delete;

private:
    Handle(TDocStd_Document) m_doc;
    TCollection_ExtendedString m_previous;
};

bool SaveWithStorageDriver(const Handle(TDocStd_Document)& doc,
                           const TCollection_AsciiString& path,
                           const char* formatName,
                           const char* word)
{
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    Handle(PCDM_StorageDriver) driver;
    try {
        OCC_CATCH_SIGNALS
        driver = app->WriterFromFormat(TCollection_ExtendedString(formatName));
    } catch (const Standard_Failure&) {
        // An unknown format raises instead of answering with a null driver.
        driver.Nullify();
    }
    if (driver.IsNull()) {
        std::cerr << "Error: No storage driver for format: " << word << std::endl;
        return false;
    }
    const auto fail = [word](const char* reason) {
        std::cerr << "Error: Failed to save " << word << " document. " << reason << std::endl;
        return false;
    };
    if (doc.IsNull())
        return fail("No document");

    // The file is opened here rather than by the driver so that a failed write (a full
    // disk) shows in the stream's state: neither driver notices it on its own, and the
    // binary one does not even raise when the file cannot be opened.
    std::ofstream file;
    OSD_OpenStream(file, ToOccPath(path), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.is_open() || !file.good())
        return fail("File cannot be opened for writing");

    // The application hands out the same driver object on every lookup and the driver
    // keeps the status of its last write, so it starts clean here.
    driver->SetStoreStatus(PCDM_SS_OK);
    driver->SetIsError(Standard_False);
    try {
        OCC_CATCH_SIGNALS
        StorageFormatScope format(doc, formatName);
        Message_ProgressRange range;
        driver->Write(doc, file, range);
    } catch (const Standard_Failure& failure) {
        return fail(failure.GetMessageString());
    }

    const PCDM_StoreStatus status = driver->GetStoreStatus();
    if (status != PCDM_SS_OK || driver->IsError()) {
        const std::string reason = "Storage status: " + std::to_string(static_cast<int>(status));
        return fail(reason.c_str());
    }
    file.flush();
    file.close();
    if (file.fail())
        return fail("The file could not be written completely");

    std::cout << "Document saved successfully as " << word << ": " << path.ToCString()
              << std::endl;
    return true;
}

} // namespace

void OvraDocumentFormatController::Initialize()
{
    RegisterDrivers();
}

bool OvraDocumentFormatController::SaveDocument(const Handle(TDocStd_Document)& doc,
                                                const TCollection_AsciiString& path,
                                                Format format)
{
    RegisterDrivers();
    switch (format) {
    case Binary:
        return SaveWithStorageDriver(doc, path, "BinXCAF", "binary");
    case Xml:
        return SaveWithStorageDriver(doc, path, "XmlXCAF", "XML");
    }
    std::cerr << "Error: Unsupported format" << std::endl;
    return false;
}

bool OvraDocumentFormatController::SaveBinary(const Handle(TDocStd_Document)& doc,
                                              const TCollection_AsciiString& path)
{
    return SaveWithStorageDriver(doc, path, "BinXCAF", "binary");
}

bool OvraDocumentFormatController::SaveXML(const Handle(TDocStd_Document)& doc,
                                           const TCollection_AsciiString& path)
{
    return SaveWithStorageDriver(doc, path, "XmlXCAF", "XML");
}

bool OvraDocumentFormatController::LoadDocument(Handle(TDocStd_Document)& doc,
                                                const TCollection_AsciiString& path)
{
    RegisterDrivers();
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    const TCollection_ExtendedString occPath = ToOccPath(path);

    // The file is read into a handle of its own, so that a failed read leaves the caller's
    // handle as it was. A read that fails half-way can leave its partial document open in
    // the application (even with a null handle); such documents are closed again.
    const auto open = [&](PCDM_ReaderStatus& status) {
        std::set<const TDocStd_Document*> before;
        for (int i = 1; i <= app->NbDocuments(); ++i) {
            Handle(TDocStd_Document) existing;
            app->GetDocument(i, existing);
            before.insert(existing.get());
        }
        Handle(TDocStd_Document) opened;
        status = app->Open(occPath, opened, Message_ProgressRange());
        if (status == PCDM_RS_OK)
            return opened;
        std::vector<Handle(TDocStd_Document)> partial;
        for (int i = 1; i <= app->NbDocuments(); ++i) {
            Handle(TDocStd_Document) existing;
            app->GetDocument(i, existing);
            if (!existing.IsNull() && before.count(existing.get()) == 0)
                partial.push_back(existing);
        }
        for (Handle(TDocStd_Document)& leftover : partial)
            app->Close(leftover);
        return Handle(TDocStd_Document)();
    };

    PCDM_ReaderStatus status = PCDM_RS_OK;
    Handle(TDocStd_Document) opened;
    try {
        OCC_CATCH_SIGNALS
        opened = open(status);
        if (status == PCDM_RS_AlreadyRetrievedAndModified || status == PCDM_RS_AlreadyRetrieved) {
            if (!doc.IsNull())
                app->Close(doc);
            doc.Nullify();
            opened = open(status);
        }
    } catch (const Standard_Failure& failure) {
        std::cerr << "Error: Failed to load document. " << failure.GetMessageString() << std::endl;
        return false;
    }

    if (status != PCDM_RS_OK) {
        std::cerr << "Error: Failed to load document. Status: " << static_cast<int>(status)
                  << std::endl;
        return false;
    }
    doc = opened;
    std::cout << "Document loaded successfully: " << path.ToCString() << std::endl;
    return true;
}
