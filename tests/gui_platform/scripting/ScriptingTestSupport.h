#pragma once
// What the scripting tests share: a document with named shapes, the selection, and a capture of
// the Qt debug lines the dispatcher writes.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <TopoDS_Shape.hxx>

#include <vector>

class IUICommand;

namespace scripting_test {

// The application, a fresh document, and XDG_STATE_HOME in the case's folder.
void StartScripting();

// A box of the given size at the position, committed in its own transaction and named.
TopoDS_Shape AddNamedBox(const QString& name, double size = 10.0, double x = 0.0, double y = 0.0, double z = 0.0);
// A straight edge from the first point to the second, committed and named.
TopoDS_Shape AddNamedEdge(const QString& name, double x1, double y1, double z1, double x2, double y2, double z2);
// Any shape, committed and named.
TopoDS_Shape AddNamedShape(const QString& name, const TopoDS_Shape& shape);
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

// What one argument block (or a name the dispatcher answers itself) did: its result, the debug
// lines it wrote, the failure detail and the measurement it left.
struct BlockRun
{
    bool result = false;
    QStringList lines;
    QString detail;
    QVariantMap measurement;
};

// Runs the block registered for the exact name on the given command, which stays the caller's
// (null runs the block's checks alone); edit takes the table of edit names.
BlockRun runBlock(const QString& name, const QVariantMap& args, IUICommand* command, bool edit = false);
// Runs the handler of a name the dispatcher answers itself, looked up trimmed and upper-cased.
BlockRun runAlias(const QString& name, const QVariantMap& args);

} // namespace scripting_test
