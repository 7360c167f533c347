#pragma once
// What the scripting tests share: a document with named shapes, the selection, and a capture of
// the Qt debug lines the dispatcher writes.

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>

#include <vector>

namespace scripting_test {

// The application, a fresh document, and XDG_STATE_HOME in the case's folder.
void StartScripting();

// A box of the given size at the position, committed in its own transaction and named.
TopoDS_Shape AddNamedBox(const QString& name, double size = 10.0, double x = 0.0, double y = 0.0, double z = 0.0);
// A straight edge from the first point to the second, committed and named.
TopoDS_Shape AddNamedEdge(const QString& name, double x1, double y1, double z1, double x2, double y2, double z2);
void Select(const std::vector<TopoDS_Shape>& shapes);
// The names of the document's shapes, in label order.
QStringList ShapeNames();

// Collects the Qt debug lines written while it lives (and still prints them).
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    const QStringList& Lines() const;
    // Whether some line contains the text.
    bool Contains(const QString& text) const;
};

} // namespace scripting_test
