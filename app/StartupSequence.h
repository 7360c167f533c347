#pragma once
// The steps of the program's start-up, in the order main takes them: the interpreter needs the
// Python variables before any library starts it, the manager needs the main window, the layout
// needs the docks the manager builds, and the start-up work needs a running event loop.

#include "StartupOptions.h"

class AgentActionSessionServer;
class OvraAppMain;
class QApplication;

// Before any Qt object: Python variables, shared OpenGL contexts, the crash logger's signals
// and the debug settings beside the program.
void PrepareProcessEnvironment();

// The suppress-save-prompt property, the font and the application's names.
void ConfigureApplication(QApplication& application, const StartupScriptOptions& script,
                          const StartupAgentActionOptions& agent);

// The stored interface language, installed before the first window is built.
void InitializeInterfaceLanguage(QApplication& application);

// The application's icon.
void SetApplicationIcon(QApplication& application);

// The manager fills the window; its layout becomes the default and the saved one is applied.
// True when a saved layout was restored.
bool BuildMainWindow(OvraAppMain& window);

// With a session root: a started server, a child of the application whose quit it asks for;
// null without a root or when it could not start (logged).
AgentActionSessionServer* StartAgentSession(const StartupAgentActionOptions& agent, QApplication& application);

// As restored, else maximised with the first start's dock widths.
void ShowMainWindow(OvraAppMain& window, bool layoutRestored);

// The start-up functor on a zero-delay timer.
void QueueStartupWork(const StartupScriptOptions& script, const StartupAgentActionOptions& agent);
