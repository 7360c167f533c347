// The measurement, model check and shape information entries of the main window manager: the
// mass properties of one shape, the model check's summary, issue lines and box, the model
// information text and the one-shape information with a wrong selection.

#include "OvraModalAnswer.h"
#include "main_window/ManagerScene.h"

#include "CommandTestSupport.h"
#include "ModelCheckAnalyzer.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelMeasure.h"
#include "edit/EditTestSupport.h"

#include <QMainWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_analysis_slots_cpp {

using main_window_test::ManagerScene;
using main_window_test::StartManagerScene;
using ovra_test::AcceptDialog;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

namespace {

// Result dialogs stay up under the file dialogs their answers open, and progress dialogs come
// and go: each dialog is answered once, progress dialogs never.
ModalScript AnswerEachOnce(std::vector<ModalScript::Answer> answers)
{
    // The progress dialogs that appear during computation are passed over, and a result dialog
    // that stays up while later dialogs come is not answered twice.
    ModalScript::Options options;
    options.passProgress = true;
    options.eachOnce = true;
    return ModalScript(std::move(answers), options);
}

// Creates a box in the document at the base with sizes l, w, h and reads back its shape, which can
// then be passed to Select.
TopoDS_Shape AddBox(const Handle(TDocStd_Document)& doc, const gp_Pnt& base, double l, double w, double h)
{
    return edit_test::ShapeAt(edit_test::MakeBox(doc, base, l, w, h));
}

void Select(const std::vector<TopoDS_Shape>& shapes)
{
    // Cleared first, so each call replaces the selection instead of adding to it, and an empty
    // vector leaves nothing selected.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
}

// The level-0 messages, trace lines left out.
QStringList PanelLines(const command_test::MessageCapture& capture)
{
    QStringList lines;
    for (const auto& message : capture.Messages()) {
        // message.first is the level; the "SarnTopGUIManager::" prefix marks trace lines, which
        // are not part of what the user reads in the panel.
        if (message.first == 0 && !message.second.startsWith(QStringLiteral("SarnTopGUIManager::")))
            lines.append(message.second);
    }
    return lines;
}

} // namespace

TEST(MainWindowAnalysisMassProperties, SameTextInPanelAndBox)
{
    ManagerScene scene = StartManagerScene();
    const TopoDS_Shape box = AddBox(scene.doc, gp_Pnt(0, 0, 0), 10, 20, 30);
    Select({box});
    command_test::MessageCapture messages;
    ModalScript script = AnswerEachOnce({AcceptDialog()});
    SarnTopGUIManager::GetInstance()->m_Slot_On_MeasureMassProps();

    // For a 10×20×30 box the volume is 10·20·30=6000, the area is 2·(200+600+300)=2200, the edge
    // length is 4·(10+20+30)=240 and the centre is half of each size, (5, 10, 15).
    const QString text = QStringLiteral("Mass properties: volume=6000, area=2200, linear=240, center=(5, 10, 15)");
    EXPECT_EQ(PanelLines(messages), QStringList{text});
    EXPECT_EQ(script.Titles(), QStringList{"Mass Properties"});
    EXPECT_EQ(script.Texts(), QStringList{text});
}

TEST(MainWindowAnalysisMassProperties, TenSignificantDigits)
{
    ManagerScene scene = StartManagerScene();
    // Length 1/3 from x=0.1 gives a volume of 0.3333333333 and a centre x of 0.1+1/6=0.2666666667,
    // both cut to ten significant digits.
    const TopoDS_Shape box = AddBox(scene.doc, gp_Pnt(0.1, 0, 0), 1.0 / 3.0, 1, 1);
    Select({box});
    command_test::MessageCapture messages;
    ModalScript script = AnswerEachOnce({AcceptDialog()});
    SarnTopGUIManager::GetInstance()->m_Slot_On_MeasureMassProps();
    ASSERT_EQ(PanelLines(messages).size(), 1);
    EXPECT_TRUE(PanelLines(messages)[0].startsWith(QStringLiteral("Mass properties: volume=0.3333333333, ")))
        << PanelLines(messages)[0].toStdString();
    EXPECT_TRUE(PanelLines(messages)[0].contains(QStringLiteral("center=(0.2666666667, 0.5, 0.5)")))
        << PanelLines(messages)[0].toStdString();
}

