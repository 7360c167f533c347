/*
 * Builds and runs the modal result dialog of the collision checks in two kinds. The Detailed kind
 * adds index columns, colours Containment and offers CSV export. The quick kind has a Close button
 * instead. RunResultDialog fills a QTableWidget through BuildTable and RowTexts, one row per
 * result in the given order. The double-click and "Select All Colliding" handlers map result
 * indices back to shapes with PairShapes or CollidingShapes and hand them to SelectShapes.
 * ExportCsv reads the texts back out of the table with TableCells, so the file holds exactly what
 * the table shows.
 */
#include "CollisionResultTable.h"

#include "CollisionCsv.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <set>

namespace collision_table {

namespace {

constexpr double kNoDistance = 1e10;

QString Tr(const char* text)
{
    return SarnTopGUIManager::tr(text);
}

bool InList(const std::vector<TopoDS_Shape>& shapes, int index)
{
    // An index is usable only when it lies in [0, size); negative and too-large indices count as
    // missing shapes.
    return index >= 0 && static_cast<std::size_t>(index) < shapes.size();
}

// The solid background of the State cell; invalid for a state that keeps the table's colours.
QColor StateColour(Kind kind, OvraCollisionResult::State state)
{
    switch (state) {
    case OvraCollisionResult::Intersect:
        return QColor(255, 100, 100);
    case OvraCollisionResult::Contact:
        return QColor(255, 255, 100);
    case OvraCollisionResult::Containment:
        // Containment gets purple only in the Detailed table; the quick table leaves it
        // uncoloured.
        return kind == Kind::Detailed ? QColor(200, 100, 200) : QColor();
    default:
        return QColor();
    }
}

QStringList Headers(Kind kind)
{
    if (kind == Kind::Detailed)
        return {Tr("Index A"), Tr("Name A"), Tr("Index B"), Tr("Name B"), Tr("State"), Tr("Min Distance"),
                Tr("Overlap Volume")};
    return {Tr("Name A"), Tr("Name B"), Tr("State"), Tr("Min Distance"), Tr("Overlap Volume")};
}

QStringList RowTexts(Kind kind, const OvraCollisionResult& result, const std::vector<TopoDS_Shape>& shapes)
{
    // Column order must match Headers for the same kind, because BuildTable places texts by
    // position.
    const QString nameA = NameText(shapes, result.firstIndex);
    const QString nameB = NameText(shapes, result.secondIndex);
    const QString state = QString::fromLatin1(result.stateString());
    const QString distance = DistanceText(result.minDistance);
    const QString volume = VolumeText(result.overlapVolume);
    if (kind == Kind::Detailed)
        return {QString::number(result.firstIndex), nameA, QString::number(result.secondIndex), nameB, state, distance,
                volume};
    return {nameA, nameB, state, distance, volume};
}

} // namespace

QString DistanceText(double distance)
{
    // Four significant digits: 0.123456 gives "0.1235", 12345.6 gives "1.235e+04", and 1e10 or
    // more gives "-".
    return distance < kNoDistance ? QString::number(distance, 'g', 4) : QStringLiteral("-");
}

QString VolumeText(double volume)
{
    // Zero or a negative volume shows "-", so only a positive overlap gets a number.
    return volume > 0.0 ? QString::number(volume, 'g', 4) : QStringLiteral("-");
}

QString NameText(const std::vector<TopoDS_Shape>& shapes, int index)
{
    // A shape that is not in the list is shown by its raw index, for example -1 gives "-1".
    if (!InList(shapes, index))
        return QString::number(index);
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shapes[static_cast<std::size_t>(index)]));
}

QTableWidget* BuildTable(Kind kind, const std::vector<OvraCollisionResult>& results,
                         const std::vector<TopoDS_Shape>& shapes, QWidget* parent)
{
    const QStringList headers = Headers(kind);
    // These are the positions of "State" in the two header lists that Headers returns.
    const int stateColumn = kind == Kind::Detailed ? 4 : 2;
    auto* table = new QTableWidget(static_cast<int>(results.size()), static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    // With sorting off, a row of the table stays the row of the same index in results, which the
    // double-click handler relies on when it passes item->row() to PairShapes.
    table->setSortingEnabled(false);
    for (int row = 0; row < static_cast<int>(results.size()); ++row) {
        const OvraCollisionResult& result = results[static_cast<std::size_t>(row)];
        const QStringList texts = RowTexts(kind, result, shapes);
        // Each kind's RowTexts gives as many texts as its Headers, so every cell gets an item.
        for (int column = 0; column < texts.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        const QColor colour = StateColour(kind, result.state);
        if (colour.isValid())
            table->item(row, stateColumn)->setBackground(QBrush(colour, Qt::SolidPattern));
    }
    table->resizeColumnsToContents();
    return table;
}

QList<QStringList> TableCells(const QTableWidget* table)
{
    QList<QStringList> rows;
    rows.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // A cell without an item is exported as an empty field rather than being skipped,
            // which keeps the columns aligned.
            cells.append(item ? item->text() : QString());
        }
        rows.append(cells);
    }
    return rows;
}

std::vector<TopoDS_Shape> PairShapes(const std::vector<OvraCollisionResult>& results,
                                     const std::vector<TopoDS_Shape>& shapes, int row)
{
    std::vector<TopoDS_Shape> picked;
    // An out-of-range row gives an empty list, which SelectShapes turns into an empty selection.
    if (row < 0 || static_cast<std::size_t>(row) >= results.size())
        return picked;
    const OvraCollisionResult& result = results[static_cast<std::size_t>(row)];
    // Only indices that are in the shape list are picked, so the result has zero, one or two
    // shapes.
    for (int index : {result.firstIndex, result.secondIndex}) {
        if (InList(shapes, index))
            picked.push_back(shapes[static_cast<std::size_t>(index)]);
    }
    return picked;
}

