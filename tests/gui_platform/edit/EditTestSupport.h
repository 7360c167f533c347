#pragma once
// What the editing tests share beyond the command support: primitives committed in
// transactions of their own, volumes and bounding boxes, and the command run as the scripting
// dispatcher runs it.

#include "CommandTestSupport.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace edit_test {

double Volume(const TopoDS_Shape& shape);
// Corners of the shape's bounding box, without enlargement.
void Bounds(const TopoDS_Shape& shape, gp_Pnt& low, gp_Pnt& high);
TopoDS_Shape ShapeAt(const TDF_Label& label);
// Runs `create` inside one committed OCAF command; its label.
TDF_Label Committed(const Handle(TDocStd_Document)& doc, const std::function<TDF_Label()>& create);
// A box at `base` with the sizes, committed.
TDF_Label MakeBox(const Handle(TDocStd_Document)& doc, const gp_Pnt& base, double l, double w, double h);
// The label's shape shown through the main window manager (entity, actor, plain record).
void Show(const TDF_Label& label);
// ResetStatus, CanExecute, Execute: the status, or -1 when refused.
int Dispatch(IUICommand& command);

// Closes the next modal dialog that shows while it lives: its line edits get the texts in
// order, then it is accepted or rejected. Counts the dialogs it closed.
class DialogCloser
{
public:
    DialogCloser(bool accept, std::vector<QString> texts = {});
    ~DialogCloser();
    int Closed() const { return m_closed; }

private:
    QTimer m_timer;
    int m_closed = 0;
};

} // namespace edit_test
