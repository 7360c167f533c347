// The least a program of this kind does before it can answer: a Qt main window holding one
// VTK render window, shown, rendered once, then closed. The start benchmark times it from
// process start to exit beside the program's one-shot action.

#include "OvraVtkNativeWidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

int main(int argc, char* argv[])
{
    QSurfaceFormat::setDefaultFormat(OvraVtkNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new OvraVtkNativeWidget(&window);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(0.2, 0.3, 0.4);
    view->renderWindow()->AddRenderer(renderer);
    window.setCentralWidget(view);
    window.showMaximized();
    // Once the window is up: one render, then out.
    QTimer::singleShot(0, &application, [&]() {
        view->renderWindow()->Render();
        QCoreApplication::exit(0);
    });
    return application.exec();
}