std::vector<TopoDS_Shape> CollidingShapes(const std::vector<OvraCollisionResult>& results,
                                          const std::vector<TopoDS_Shape>& shapes)
{
    // The set removes repeats and sorts the indices: results (2,5) and (5,7) select shapes 2, 5
    // and 7 once each, in that order.
    std::set<int> indices;
    for (const OvraCollisionResult& result : results) {
        indices.insert(result.firstIndex);
        indices.insert(result.secondIndex);
    }
    std::vector<TopoDS_Shape> picked;
    for (int index : indices) {
        if (InList(shapes, index))
            picked.push_back(shapes[static_cast<std::size_t>(index)]);
    }
    return picked;
}

void SelectShapes(const std::vector<TopoDS_Shape>& shapes)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // The old selection is replaced, not extended.
    selection->ClearSelList();
    selection->AddShapesToSelectionList(shapes);
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // Mirrors the selection into trees and property panel only when the CAD editor exists.
    manager->Update_After_Selection_Changed();
    manager->HighlightSelectionInViewer();
}

QString DetailedSummary(const OvraCollisionMetrics& metrics)
{
    // Seconds are shown with two decimals: 1.234 becomes "1.23".
    return Tr("Detection time: %1s | Parts: %2 | Candidate pairs: %3")
        .arg(QString::number(metrics.seconds, 'f', 2), QString::number(metrics.partCount),
             QString::number(metrics.candidatePairs));
}

QString QuickSummary(const OvraCollisionMetrics& metrics)
{
    return Tr("Fast scan | Time: %1s | Parts: %2 | Pairs evaluated: %3")
        .arg(QString::number(metrics.seconds, 'f', 2), QString::number(metrics.partCount),
             QString::number(metrics.evaluatedPairs));
}

void RunResultDialog(Kind kind, QWidget* parent, const std::vector<OvraCollisionResult>& results,
                     const std::vector<TopoDS_Shape>& shapes, const OvraCollisionMetrics& metrics)
{
    const bool detailed = kind == Kind::Detailed;
    // Owned here rather than by the parent, so that everything in it goes when the run ends.
    std::unique_ptr<QDialog> dialog(new QDialog(parent));
    // The title's count is the number of rows, one per result.
    const QString count = QString::number(results.size());
    dialog->setWindowTitle(detailed ? Tr("Collision Results - %1 collisions found").arg(count)
                                    : Tr("Quick Collision Results - %1 collision(s) found").arg(count));
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(detailed ? DetailedSummary(metrics) : QuickSummary(metrics), dialog.get()));
    QTableWidget* table = BuildTable(kind, results, shapes, dialog.get());
    layout->addWidget(table);

    auto* buttons = new QHBoxLayout();
    QPushButton* exportButton = nullptr;
    // Export is offered only in the Detailed kind, whose seven columns match the CSV layout that
    // RowLine writes, with the names in columns 1 and 3.
    if (detailed) {
        exportButton = new QPushButton(Tr("Export CSV"), dialog.get());
        buttons->addWidget(exportButton);
    }
    auto* selectAllButton = new QPushButton(Tr("Select All Colliding"), dialog.get());
    buttons->addWidget(selectAllButton);
    buttons->addStretch();
    // The Detailed dialog has no Close button; it ends when the user closes its window.
    if (!detailed) {
        auto* closeButton = new QPushButton(Tr("Close"), dialog.get());
        buttons->addWidget(closeButton);
        QObject::connect(closeButton, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    }
    layout->addLayout(buttons);

    // Both handlers share these copies, so they do not depend on the vectors the caller passed in.
    const auto ownResults = std::make_shared<const std::vector<OvraCollisionResult>>(results);
    const auto ownShapes = std::make_shared<const std::vector<TopoDS_Shape>>(shapes);
    QObject::connect(table, &QTableWidget::itemDoubleClicked, dialog.get(),
                     [ownResults, ownShapes](QTableWidgetItem* item) {
                         const int row = item ? item->row() : -1;
                         // Repeats the range check so that a row without a result does nothing
                         // instead of clearing the selection.
                         if (row < 0 || static_cast<std::size_t>(row) >= ownResults->size())
                             return;
                         SelectShapes(PairShapes(*ownResults, *ownShapes, row));
                     });
    QObject::connect(selectAllButton, &QPushButton::clicked, dialog.get(),
                     [ownResults, ownShapes] { SelectShapes(CollidingShapes(*ownResults, *ownShapes)); });
    if (exportButton)
        QObject::connect(exportButton, &QPushButton::clicked, dialog.get(),
                         [parent, table] { ExportCsv(parent, table); });

    if (detailed)
        dialog->resize(800, 500);
    else
        dialog->resize(700, 450);
    // Blocks until the dialog closes; the unique_ptr then deletes it, together with its table,
    // buttons and the connections of the handlers.
    dialog->exec();
}

void ExportCsv(QWidget* parent, const QTableWidget* table)
{
    const QString title = Tr("Save CSV");
    // The save dialog starts in the current working folder.
    const QString path = QFileDialog::getSaveFileName(parent, title, QStringLiteral("."), Tr("CSV Files (*.csv)"));
    // A cancelled file dialog returns an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    // A write that fails after the open (a full disk, a size limit) is reported as the open
    // failure is: the file is not what the user asked for either way.
    if (!collision_csv::WriteFile(path, TableCells(table))) {
        QMessageBox::warning(parent, title, Tr("Cannot open file for writing."));
        return;
    }
    // Success is reported only when collision_csv::WriteFile confirms that every line reached the
    // file.
    QMessageBox::information(parent, title, Tr("Exported successfully."));
}

} // namespace collision_table
