// Model information, measurement, model check and the one-shape information entries.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "DrawerOutput.h"
#include "ModelCheckAnalyzer.h"
#include "OvraDocShapesInformation.h"
#include "OvraOneShapeInfoWidget.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"
#include "TirvelMeasure.h"

#include <QMainWindow>
#include <QMap>
#include <QMessageBox>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace {

using edit_slots::Trace;

// Issue lines written to the message panel per model check; the rest are only counted.
constexpr std::size_t kLoggedIssues = 20;

// The text goes in as the argument of "%s", so any '%' inside it is printed as written and never
// read as a format directive; it is sent as UTF-8 at message level 0.
void Inform(const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", text.toUtf8().constData());
}

// A missing key or a value that is not a number reads as 0. The result has up to 10 significant
// digits, so 1234.567890123 prints as "1234.56789" and 12345678901.5 prints as "1.23456789e+10".
QString Number10(const QMap<QString, QVariant>& properties, const char* key)
{
    return QString::number(properties.value(QLatin1String(key)).toDouble(), 'g', 10);
}

} // namespace

// The dump goes only to the message panel; no dialog is shown.
void SarnTopGUIManager::m_Slot_OnDumpModelInformation()
{
    Trace("m_Slot_OnDumpModelInformation");
    Inform(QString::fromStdString(OvraDocShapesInformation::DumpModelInformation()));
}

// Each measure entry hands over to TirvelMeasure with no checks here, so that call decides what is
// measured and how the result is reported.
void SarnTopGUIManager::m_Slot_On_MeasureVolume()
{
    Trace("m_Slot_On_MeasureVolume");
    TirvelMeasure::MeasureVolume();
}

void SarnTopGUIManager::m_Slot_On_MeasureArea()
{
    Trace("m_Slot_On_MeasureArea");
    TirvelMeasure::MeasureArea();
}

void SarnTopGUIManager::m_Slot_On_MeasureLength()
{
    Trace("m_Slot_On_MeasureLength");
    TirvelMeasure::MeasureLineLength();
}

void SarnTopGUIManager::m_Slot_On_MeasureDistance()
{
    Trace("m_Slot_On_MeasureDistance");
    TirvelMeasure::MeasureDistance();
}

void SarnTopGUIManager::m_Slot_On_MeasureAngle()
{
    Trace("m_Slot_On_MeasureAngle");
    TirvelMeasure::MeasureAngle();
}

void SarnTopGUIManager::m_Slot_On_MeasureMassProps()
{
    Trace("m_Slot_On_MeasureMassProps");
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    // Zero shapes, or two or more, stop here with a message box, and nothing is computed.
    if (selection.size() != 1) {
        QMessageBox::information(m_pMainWindow, tr("Mass Properties"), tr("Select exactly one shape."));
        return;
    }
    const QMap<QString, QVariant> properties = TirvelMeasure::ComputeMassProperties(selection.front());
    // An empty map is the only failure sign checked. A map that lacks one of the keys used below
    // prints 0 for that key through Number10.
    if (properties.isEmpty()) {
        QMessageBox::warning(m_pMainWindow, tr("Mass Properties"), tr("Failed to compute mass properties."));
        return;
    }
    // The multi-argument arg fills %1 to %6 in one pass, so a value whose text contains "%2" is
    // not substituted again.
    const QString text = tr("Mass properties: volume=%1, area=%2, linear=%3, center=(%4, %5, %6)")
                             .arg(Number10(properties, "volume"), Number10(properties, "surfaceArea"),
                                  Number10(properties, "linearMass"), Number10(properties, "centerOfMassX"),
                                  Number10(properties, "centerOfMassY"), Number10(properties, "centerOfMassZ"));
    // The same text goes to the panel before the dialog, so the result stays in the log after the
    // box is closed.
    Inform(text);
    QMessageBox::information(m_pMainWindow, tr("Mass Properties"), text);
}

void SarnTopGUIManager::m_Slot_RunModelCheck()
{
    Trace("m_Slot_RunModelCheck");
    // The check covers the selection when there is one; an empty selection falls back to every
    // shape in the document.
    std::vector<TopoDS_Shape> shapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (shapes.empty())
        shapes = ShapeLabelMgr::GetAllShapes();
    if (shapes.empty()) {
        QMessageBox::information(m_pMainWindow, tr("Model Check"), tr("No shapes available for model check."));
        return;
    }
    const ModelCheckReport report = ModelCheckAnalyzer::Analyze(shapes, ModelCheckOptions());
    const QString summary =
        tr("Model check finished.\nChecked shapes: %1\nIssues: %2\nCritical: %3\nWarning: %4\nInfo: %5")
            .arg(QString::number(report.shapeCount), QString::number(report.issueCount),
                 QString::number(report.criticalCount), QString::number(report.warningCount),
                 QString::number(report.infoCount));
    Inform(summary);
    const QString issuePattern = tr("[%1] shape=%2 entity=%3 code=%4 category=%5 message=%6");
    // The log is capped while the summary counts every issue. For example, 35 issues give 20 lines
    // plus the notice below; exactly 20 issues give 20 lines and no notice.
    const std::size_t logged = std::min(report.issues.size(), kLoggedIssues);
    for (std::size_t i = 0; i < logged; ++i) {
        const ModelCheckIssue& issue = report.issues[i];
        // One pass over the pattern: an analyzer text holding "%2" stays as it is.
        Inform(issuePattern.arg(QString::fromStdString(issue.severity), QString::number(issue.shapeIndex),
                                QString::number(issue.entityIndex), QString::fromStdString(issue.code),
                                QString::fromStdString(issue.category), QString::fromStdString(issue.message)));
    }
    if (report.issues.size() > kLoggedIssues)
        Inform(QStringLiteral("Model check: more issues omitted from log."));
    // The dialog comes last, after every log line has been written.
    QMessageBox::information(m_pMainWindow, tr("Model Check"), summary);
}

void SarnTopGUIManager::m_Slot_OnShowOneShape()
{
    Trace("m_Slot_OnShowOneShape");
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    // Unlike mass properties, a wrong selection count is reported only in the message panel.
    if (selection.size() != 1) {
        Inform(QStringLiteral("Select only one shape to display its information"));
        return;
    }
    // With no info widget nothing is shown, and the slot ends silently.
    if (OvraOneShapeInfoWidget* info = GetOneShapeInfoWidget()) {
        info->ShowShape(selection.front());
        info->show();
    }
}