TEST(MainWindowAnalysisMassProperties, NeedsExactlyOneShape)
{
    ManagerScene scene = StartManagerScene();
    const TopoDS_Shape a = AddBox(scene.doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape b = AddBox(scene.doc, gp_Pnt(5, 0, 0), 1, 1, 1);
    // Both an empty selection and a selection of two shapes must be refused with the same box and
    // no panel line.
    for (const std::vector<TopoDS_Shape>& selection : {std::vector<TopoDS_Shape>{}, std::vector<TopoDS_Shape>{a, b}}) {
        Select(selection);
        command_test::MessageCapture messages;
        ModalScript script = AnswerEachOnce({AcceptDialog()});
        SarnTopGUIManager::GetInstance()->m_Slot_On_MeasureMassProps();
        EXPECT_EQ(script.Titles(), QStringList{"Mass Properties"});
        EXPECT_EQ(script.Texts(), QStringList{"Select exactly one shape."});
        EXPECT_TRUE(PanelLines(messages).isEmpty());
    }
}

TEST(MainWindowAnalysisMassProperties, NullShapeFails)
{
    ManagerScene scene = StartManagerScene();
    // A null shape passes the count check but cannot be measured, so the failure box comes
    // instead.
    Select({TopoDS_Shape()});
    command_test::MessageCapture messages;
    ModalScript script = AnswerEachOnce({AcceptDialog()});
    SarnTopGUIManager::GetInstance()->m_Slot_On_MeasureMassProps();
    EXPECT_EQ(script.Titles(), QStringList{"Mass Properties"});
    EXPECT_EQ(script.Texts(), QStringList{"Failed to compute mass properties."});
    EXPECT_TRUE(PanelLines(messages).isEmpty());
}

TEST(MainWindowAnalysisModelCheck, SummaryTwentyIssueLinesAndOmission)
{
    ManagerScene scene = StartManagerScene();
    // Boxes below the short-edge length: every edge and face of them is an issue.
    AddBox(scene.doc, gp_Pnt(0, 0, 0), 0.5, 0.5, 0.5);
    AddBox(scene.doc, gp_Pnt(5, 0, 0), 0.5, 0.5, 0.5);
    const TopoDS_Shape big = AddBox(scene.doc, gp_Pnt(10, 0, 0), 10, 10, 10);
    // The expected report comes from the same analyzer with default options, so the counts are not
    // written into the test; more than 20 issues are required so that the truncation shows.
    const std::vector<TopoDS_Shape> all = ShapeLabelMgr::GetAllShapes();
    const ModelCheckReport expected = ModelCheckAnalyzer::Analyze(all, ModelCheckOptions());
    ASSERT_GT(expected.issues.size(), 20u);

    command_test::MessageCapture messages;
    ModalScript script = AnswerEachOnce({AcceptDialog()});
    SarnTopGUIManager::GetInstance()->m_Slot_RunModelCheck();

    const QString summary = QStringLiteral("Model check finished.\nChecked shapes: 3\nIssues: %1\nCritical: %2\n"
                                           "Warning: %3\nInfo: %4")
                                .arg(expected.issueCount)
                                .arg(expected.criticalCount)
                                .arg(expected.warningCount)
                                .arg(expected.infoCount);
    const QStringList lines = PanelLines(messages);
    // 22 lines: the summary, the first 20 issues, then one line saying the rest were omitted.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], summary);
    for (int i = 0; i < 20; ++i) {
        const ModelCheckIssue& issue = expected.issues[static_cast<std::size_t>(i)];
        // Severity, shape and entity are filled one at a time, and the last three fields are
        // filled in one multi-argument call.
        EXPECT_EQ(lines[i + 1], QStringLiteral("[%1] shape=%2 entity=%3 code=%4 category=%5 message=%6")
                                    .arg(QString::fromStdString(issue.severity))
                                    .arg(issue.shapeIndex)
                                    .arg(issue.entityIndex)
                                    .arg(QString::fromStdString(issue.code), QString::fromStdString(issue.category),
                                         QString::fromStdString(issue.message)));
    }
    EXPECT_EQ(lines[21], QStringLiteral("Model check: more issues omitted from log."));
    EXPECT_EQ(script.Titles(), QStringList{"Model Check"});
    EXPECT_EQ(script.Texts(), QStringList{summary});

    // With a selection only the selected shapes are checked.
    Select({big});
    command_test::MessageCapture selected;
    ModalScript again = AnswerEachOnce({AcceptDialog()});
    SarnTopGUIManager::GetInstance()->m_Slot_RunModelCheck();
    ASSERT_FALSE(PanelLines(selected).isEmpty());
    EXPECT_TRUE(PanelLines(selected)[0].startsWith(QStringLiteral("Model check finished.\nChecked shapes: 1\n")));
    EXPECT_FALSE(PanelLines(selected).contains(QStringLiteral("Model check: more issues omitted from log.")));
}

TEST(MainWindowAnalysisModelCheck, EmptyModel)
{
    ManagerScene scene = StartManagerScene();
    // The fresh document from the scene has no shapes, which this case depends on.
    ASSERT_TRUE(ShapeLabelMgr::GetAllShapes().empty());
    command_test::MessageCapture messages;
    ModalScript script = AnswerEachOnce({AcceptDialog()});
    SarnTopGUIManager::GetInstance()->m_Slot_RunModelCheck();
    EXPECT_EQ(script.Titles(), QStringList{"Model Check"});
    EXPECT_EQ(script.Texts(), QStringList{"No shapes available for model check."});
    EXPECT_TRUE(PanelLines(messages).isEmpty());
}

TEST(MainWindowAnalysisInformation, ModelInformationIsOneMessage)
{
    ManagerScene scene = StartManagerScene();
    AddBox(scene.doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    AddBox(scene.doc, gp_Pnt(5, 0, 0), 1, 1, 1);
    command_test::MessageCapture messages;
    // No script answers dialogs here; the case expects this slot to report only one panel message.
    SarnTopGUIManager::GetInstance()->m_Slot_OnDumpModelInformation();
    const QStringList lines = PanelLines(messages);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Total number of main shapes in the model is: 2"))) << lines[0].toStdString();
}

TEST(MainWindowAnalysisInformation, OneShapeNeedsExactlyOne)
{
    ManagerScene scene = StartManagerScene();
    const TopoDS_Shape a = AddBox(scene.doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape b = AddBox(scene.doc, gp_Pnt(5, 0, 0), 1, 1, 1);
    for (const std::vector<TopoDS_Shape>& selection : {std::vector<TopoDS_Shape>{}, std::vector<TopoDS_Shape>{a, b}}) {
        Select(selection);
        command_test::MessageCapture messages;
        SarnTopGUIManager::GetInstance()->m_Slot_OnShowOneShape();
        // Both wrong selections give this one panel line.
        EXPECT_EQ(PanelLines(messages), QStringList{"Select only one shape to display its information"});
    }
}

// The measure entries hand over to the viewer library's measures, which read the selection
// and report by themselves: the same lines as calling them directly.
TEST(MainWindowAnalysisMeasure, EntriesForwardToTheMeasures)
{
    ManagerScene scene = StartManagerScene();
    const TopoDS_Shape box = AddBox(scene.doc, gp_Pnt(0, 0, 0), 2, 3, 4);
    struct Case
    {
        const char* name;
        // Pointer to a member slot, called on the singleton through ->*.
        void (SarnTopGUIManager::*slot)();
        void (*measure)();
    };
    const std::vector<Case> cases = {
        {"volume", &SarnTopGUIManager::m_Slot_On_MeasureVolume, &TirvelMeasure::MeasureVolume},
        {"area", &SarnTopGUIManager::m_Slot_On_MeasureArea, &TirvelMeasure::MeasureArea},
        {"length", &SarnTopGUIManager::m_Slot_On_MeasureLength, &TirvelMeasure::MeasureLineLength},
        {"distance", &SarnTopGUIManager::m_Slot_On_MeasureDistance, &TirvelMeasure::MeasureDistance},
        {"angle", &SarnTopGUIManager::m_Slot_On_MeasureAngle, &TirvelMeasure::MeasureAngle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, QString>> direct;
        {
            Select({box});
            command_test::MessageCapture capture;
            c.measure();
            direct = capture.Messages();
        }
        // Selected again so that the slot starts from the same single box the direct measure saw.
        Select({box});
        command_test::MessageCapture viaSlot;
        (SarnTopGUIManager::GetInstance()->*c.slot)();
        // A non-empty direct run rules out passing by comparing two empty lists.
        EXPECT_FALSE(direct.empty());
        EXPECT_EQ(viaSlot.Messages(), direct);
    }
}

} // namespace test_analysis_slots_cpp
