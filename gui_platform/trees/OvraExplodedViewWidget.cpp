/*
 * Builds the explode control strip and keeps its slider and spin box showing the same 0 to 100
 * value. A change in either control is copied into the other under a signal blocker, then passed
 * to the manager as a factor from 0 to 1. Reset returns both inputs to zero and calls the
 * manager's Reset instead of setting a factor.
 */
#include "OvraExplodedViewWidget.h"

#include "OvraExplodedViewManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

OvraExplodedViewWidget::OvraExplodedViewWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

OvraExplodedViewWidget::~OvraExplodedViewWidget() = default;

void OvraExplodedViewWidget::SetupUI()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    m_titleLabel = new QLabel(tr("Exploded View"), this);
    m_titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12px;"));
    layout->addWidget(m_titleLabel);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, 100);
    m_slider->setValue(0);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(10);
    row->addWidget(m_slider, 1);
    m_spinBox = new QSpinBox(this);
    m_spinBox->setRange(0, 100);
    m_spinBox->setValue(0);
    m_spinBox->setSuffix(QStringLiteral("%"));
    m_spinBox->setFixedWidth(70);
    row->addWidget(m_spinBox);
    m_resetButton = new QPushButton(tr("Reset"), this);
    m_resetButton->setFixedWidth(60);
    row->addWidget(m_resetButton);
    layout->addLayout(row);
    connect(m_slider, &QSlider::valueChanged, this, &OvraExplodedViewWidget::OnSliderChanged);
    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &OvraExplodedViewWidget::OnSpinBoxChanged);
    connect(m_resetButton, &QPushButton::clicked, this, &OvraExplodedViewWidget::OnResetClicked);
    // Eighty pixels leave room for the title and the one row of controls.
    setMaximumHeight(80);
}

void OvraExplodedViewWidget::OnSliderChanged(int value)
{
    {
        // Without the blocker, the spin box's valueChanged would run OnSpinBoxChanged, which would
        // set the slider again and send the factor a second time.
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    // Percent becomes a factor: a value of 35 sends 0.35, and 100 sends 1.0.
    if (m_explodeManager)
        m_explodeManager->SetExplodeFactor(value / 100.0);
}

void OvraExplodedViewWidget::OnSpinBoxChanged(int value)
{
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(value);
    }
    if (m_explodeManager)
        m_explodeManager->SetExplodeFactor(value / 100.0);
}

void OvraExplodedViewWidget::OnResetClicked()
{
    {
        const QSignalBlocker sliderBlocker(m_slider);
        // Both controls are blocked, so neither slot runs and the manager receives only Reset, not
        // a factor of 0 as well.
        const QSignalBlocker spinBlocker(m_spinBox);
        m_slider->setValue(0);
        m_spinBox->setValue(0);
    }
    if (m_explodeManager)
        m_explodeManager->Reset();
}
