// The global and quick collision checks and their settings.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "CollisionResultTable.h"
#include "CollisionSettings.h"
#include "DrawerOutput.h"
#include "InterferenceChecker.h"
#include "OvraCollisionConfigDialog.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>

#include <functional>
#include <memory>
#include <optional>

namespace {

using edit_slots::Trace;

// The text is passed as the argument of "%s" in the local 8-bit encoding, so a '%' in it is not
// read as a directive.
void Dump(const QString& text)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", text.toLocal8Bit().constData());
}

using Search = std::function<std::vector<OvraCollisionResult>(const InterferenceChecker::CollisionProgress&,
                                                              OvraCollisionMetrics*)>;

// The results and metrics are filled by the search, the metrics through the pointer it is given.
// The cancel flag is set only by the progress callback.
struct CheckRun
{
    std::vector<OvraCollisionResult> results;
    OvraCollisionMetrics metrics;
    bool cancelled = false;
};

// Runs the search under an application-modal progress dialog. The engine calls back on this
// thread after its parallel phase; a cancel cannot stop it, it only marks the run.
CheckRun RunWithProgress(QWidget* parent, const QString& text, int minimumDurationMs, const Search& search)
{
    CheckRun run;
    // The dialog's range is 0 to 100 percent. The unique_ptr deletes it when the function returns,
    // even though it also has a parent.
    auto progress = std::make_unique<QProgressDialog>(text, SarnTopGUIManager::tr("Cancel"), 0, 100, parent);
    progress->setWindowModality(Qt::ApplicationModal);
    // The dialog appears only if the run lasts longer than this many milliseconds.
    progress->setMinimumDuration(minimumDurationMs);
    QProgressDialog* dialog = progress.get();
    // The callback writes through this reference into the run that is returned, so a cancel is
    // still visible to the caller.
    bool& cancelled = run.cancelled;
    const InterferenceChecker::CollisionProgress callback = [dialog, &cancelled](int done, int total) {
        // The product is formed in long long so that done * 100 cannot overflow int. With done=3
        // and total=8 the value is 300/8=37; a total of 0 gives 0.
        const int value = total < 1 ? 0 : static_cast<int>(static_cast<long long>(done) * 100 / total);
        dialog->setValue(value);
        // Events are processed here so the dialog can repaint and a click on Cancel can register
        // while the search still holds the thread.
        QApplication::processEvents();
        if (dialog->wasCanceled())
            cancelled = true;
    };
    run.results = search(callback, &run.metrics);
    // Reaching the maximum closes the dialog under QProgressDialog's default autoClose.
    progress->setValue(100);
    return run;
}

// %1 is the collision count, %2 the seconds with two decimals (1.236 prints as 1.24), %3 the
// evaluated pairs and %4 the candidate pairs.
QString FinishLine(const QString& pattern, const CheckRun& run)
{
    return QString(pattern).arg(QString::number(run.results.size()), QString::number(run.metrics.seconds, 'f', 2),
                                QString::number(run.metrics.evaluatedPairs),
                                QString::number(run.metrics.candidatePairs));
}

} // namespace

void SarnTopGUIManager::m_Slot_On_GlobalInterference()
{
    Trace("m_Slot_On_GlobalInterference");
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    // The count is taken over every shape in the document, not the selection.
    if (shapes.size() < 2) {
        QMessageBox::information(m_pMainWindow, tr("Collision Check"), tr("Need at least two shapes."));
        return;
    }
    // The dialog opens with the stored settings. Closing it without a choice returns nullopt, and
    // then nothing is saved and no check runs.
    const std::optional<OvraCollisionConfig> config =
        OvraCollisionConfigDialog::getConfig(m_pMainWindow, CollisionConfigState::load());
    if (!config)
        return;
    // Stored before the run: the user chose them, whatever becomes of the check.
    CollisionConfigState::save(*config);

    // The lambda captures by reference, which holds because RunWithProgress runs the search to its
    // end before this slot continues.
    const CheckRun run = RunWithProgress(
        m_pMainWindow, tr("Collision detection in progress..."), 200,
        [&shapes, &config](const InterferenceChecker::CollisionProgress& progress, OvraCollisionMetrics* metrics) {
            return InterferenceChecker::FindCollisionsDetailed(shapes, *config, progress, metrics);
        });
    // A cancelled run has still computed its results; they are dropped, and only the log line
    // remains.
    if (run.cancelled) {
        Dump(QStringLiteral("Collision check cancelled by user."));
        return;
    }
    Dump(FinishLine(QStringLiteral("Collision check finished. Collisions: %1, Time: %2s, Pairs evaluated: %3/%4"), run));
    if (run.results.empty()) {
        QMessageBox::information(m_pMainWindow, tr("Collision Check"), tr("No collisions found."));
        return;
    }
    // The shapes are passed along with the results so the table can resolve the shapes the results
    // refer to.
    collision_table::RunResultDialog(collision_table::Kind::Detailed, m_pMainWindow, run.results, shapes, run.metrics);
}

void SarnTopGUIManager::m_Slot_On_QuickCollisionCheck()
{
    Trace("m_Slot_On_QuickCollisionCheck");
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    if (shapes.size() < 2) {
        QMessageBox::information(m_pMainWindow, tr("Quick Collision Check"), tr("Need at least two shapes."));
        return;
    }
    // The quick check uses no settings, and its dialog waits 300 ms instead of 200 before it
    // shows.
    const CheckRun run = RunWithProgress(
        m_pMainWindow, tr("Quick collision detection in progress..."), 300,
        [&shapes](const InterferenceChecker::CollisionProgress& progress, OvraCollisionMetrics* metrics) {
            return InterferenceChecker::FindCollisionsFast(shapes, progress, metrics);
        });
    if (run.cancelled) {
        Dump(QStringLiteral("Quick collision check cancelled by user."));
        return;
    }
    Dump(FinishLine(QStringLiteral("Quick collision check finished. Collisions: %1, Time: %2s, Pairs: %3/%4"), run));
    if (run.results.empty()) {
        QMessageBox::information(m_pMainWindow, tr("Quick Collision Check"), tr("No collisions found."));
        return;
    }
    collision_table::RunResultDialog(collision_table::Kind::Quick, m_pMainWindow, run.results, shapes, run.metrics);
}

// The stored settings are edited here without running a check; a rejected dialog leaves them as
// they were.
void SarnTopGUIManager::m_Slot_ShowCollisionConfig()
{
    Trace("m_Slot_ShowCollisionConfig");
    OvraCollisionConfigDialog dialog(m_pMainWindow);
    dialog.setWindowTitle(tr("Collision Detection Configuration"));
    dialog.setConfig(CollisionConfigState::load());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const OvraCollisionConfig config = dialog.config();
    CollisionConfigState::save(config);
    // The enum values are logged as their integer values.
    Dump(QStringLiteral("Collision config updated: Space=%1, Mid=%2, Fine=%3")
             .arg(QString::number(static_cast<int>(config.spaceIndex)), QString::number(static_cast<int>(config.midPhase)),
                  QString::number(static_cast<int>(config.finePhase))));
}
