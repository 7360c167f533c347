#pragma once
// The project commands: a new document, a new project, opening, saving and closing the project
// file. None of them is undoable; the composite ones run the others directly.

#include "IUICommand.h"
#include "ovra_gui_platform_export.h"

#include <QString>

// Makes the entity document available (which makes the program's first document) and hands it
// to the main window manager. Succeeds without entering the undo stack.
class OVRA_GUI_PLATFORM_EXPORT UINewDocumentCmd : public IUICommand
{
public:
    UINewDocumentCmd();
    bool CanExecute() override { return true; }
    void Execute() override;
};

// Asks to save an open document, closes it and starts a fresh, empty document.
class OVRA_GUI_PLATFORM_EXPORT NewProjectCommand : public IUICommand
{
public:
    bool CanExecute() override { return true; }
    void Execute() override;
};

// Reads a project file and makes it the active document; the current document is closed only
// once the file has been read.
class OVRA_GUI_PLATFORM_EXPORT OpenProjectCommand : public IUICommand
{
public:
    // The file to open without a dialog; empty (the default) asks.
    void SetFilePath(const QString& path) { m_filePath = path; }
    bool CanExecute() override { return true; }
    void Execute() override;

private:
    QString m_filePath;
};

// Saves the active document to the current project file, or asks for one (save-as, or no
// current file). A failed save binds nothing to the path.
class OVRA_GUI_PLATFORM_EXPORT SaveProjectCommand : public IUICommand
{
public:
    explicit SaveProjectCommand(bool saveAs = false)
        : m_saveAs(saveAs)
    {
    }
    bool CanExecute() override { return true; }
    void Execute() override;
    // Whether the last Execute stored the document.
    bool Saved() const { return m_saved; }

private:
    bool m_saveAs = false;
    bool m_saved = false;
};

// Asks to save unsaved changes, closes the document and leaves the program without one.
class OVRA_GUI_PLATFORM_EXPORT CloseProjectCommand : public IUICommand
{
public:
    bool CanExecute() override { return true; }
    void Execute() override;
};
