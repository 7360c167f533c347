#pragma once
// The program's top-level window. The main window manager fills it (menus, toolbars, the CAD
// area, docks, status bar); the window itself keeps its geometry and dock layout in the
// settings group "UiLayout", resets the docks to the layout built at start-up, and asks
// whether to save the project when it is closed.

#include <QByteArray>
#include <QMainWindow>

class QCloseEvent;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

class OvraAppMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit OvraAppMain(QWidget* parent = nullptr);
    ~OvraAppMain() override;

    // Keeps the current dock and toolbar layout as the one a reset returns to.
    void captureDefaultState();
    // Applies the saved geometry and dock state; true when either was applied.
    bool restoreLayout();
    void saveLayout();
    // The layout of a first start, when nothing was restored: the trees, the property grid and
    // the assistant in one column on the right at the assistant's minimum width, so that the
    // CAD area's viewer gets a fair share of the window. Nothing when the docks are not where
    // the manager puts them.
    void applyFirstStartLayout();

public Q_SLOTS:
    // Reached by name, queued, from the menu entry "Reset UI Layout".
    void ResetUiLayoutToDefault();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    // The save chosen in the close box; true when the project was written.
    bool saveProjectBeforeClose();

    QWidget* m_centralWidget = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_mainToolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QByteArray m_defaultState;
};
