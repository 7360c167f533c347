#pragma once
// The result tables of the collision checks and the dialogs that hold them. The detailed
// table has seven columns (indices, names, state, distance, overlap) and can be exported as
// CSV; the quick table has five. A double click on a row selects that pair's shapes, and
// "Select All Colliding" selects every shape that appears in a result. The dialogs keep their
// own copies of the results and of the searched shape list, so a change of the document while
// a dialog is open cannot move an index. GUI thread only.

#include "OvraCollisionTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>

#include <vector>

class QTableWidget;
class QWidget;

namespace collision_table {

enum class Kind { Detailed, Quick };

// 4 significant digits; "-" from 1e10 on (no distance measured).
QString DistanceText(double distance);
// 4 significant digits; "-" unless positive.
QString VolumeText(double volume);
// The document name of the shape at the index; the index in decimal when it lies outside
// the list.
QString NameText(const std::vector<TopoDS_Shape>& shapes, int index);

// The filled table: whole-row selection, alternating colours, last column stretched, columns
// sized to their contents, no sorting.
QTableWidget* BuildTable(Kind kind, const std::vector<OvraCollisionResult>& results,
                         const std::vector<TopoDS_Shape>& shapes, QWidget* parent);

// Every row's cell texts as the table shows them now.
QList<QStringList> TableCells(const QTableWidget* table);

// The two shapes of the row's pair that lie inside the list (first, then second); nothing for
// a row outside the results.
std::vector<TopoDS_Shape> PairShapes(const std::vector<OvraCollisionResult>& results,
                                     const std::vector<TopoDS_Shape>& shapes, int row);
// Every shape named by a result, each once, in ascending index order.
std::vector<TopoDS_Shape> CollidingShapes(const std::vector<OvraCollisionResult>& results,
                                          const std::vector<TopoDS_Shape>& shapes);
// Replaces the selection with the shapes and shows it in the views and the viewer.
void SelectShapes(const std::vector<TopoDS_Shape>& shapes);

// The summary line, 2 decimals for the seconds.
QString DetailedSummary(const OvraCollisionMetrics& metrics);
QString QuickSummary(const OvraCollisionMetrics& metrics);

// Builds the result dialog, runs it modally and destroys it with everything in it.
void RunResultDialog(Kind kind, QWidget* parent, const std::vector<OvraCollisionResult>& results,
                     const std::vector<TopoDS_Shape>& shapes, const OvraCollisionMetrics& metrics);

// "Export CSV" of the detailed dialog: asks for a file and writes the table's rows.
void ExportCsv(QWidget* parent, const QTableWidget* table);

} // namespace collision_table
