#pragma once
// What the transform frame and query tests share: a consumed (hidden, feature-input) shape,
// the reference of a document shape, and a picture of everything a refused request must leave
// as it was.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

class TirvelAutomationService;

namespace transform_test {

// Hides the input and records a feature whose result is `result` and whose input it is.
void Consume(const TopoDS_Shape& input, const TopoDS_Shape& result);
// The entry of the shape's document label.
QString RefOf(const TopoDS_Shape& shape);

// Every shape label's name and visibility, the selection, the service's visibility snapshot,
// the sizes of its scripting object's history and of the application's undo stacks, and the
// document's undo count.
struct ServiceState
{
    std::vector<std::pair<QString, bool>> shapes;
    QStringList selection;
    QStringList snapshot;
    std::size_t scriptingHistory = 0;
    int scriptingPosition = -1;
    std::size_t undoStack = 0;
    std::size_t redoStack = 0;
    int documentUndos = 0;

    bool operator==(const ServiceState& other) const;
};
ServiceState StateOf(TirvelAutomationService& service);

// The "status" member of a result's data; empty when there is none.
QJsonObject StatusOf(const QJsonObject& result);

} // namespace transform_test
