// The main window: its form, its saved layout and the question asked when it is closed.

#include "OvraAppMain.h"

#include "OvraProductVersion.h"
#include "SarnTopGUIManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaType>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QVector3D>

namespace {

const char* const kLayoutGroup = "UiLayout";
const char* const kGeometryKey = "MainWindowGeometry";
const char* const kStateKey = "MainWindowState";
// Version of the saved dock and toolbar state: a state of another version is not applied.
constexpr int kStateVersion = 1;

void ShowCadSubWindowMaximized()
{
    if (QMdiSubWindow* cad = SarnTopGUIManager::GetInstance()->GetDEDOzadadSubWin())
        cad->showMaximized();
}

} // namespace

OvraAppMain::OvraAppMain(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags())
{
    setupUi();
    // The program's toolbars come from the manager; the form's own one goes.
    removeToolBar(m_mainToolBar);
    m_mainToolBar->hide();
    m_mainToolBar->deleteLater();
    m_mainToolBar = nullptr;

    setWindowIcon(QIcon(QStringLiteral(":/OvraAppMain/icons/app-logo.svg")));
    setWindowTitle(OvraBuildMainWindowTitle(QString()));
    qRegisterMetaType<QVector3D>("QVector3D");
}

OvraAppMain::~OvraAppMain() = default;

void OvraAppMain::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OvraAppMainClass"));
    resize(995, 642);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(m_centralWidget);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setGeometry(QRect(0, 0, 995, 21));
    setMenuBar(m_menuBar);
    m_mainToolBar = new QToolBar(this);
    m_mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    addToolBar(Qt::TopToolBarArea, m_mainToolBar);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_statusBar);
    setWindowTitle(QCoreApplication::translate("OvraAppMainClass", "Tirvel"));
    QMetaObject::connectSlotsByName(this);
}

void OvraAppMain::captureDefaultState()
{
    m_defaultState = saveState(kStateVersion);
}

bool OvraAppMain::restoreLayout()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kLayoutGroup));
    const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
    const QByteArray state = settings.value(QLatin1String(kStateKey)).toByteArray();
    settings.endGroup();

    bool restored = false;
    if (!geometry.isEmpty())
        restored = restoreGeometry(geometry);
    if (!state.isEmpty() && restoreState(state, kStateVersion))
        restored = true;
    ShowCadSubWindowMaximized();
    return restored;
}

void OvraAppMain::saveLayout()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kLayoutGroup));
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings.setValue(QLatin1String(kStateKey), saveState(kStateVersion));
    settings.endGroup();
}

void OvraAppMain::ResetUiLayoutToDefault()
{
    if (m_defaultState.isEmpty())
        captureDefaultState();
    restoreState(m_defaultState, kStateVersion);
    ShowCadSubWindowMaximized();
    saveLayout();
}

bool OvraAppMain::saveProjectBeforeClose()
{
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    manager->m_Slot_Save();
    return manager->LastSaveWroteProject();
}

void OvraAppMain::closeEvent(QCloseEvent* event)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->property("Tirvel.SuppressSavePromptOnClose").toBool()) {
        saveLayout();
        event->accept();
        return;
    }

    QMessageBox box(QMessageBox::Question, tr("Save Project"), tr("Save current project?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(tr("Yes"));
    box.button(QMessageBox::No)->setText(tr("No"));
    box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) {
        // A save that wrote nothing (cancelled or failed) keeps the window and its work.
        if (!saveProjectBeforeClose()) {
            event->ignore();
            return;
        }
        saveLayout();
        event->accept();
    } else if (answer == QMessageBox::No) {
        saveLayout();
        event->accept();
    } else {
        event->ignore();
    }
}
