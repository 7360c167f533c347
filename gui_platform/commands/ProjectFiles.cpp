#include "ProjectFiles.h"

#include "OvraCommandManager.h"
#include "OvraDocumentFormatController.h"

#include <QDir>
#include <QFileInfo>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <XCAFApp_Application.hxx>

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
    try {
        OCC_CATCH_SIGNALS
        TCollection_ExtendedString message;
        const PCDM_StoreStatus status = app->SaveAs(doc, ToOccPath(target.absoluteFilePath()), message);
        if (status != PCDM_SS_OK) {
            QString text = QStringLiteral("storage status %1").arg(static_cast<int>(status));
            if (message.Length() > 0)
                text += QStringLiteral(": ") + FromOcc(message);
            return fail(text);
        }
    } catch (const Standard_Failure& failure) {
        return fail(QString::fromUtf8(failure.GetMessageString()));
    }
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
