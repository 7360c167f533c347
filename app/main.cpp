// The program Tirvel.

#include "KernelSignalRecovery.h"
#include "OvraAppMain.h"
#include "StartupSequence.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    PrepareProcessEnvironment();
    QApplication application(argc, argv);

    const StartupScriptOptions scriptOptions = ParseStartupScriptOptions();
    const StartupAgentActionOptions agentOptions = ParseStartupAgentActionOptions();
    // Before the interpreter and the kernel's printers start: a one-shot result on standard
    // output is all that goes there.
    ReserveStandardOutputForAgentResult(agentOptions);
    ConfigureApplication(application, scriptOptions, agentOptions);
    InitializeInterfaceLanguage(application);
    // After the crash logger's handlers: the kernel's handler passes a signal raised outside
    // its checkpoints on to them.
    Ovra::EnableKernelSignalRecovery();
    SetApplicationIcon(application);

    OvraAppMain window;
    const bool layoutRestored = BuildMainWindow(window);
    StartAgentSession(agentOptions, application);
    ShowMainWindow(window, layoutRestored);
    QueueStartupWork(scriptOptions, agentOptions);
    return application.exec();
}
