#pragma once
// What the command tests share: the application, a fresh document per case, a capture of
// the messages the commands report, and a command whose behaviour each case scripts.

#include "IUICommand.h"

#include <QString>

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace command_test {

// The application (offscreen) and a new XmlXCAF document with undo limit 100, created by the
// entity document; the document handle.
Handle(TDocStd_Document) StartWithDocument();

// Collects every message that reaches the message channel while it lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    const std::vector<std::pair<int, QString>>& Messages() const { return *m_messages; }
    // The texts, one per line.
    QString Text() const;
    bool Contains(const QString& text) const;

private:
    std::shared_ptr<std::vector<std::pair<int, QString>>> m_messages;
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

// A box committed in a transaction of its own; its label.
TDF_Label CommitBox(const Handle(TDocStd_Document)& doc, double size);
// Number of top-level shape labels that hold a shape now.
int ShapeCount();

// A command that does what the case says. Its document work commits the given number of
// box transactions; its Undo and Redo go through the shared document functions.
class ScriptedCommand : public IUICommand
{
public:
    explicit ScriptedCommand(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~ScriptedCommand() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    bool canExecute = true;
    int statusAfterExecute = 0;
    int transactions = 1;
    std::function<void()> onCanExecute;
    std::function<void()> onExecute;
    std::function<bool()> onUndo;
    std::function<bool()> onRedo;
    IUICommand::Hook preHook;
    IUICommand::Hook postHook;

    bool CanExecute() override
    {
        if (onCanExecute)
            onCanExecute();
        return canExecute;
    }
    void Execute() override;
    bool Undo() override
    {
        if (onUndo)
            return onUndo();
        return RunDocumentUndo(this, preHook, postHook, false);
    }
    bool Redo() override
    {
        if (onRedo)
            return onRedo();
        return RunDocumentRedo(this, preHook, postHook, false);
    }
    using IUICommand::SetStatusCode;

private:
    bool* m_destroyed;
};

} // namespace command_test
