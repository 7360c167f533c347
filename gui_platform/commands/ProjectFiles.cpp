#include "ProjectFiles.h"

#include "OvraCommandManager.h"
#include "OvraDocumentFormatController.h"
#include "ScriptingObjects.h"

#include <CDM_MetaData.hxx>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <XCAFApp_Application.hxx>

#include <sstream>
#include <string>

namespace ovra_project {

namespace {

TCollection_ExtendedString ToOccPath(const QString& path)
{
    return TCollection_ExtendedString(reinterpret_cast<const Standard_ExtString>(path.utf16()));
}

QString FromOcc(const TCollection_ExtendedString& text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.ToExtString()), text.Length());
}

bool IsHeldByApplication(const Handle(XCAFApp_Application)& app, const Handle(TDocStd_Document)& doc)
{
    for (int i = 1; i <= app->NbDocuments(); ++i) {
        Handle(TDocStd_Document) held;
        app->GetDocument(i, held);
        if (held == doc)
            return true;
    }
    return false;
}

} // namespace

bool StoreDocument(const Handle(TDocStd_Document)& doc, const QString& path, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (doc.IsNull())
        return fail(QStringLiteral("no document"));
    const QFileInfo target(path);
    // The application would store "folder/name" of a directory path as a file inside it.
    if (path.trimmed().isEmpty() || target.isDir())
        return fail(QStringLiteral("the path is not a file"));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("the folder does not exist"));

    OvraDocumentFormatController::Initialize();
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    // The application's own file store does not notice a write cut short (a full disk, a
    // size limit): it would report success over a truncated file, and it overwrites the old
    // file first. The document is therefore written into memory, then the bytes go through
    // a save file that replaces the old one only when every byte reached the disk.
    const int savedTime = doc->GetSavedTime();
    const auto unsaved = [&](const QString& text) {
        doc->SetSavedTime(savedTime);
        return fail(text);
    };
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    try {
        OCC_CATCH_SIGNALS
        TCollection_ExtendedString message;
        const PCDM_StoreStatus status = app->SaveAs(doc, bytes, message);
        if (status != PCDM_SS_OK || !bytes) {
            QString text = QStringLiteral("storage status %1").arg(static_cast<int>(status));
            if (message.Length() > 0)
                text += QStringLiteral(": ") + FromOcc(message);
            return unsaved(text);
        }
    } catch (const Standard_Failure& failure) {
        return unsaved(QString::fromUtf8(failure.GetMessageString()));
    }

    const QString absolute = target.absoluteFilePath();
    const std::string content = bytes.str();
    QSaveFile file(absolute);
    // Unbuffered: a buffered save file flushes at commit and takes a short write there for a
    // complete one, whereas a direct write returns the count that really went out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return unsaved(file.errorString());
    if (file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
        file.cancelWriting();
        return unsaved(QStringLiteral("the file could not be written completely"));
    }
    if (!file.commit())
        return unsaved(file.errorString());

    // The document now belongs to the file, as after the application's own store: it counts
    // as saved, and its path is that file.
    try {
        OCC_CATCH_SIGNALS
        const QString folder = target.absolutePath();
        const Handle(CDM_MetaData) meta =
            CDM_MetaData::LookUp(app->MetaDataLookUpTable(), ToOccPath(folder), ToOccPath(target.fileName()),
                                 ToOccPath(absolute), ToOccPath(absolute), Standard_False);
        doc->SetMetaData(meta);
    } catch (const Standard_Failure&) {
        // The file is complete; only the document's record of where it lives is missing.
    }
    doc->SetSaved();
    return true;
}

Handle(TDocStd_Document) ReadDocument(const QString& path)
{
    if (path.trimmed().isEmpty() || QFileInfo(path).isDir())
        return Handle(TDocStd_Document)();
    Handle(TDocStd_Document) doc;
    const TCollection_AsciiString utf8(QFileInfo(path).absoluteFilePath().toUtf8().constData());
    if (!OvraDocumentFormatController::LoadDocument(doc, utf8) || doc.IsNull())
        return Handle(TDocStd_Document)();
    doc->SetUndoLimit(kProjectUndoLimit);
    return doc;
}

void CloseDocument(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return;
    // The commands that ran on the document hold its transactions, which cannot be released
    // once it is closed.
    OvraCommandManager::GetInstance()->ForgetDocument(doc);
    ScriptingObjects::ForgetDocument(doc);
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    try {
        OCC_CATCH_SIGNALS
        if (doc->HasOpenCommand())
            doc->AbortCommand();
        doc->BeforeClose();
        doc->ClearRedos();
        doc->ClearUndos();
        doc->SetSaved();
        if (IsHeldByApplication(app, doc))
            app->Close(doc);
    } catch (const Standard_Failure&) {
        // A document the application cannot close is dropped by its holder all the same.
    }
}

bool HasUnsavedChanges(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return false;
    return !doc->IsSaved() || doc->IsChanged();
}

bool IsSameFile(const QString& a, const QString& b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonicalFirst = first.canonicalFilePath();
    const QString canonicalSecond = second.canonicalFilePath();
    if (!canonicalFirst.isEmpty() && !canonicalSecond.isEmpty())
        return canonicalFirst == canonicalSecond;
    return QFileInfo(first.absoluteFilePath()).absoluteFilePath() == QFileInfo(second.absoluteFilePath()).absoluteFilePath();
}

} // namespace ovra_project
