// The analysis set-up dialogs (design of experiments, parameter editor), groups, the test
// geometry of the debug menu and the entries of the simulation menus that do nothing yet.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "DOEDlg.h"
#include "DocumentStepCommand.h"
#include "DrawerOutput.h"
#include "GroupCommand.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraCommandManager.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraSelectionMgr.h"
#include "ParameterEditorDialog.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveCreateCommands.h"
#include "SarnBasicViewer.h"

#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace {

using edit_slots::Trace;

void InformOtherSlots(const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", text.toUtf8().constData());
}

// The X coordinate of the test geometry: every run of a test entry moves it 200 further to
// the left first, so the rows of successive runs stand apart. Never reset during a run.
double g_testGeometryOffset = 10.0;

enum class TestShape { Box, Cylinder, Sphere };

// One command of the kind for shape i (1 to 10) of a run at x.
IUICommand* NewTestShapeCommand(TestShape kind, double x, int i)
{
    switch (kind) {
    case TestShape::Box: {
        auto* command = new BoxCommand();
        const double values[] = {x, 20.0 + 10.0 * i, 30.0 + 10.0 * i, 4.0, 5.0, 60.0};
        command->SetParameters(values);
        return command;
    }
    case TestShape::Cylinder: {
        auto* command = new CylinderCommand();
        const double values[] = {x, 20.0 + 10.0 * i, 30.0 + 10.0 * i, 20.0, 5.0, 360.0};
        command->SetParameters(values);
        return command;
    }
    case TestShape::Sphere: {
        auto* command = new SphereCommand();
        const double values[] = {x, 20.0 + 20.0 * i, 30.0 + 30.0 * i, 10.0};
        command->SetParameters(values);
        return command;
    }
    }
    return nullptr;
}

