// The steps of the program's start-up.

#include "StartupSequence.h"

#include "AgentActionSessionServer.h"
#include "CoreDumpLogger.h"
#include "LanguageManager.h"
#include "OvraAppMain.h"
#include "OvraDebugSettings.h"
#include "ProgramEnvironment.h"
#include "SarnTopGUIManager.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QIcon>
#include <QMdiSubWindow>
#include <QTimer>

void PrepareProcessEnvironment()
{
    SetupPythonPath();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    CoreDumpLogger::getInstance("crash_log.txt")->registerCommonSignals();
    // A missing or unreadable file leaves the defaults.
    OvraDebugSettings::GetInstance().LoadFromFile(ExecutableDirectory() + "/debug_settings.json");
}

void ConfigureApplication(QApplication& application, const StartupScriptOptions& script,
                          const StartupAgentActionOptions& agent)
{
    application.setProperty("Tirvel.SuppressSavePromptOnClose", SuppressSavePromptOnClose(script, agent));
    QApplication::setFont(QFont(QStringLiteral("Microsoft YaHei UI"), 10));
    // No organisation: the window layout's settings live under the program's name alone.
    QCoreApplication::setApplicationName(QStringLiteral("Tirvel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tirvel"));
}

void InitializeInterfaceLanguage(QApplication& application)
{
    LanguageManager::Instance().Initialize(&application);
}

void SetApplicationIcon(QApplication&)
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/OvraAppMain/icons/app-logo.svg")));
}

bool BuildMainWindow(OvraAppMain& window)
{
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    manager->SetMainWin(&window);
    manager->InitializeAllModules();
    window.captureDefaultState();
    return window.restoreLayout();
}

AgentActionSessionServer* StartAgentSession(const StartupAgentActionOptions& agent, QApplication& application)
{
    if (agent.sessionRoot.trimmed().isEmpty())
        return nullptr;
    auto* server = new AgentActionSessionServer(agent.sessionRoot, &application);
    QString errorText;
    if (!server->start(&errorText)) {
        qWarning().noquote() << "[AgentSession]" << errorText;
        delete server;
        return nullptr;
    }
    qDebug().noquote() << "[AgentSession] Active at" << server->sessionRoot();
    QObject::connect(server, &AgentActionSessionServer::quitRequested, &application, &QCoreApplication::quit);
    return server;
}

void ShowMainWindow(OvraAppMain& window, bool layoutRestored)
{
    if (layoutRestored) {
        window.show();
    } else {
        window.applyFirstStartLayout();
        window.showMaximized();
    }
    // The CAD area was tiled while hidden, so its first resize on show tiled it again and
    // dropped the sub-window's maximised state. Maximised once more now that the area is
    // shown, the sub-window stays so through later resizes (a window manager's among them).
    if (QMdiSubWindow* cad = SarnTopGUIManager::GetInstance()->GetDEDOzadadSubWin())
        cad->showMaximized();
}

void QueueStartupWork(const StartupScriptOptions& script, const StartupAgentActionOptions& agent)
{
    QTimer::singleShot(0, StartupTimerLambda{script, agent});
}
