/*
 * Helpers for the edit tests: they measure shapes by volume and bounding box, create boxes inside
 * their own document transaction, show labels, run a UI command after its status check, and answer
 * modal dialogs from a polling timer. MakeBox builds on Committed, and Dispatch returns -1 only
 * when the command refuses to run.
 */
#include "EditTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <gp_Dir.hxx>

namespace edit_test {

double Volume(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return 0.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

void Bounds(const TopoDS_Shape& shape, gp_Pnt& low, gp_Pnt& high)
{
    Bnd_Box box;
    // Neither triangulation nor shape tolerance widens the box, and the gap is set to zero, so a
    // 10 by 10 by 10 box at the origin yields corners (0,0,0) and (10,10,10).
    BRepBndLib::AddOptimal(shape, box, false, false);
    box.SetGap(0.0);
    low = box.CornerMin();
    high = box.CornerMax();
}

TopoDS_Shape ShapeAt(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
}

TDF_Label Committed(const Handle(TDocStd_Document)& doc, const std::function<TDF_Label()>& create)
{
    doc->NewCommand();
    const TDF_Label label = create();
    doc->CommitCommand();
    return label;
}

TDF_Label MakeBox(const Handle(TDocStd_Document)& doc, const gp_Pnt& base, double l, double w, double h)
{
    return Committed(doc, [&] {
        BoxShapeParaCreator creator;
        return creator.CreateBox(base, gp_Dir(0, 0, 1), l, w, h);
    });
}

void Show(const TDF_Label& label)
{
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(label);
}

int Dispatch(IUICommand& command)
{
    // Clearing the status first keeps a code from an earlier run out of the result.
    command.ResetStatus();
    if (!command.CanExecute())
        return -1;
    command.Execute();
    return command.GetStatusCode();
}

DialogCloser::DialogCloser(bool accept, std::vector<QString> texts)
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this, accept, texts] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        // Line edits are filled in the order findChildren returns them, and surplus edits or texts
        // are ignored.
        for (int i = 0; i < edits.size() && i < static_cast<int>(texts.size()); ++i)
            edits[i]->setText(texts[static_cast<std::size_t>(i)]);
        ++m_closed;
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    m_timer.start();
}

DialogCloser::~DialogCloser() = default;

} // namespace edit_test