void ShowRaiseActivate(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void SarnTopGUIManager::m_Slot_AssignMaterial()
{
    Trace("m_Slot_AssignMaterial");
    QMessageBox::warning(m_pMainWindow, QStringLiteral("Warning"), QStringLiteral("Assign Material Not implemented yet!"));
}

void SarnTopGUIManager::m_Slot_AssignBC()
{
    Trace("m_Slot_AssignBC");
    QMessageBox::warning(m_pMainWindow, QStringLiteral("Warning"), QStringLiteral("Assign BC Not implemented yet!"));
}

void SarnTopGUIManager::m_Slot_AssignExcite()
{
    Trace("m_Slot_AssignExcite");
    QMessageBox::warning(m_pMainWindow, QStringLiteral("Warning"), QStringLiteral("Assign Excite Not implemented yet!"));
}

void SarnTopGUIManager::m_Slot_ShowDOEPanel()
{
    Trace("m_Slot_ShowDOEPanel");
    if (!m_pDOEPanel) {
        // Connected once, here: a panel shown again keeps its one connection of each kind.
        m_pDOEPanel = new DOEDlg(m_pMainWindow);
        connect(m_pDOEPanel.data(), &DOEDlg::m_Signal_RegenerateGeo, this, [this] { UpdateGeometryTreeAndViewer(); });
        connect(m_pDOEPanel.data(), &DOEDlg::m_Signal_OpenParameterManager, this,
                &SarnTopGUIManager::m_Slot_ShowParameterEditor);
    }
    ShowRaiseActivate(m_pDOEPanel.data());
}

void SarnTopGUIManager::m_Slot_ShowParameterEditor()
{
    Trace("m_Slot_ShowParameterEditor");
    if (!m_pParameterEditor) {
        // A library that provides its own editor may have said how to make it.
        m_pParameterEditor = m_parameterEditorFactory ? m_parameterEditorFactory(m_pMainWindow)
                                                      : new ParameterEditorDialog(m_pMainWindow);
        if (auto* editor = qobject_cast<ParameterEditorDialog*>(m_pParameterEditor.data())) {
            connect(editor, &ParameterEditorDialog::parametersApplied, this, [this] {
                // The recompute is one step of the command manager's undo.
                RunUICommand(new DocumentStepCommand(QStringLiteral("ParameterEditor"), [] {
                    ParametricFeatureManager::GetInstance().RecomputeAllRegisteredFeatures(true);
                    return true;
                }));
                if (m_pDOEPanel)
                    m_pDOEPanel->RefreshData();
                UpdateGeometryTreeAndViewer();
            });
        }
    }
    if (!m_pParameterEditor)
        return;
    if (auto* editor = qobject_cast<ParameterEditorDialog*>(m_pParameterEditor.data()))
        editor->RefreshFromParameters();
    ShowRaiseActivate(m_pParameterEditor.data());
}

void SarnTopGUIManager::m_Slot_SetStatusBar_Right(QString text)
{
    Trace("m_Slot_SetStatusBar_Right");
    // The "Selection Status: " label that start-up puts on the status bar's right. A window
    // whose status bar was made without the manager's start-up gets that one label here.
    if (!m_pStatusRight) {
        QStatusBar* bar = GetStatusBar();
        if (!bar)
            return;
        m_pStatusRight = new QLabel(QStringLiteral("Selection Status: "));
        bar->addPermanentWidget(m_pStatusRight, 0);
    }
    m_pStatusRight->setText(text);
}

void SarnTopGUIManager::m_Slot_MakeGroup_Command()
{
    Trace("m_Slot_MakeGroup_Command");
    InformOtherSlots(tr("Make Group Command"));
    bool accepted = false;
    const QString name =
        QInputDialog::getText(m_pMainWindow, tr("Create Group"), tr("Group name:"), QLineEdit::Normal, QString(), &accepted);
    if (!accepted)
        return;
    auto* command = new MakeGroupCommand();
    command->SetRefreshTreeAfterExecute(false);
    command->SetShapes(OvraSelectionMgr::GetInstance()->GetshapeListNoptr());
    // A name of blanks leaves the command's own numbered name.
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        command->SetGroupName(trimmed.toStdString());
    RunUICommand(command);
    if (SarnBasicViewer* viewer = GetDEDOzadad())
        viewer->ForceRenderLastTime();
}

namespace {

struct TestShapeTexts
{
    const char* start;
    const char* started;
    const char* done;
};

} // namespace

static void RunTestGeometry(SarnTopGUIManager* manager, TestShape kind)
{
    static const TestShapeTexts texts[] = {
        {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Create Box Geometry"),
         QT_TRANSLATE_NOOP("SarnTopGUIManager", "Start Create Box Geometry Done"),
         QT_TRANSLATE_NOOP("SarnTopGUIManager", "Create Box Geometry Done")},
        {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Create Cylinder Geometry"),
         QT_TRANSLATE_NOOP("SarnTopGUIManager", "Start Create Cylinder Geometry Done"),
         QT_TRANSLATE_NOOP("SarnTopGUIManager", "Create Cylinder Geometry Done")},
        {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Create Sphere Geometry"),
         QT_TRANSLATE_NOOP("SarnTopGUIManager", "Start Create Sphere Geometry Done"),
         QT_TRANSLATE_NOOP("SarnTopGUIManager", "Create Sphere Geometry Done")},
    };
    const TestShapeTexts& text = texts[static_cast<int>(kind)];
    InformOtherSlots(SarnTopGUIManager::tr(text.start));
    g_testGeometryOffset -= 200.0;
    const double x = g_testGeometryOffset;
    InformOtherSlots(SarnTopGUIManager::tr(text.started));

    // Without the refresh after each command the shapes reach the viewer without a render
    // each; the one render comes after the ten.
    for (int i = 1; i <= 10; ++i) {
        IUICommand* command = NewTestShapeCommand(kind, x, i);
        command->SetRefreshTreeAfterExecute(false);
        RunUICommand(command);
    }

    if (SarnBasicViewer* viewer = manager->GetDEDOzadad())
        viewer->ForceRender();
    if (manager->GetCADEditorWidget()) {
        if (OvraGeometryTreeMgr* tree = manager->GetGeometryTreeWidgetMgr())
            tree->m_Slot_RefreshGeometryTree();
        if (OvraAssemblyTreeMgr* tree = manager->GetAssemblyTreeWidgetMgr())
            tree->m_Slot_RefreshAssemblyTree();
    }
    if (OvraFeatureTreeMgr* tree = manager->GetFeatureTreeMgr())
        tree->Refresh();
    InformOtherSlots(SarnTopGUIManager::tr(text.done));
}

void SarnTopGUIManager::m_Slot_CreateBoxGeometry()
{
    Trace("m_Slot_CreateBoxGeometry");
    RunTestGeometry(this, TestShape::Box);
}

void SarnTopGUIManager::m_Slot_CreateCylinderGeometry()
{
    Trace("m_Slot_CreateCylinderGeometry");
    RunTestGeometry(this, TestShape::Cylinder);
}

void SarnTopGUIManager::m_Slot_CreateSphereGeometry()
{
    Trace("m_Slot_CreateSphereGeometry");
    RunTestGeometry(this, TestShape::Sphere);
}
