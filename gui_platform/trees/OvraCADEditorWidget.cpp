#include "OvraCADEditorWidget.h"

#include "OvraAssemblyTreeMgr.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraOneShapeInfoWidget.h"
#include "SarnBasicViewer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

QTreeWidget* NewTreeWidget()
{
    auto* tree = new QTreeWidget();
    tree->setStyle(QStyleFactory::create(QStringLiteral("windows")));
    return tree;
}

QSplitter* NewLayoutSplitter(QWidget* widget)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, widget);
    layout->addWidget(splitter);
    return splitter;
}

} // namespace

OvraCADEditorWidget::OvraCADEditorWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OvraCADEditorWidgetClass"));
    resize(600, 400);
    setWindowTitle(QCoreApplication::translate("OvraCADEditorWidgetClass", "OvraCADEditorWidget"));
    QMetaObject::connectSlotsByName(this);

    m_pViewer = new SarnBasicViewer();
    m_pViewer->setWindowTitle(QStringLiteral("Tirvel"));
    m_pViewer->InitViewer();
    m_pViewer->activateWindow();

    m_pGeometryTreeMgr = new OvraGeometryTreeMgr(this);
    m_pGeometryTreeMgr->SetTreeWidget(NewTreeWidget());
    m_pGeometryGroupTreeMgr = new OvraGeometryGroupTreeMgr(this);
    m_pGeometryGroupTreeMgr->SetTreeWidget(NewTreeWidget());
    m_pAssemblyTreeMgr = new OvraAssemblyTreeMgr(this);
    m_pAssemblyTreeMgr->SetTreeWidget(NewTreeWidget());
}

OvraCADEditorWidget::~OvraCADEditorWidget()
{
    // Widgets that no layout took (a viewer-only widget's trees, or any before the layout) have
    // no Qt parent; they go with the widget.
    for (QWidget* orphan : {static_cast<QWidget*>(m_pViewer), static_cast<QWidget*>(m_pGeometryTreeMgr->GetTreeWidget()),
                            static_cast<QWidget*>(m_pGeometryGroupTreeMgr->GetTreeWidget()),
                            static_cast<QWidget*>(m_pAssemblyTreeMgr->GetTreeWidget())}) {
        if (orphan && !orphan->parent())
            delete orphan;
    }
}

void OvraCADEditorWidget::buildLayout()
{
    QSplitter* splitter = NewLayoutSplitter(this);
    splitter->addWidget(m_pGeometryTreeMgr->GetTreeWidget());
    splitter->addWidget(m_pViewer);
    auto* tabs = new QTabWidget();
    splitter->addWidget(tabs);
    m_pShapeInfoWidget = new OvraOneShapeInfoWidget();
    tabs->addTab(m_pShapeInfoWidget, tr("Shape Information"));
    tabs->addTab(m_pAssemblyTreeMgr->GetTreeWidget(), tr("Assembly"));
    tabs->addTab(m_pGeometryGroupTreeMgr->GetTreeWidget(), tr("Group"));
    tabs->setTabPosition(QTabWidget::South);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 6);
    splitter->setStretchFactor(2, 3);
    m_splitter = splitter;
    // Only a drag of a handle reports a move; the widths set here report none.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_splitMovedByUser = true; });
    splitter->show();
}

void OvraCADEditorWidget::applySplit()
{
    if (!m_splitter || m_splitter->count() != 3 || m_splitter->width() <= 0)
        return;
    const int width = m_splitter->width();
    m_splitter->setSizes({width * 3 / 12, width * 6 / 12, width - width * 3 / 12 - width * 6 / 12});
}

void OvraCADEditorWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Stretch factors only share out the room left over by the parts' size hints; the first
    // showing gives the three parts their 3 : 6 : 3 widths.
    if (m_splitter && !m_splitApplied && m_splitter->count() == 3 && m_splitter->width() > 0) {
        m_splitApplied = true;
        applySplit();
    }
}

void OvraCADEditorWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window settling after its first showing (maximised, its docks sized) resizes the
    // editor; the split stays 3 : 6 : 3 until the user sets widths of their own.
    if (m_splitApplied && !m_splitMovedByUser)
        applySplit();
}

OvraDEDOzadadWidget::OvraDEDOzadadWidget(QWidget* parent) : OvraCADEditorWidget(parent) {}

void OvraDEDOzadadWidget::buildLayout()
{
    QSplitter* splitter = NewLayoutSplitter(this);
    splitter->addWidget(m_pViewer);
    splitter->show();
}
