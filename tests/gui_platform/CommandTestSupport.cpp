/*
 * Helpers for command tests. StartWithDocument brings up the GUI application and the document
 * singletons, then returns the shape document that the other helpers work on. CommitBox adds one
 * box inside its own open/commit pair on that document. ShapeCount counts the shape labels that
 * hold a non-null shape. MessageCapture records DrawerOutput messages from construction to
 * destruction. ScriptedCommand::Execute runs an optional callback, commits a set number of boxes
 * and then sets its status.
 */
#include "CommandTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "CoreDocument.h"
#include "DrawerOutput.h"
#include "OvraGuiTestApplication.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QMetaObject>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace command_test {

// The application must exist first. CoreDocument::GetInstance is called only so that its instance
// is created before the shape document is fetched.
Handle(TDocStd_Document) StartWithDocument()
{
    ovra_test::GuiApplication();
    CoreDocument::GetInstance();
    return ShapeDocMgr::GetInstance()->GetDoc();
}

struct MessageCapture::Connection
{
    QMetaObject::Connection handle;
};

// The vector sits behind a shared_ptr and the lambda captures its own copy of that pointer, so the
// storage stays valid for as long as the connection can still fire.
MessageCapture::MessageCapture()
    : m_messages(std::make_shared<std::vector<std::pair<int, QString>>>())
    , m_connection(std::make_unique<Connection>())
{
    auto messages = m_messages;
    m_connection->handle = QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage,
                                            [messages](int level, QString text) {
                                                messages->emplace_back(level, text);
                                            });
}

MessageCapture::~MessageCapture()
{
    // Disconnecting here stops any message from being appended once the capture is gone.
    QObject::disconnect(m_connection->handle);
}

QString MessageCapture::Text() const
{
    QStringList lines;
    for (const auto& message : *m_messages)
        lines << message.second;
    // Joins the message texts with newlines, leaving out their levels. With no messages the result
    // is an empty string.
    return lines.join(QLatin1Char('\n'));
}

bool MessageCapture::Contains(const QString& text) const
{
    for (const auto& message : *m_messages) {
        if (message.second.contains(text))
            return true;
    }
    return false;
}

TDF_Label CommitBox(const Handle(TDocStd_Document)& doc, double size)
{
    // NewCommand and CommitCommand wrap the box creation so that it lands in the document as one
    // transaction.
    doc->NewCommand();
    BoxShapeParaCreator creator;
    const TDF_Label label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), size, size, size);
    doc->CommitCommand();
    return label;
}

int ShapeCount()
{
    int count = 0;
    // A label only counts if its shape is non-null, so labels with no shape attached are not
    // included.
    for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes()) {
        if (!ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsNull())
            ++count;
    }
    return count;
}

void ScriptedCommand::Execute()
{
    if (onExecute)
        onExecute();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // Box i has side 1 + i, so transactions = 3 commits boxes of side 1, 2 and 3. Nothing is
    // committed if there is no document.
    for (int i = 0; i < transactions && !doc.IsNull(); ++i)
        CommitBox(doc, 1.0 + i);
    // The status is set after the callback and the commits, so it is the final value whatever
    // those steps do.
    m_nStatus = statusAfterExecute;
}

} // namespace command_test
