// The main window: its form, its saved layout and the question asked when it is closed.

#include "OvraAppMain.h"

#include "OvraProductVersion.h"
#include "SarnTopGUIManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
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

#include <algorithm>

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

// The docks a first start arranges, by their layout names.
const char* const kTreeDocks[] = {"dockTopTreeWidget", "dockFeatureHistory"};
const char* const kPropertyDock = "dock Property";
const char* const kAssistantDock = "dockAiChat";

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
    applyFirstStartLayout();
    saveLayout();
}

void OvraAppMain::applyFirstStartLayout()
{
    QDockWidget* trees[2] = {};
    for (int i = 0; i < 2; ++i) {
        trees[i] = findChild<QDockWidget*>(QString::fromLatin1(kTreeDocks[i]));
        if (!trees[i] || trees[i]->isFloating() || dockWidgetArea(trees[i]) != Qt::LeftDockWidgetArea)
            return;
    }
    QDockWidget* properties = findChild<QDockWidget*>(QString::fromLatin1(kPropertyDock));
    QDockWidget* assistant = findChild<QDockWidget*>(QString::fromLatin1(kAssistantDock));
    if (!properties || properties->isFloating() || dockWidgetArea(properties) != Qt::LeftDockWidgetArea
        || !assistant || assistant->isFloating() || dockWidgetArea(assistant) != Qt::RightDockWidgetArea)
        return;
    // The window's right edge holds a column of toolbars, the assistant asks 360 pixels and the
    // CAD editor gives its viewer half of the CAD area: a second dock column on the left would
    // leave the viewer less than a quarter of a 1280 pixel wide window. One column on the right
    // holds all: the assistant in front of the two trees (the CAD editor shows the geometry
    // tree beside the viewer), the property grid below them, with room for its values.
    addDockWidget(Qt::RightDockWidgetArea, properties, Qt::Vertical);
    for (QDockWidget* tree : trees)
        tabifyDockWidget(assistant, tree);
    assistant->raise();
    const int width = std::max(assistant->minimumWidth(), assistant->minimumSizeHint().width());
    resizeDocks({assistant, properties}, {width, width}, Qt::Horizontal);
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
