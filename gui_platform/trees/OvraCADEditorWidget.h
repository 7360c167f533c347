#pragma once
// The content of the central CAD window: the 3D viewer with the geometry tree on its left and,
// on its right, tabs with the shape information, the assembly tree and the group tree. The
// extra viewer windows use OvraDEDOzadadWidget, which lays out the viewer alone.

#include "ovra_gui_platform_export.h"

#include <QWidget>

class OvraAssemblyTreeMgr;
class OvraGeometryGroupTreeMgr;
class OvraGeometryTreeMgr;
class OvraOneShapeInfoWidget;
class QResizeEvent;
class QShowEvent;
class QSplitter;
class SarnBasicViewer;

class OVRA_GUI_PLATFORM_EXPORT OvraCADEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OvraCADEditorWidget(QWidget* parent = nullptr);
    ~OvraCADEditorWidget() override;

    // Called once by the creator, right after construction.
    virtual void buildLayout();

    SarnBasicViewer* m_pViewer = nullptr;
    OvraGeometryTreeMgr* m_pGeometryTreeMgr = nullptr;
    OvraGeometryGroupTreeMgr* m_pGeometryGroupTreeMgr = nullptr;
    OvraAssemblyTreeMgr* m_pAssemblyTreeMgr = nullptr;
    // Null until the editor's layout is built; stays null in a viewer-only widget.
    OvraOneShapeInfoWidget* m_pShapeInfoWidget = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The 3 : 6 : 3 widths for the splitter's current width.
    void applySplit();

    QSplitter* m_splitter = nullptr;
    bool m_splitApplied = false;
    // Set once the user drags a handle: from then on the splitter keeps the user's widths.
    bool m_splitMovedByUser = false;
};

class OVRA_GUI_PLATFORM_EXPORT OvraDEDOzadadWidget : public OvraCADEditorWidget
{
    Q_OBJECT

public:
    explicit OvraDEDOzadadWidget(QWidget* parent = nullptr);

    void buildLayout() override;
};
