#pragma once
// A control strip for the viewer's exploded view: a title, a slider and a spin box that both
// set the explode percentage (0 to 100), and a "Reset" button. Each change reaches the
// viewer's exploded-view manager once; without a manager the strip only keeps its inputs in step.

#include "ovra_gui_platform_export.h"

#include <QWidget>

class OvraExplodedViewManager;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class OVRA_GUI_PLATFORM_EXPORT OvraExplodedViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OvraExplodedViewWidget(QWidget* parent = nullptr);
    ~OvraExplodedViewWidget() override;

    // Not owned; null detaches.
    void SetExplodeManager(OvraExplodedViewManager* manager) { m_explodeManager = manager; }

    QSlider* Slider() const { return m_slider; }
    QSpinBox* SpinBox() const { return m_spinBox; }
    QPushButton* ResetButton() const { return m_resetButton; }
    QLabel* TitleLabel() const { return m_titleLabel; }

private Q_SLOTS:
    void OnSliderChanged(int value);
    void OnSpinBoxChanged(int value);
    void OnResetClicked();

private:
    void SetupUI();

    QSlider* m_slider = nullptr;
    QSpinBox* m_spinBox = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    OvraExplodedViewManager* m_explodeManager = nullptr;
};
