// The routes that write the document without a command of their own: the property grid's
// attribute rows and the feature tree's Suppress / Unsuppress. Each change is one step of the
// command manager, named after the row or the menu entry; undo gives back the document label by
// label with everything before it, redo the change.

#include "CommandTestSupport.h"
#include "DocumentPicture.h"

#include "DocumentStepCommand.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "ParameterDisplayNames.h"
#include "PrimitiveCreateCommands.h"
#include "ShapeLabelMgr.h"

#include <QColor>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace test_owned_attribute_steps_cpp {

using namespace command_test;
using document_picture::ExpectSamePicture;
using document_picture::LabelPicture;

namespace {

OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

TDF_Label MakeBoxStep()
{
    auto* box = new BoxCommand();
    const double values[6] = {0, 0, 0, 10, 10, 10};
    box->SetParameters(values);
    if (RunUICommand(box) != 0)
        return TDF_Label();
    return box->GetResultLabel();
}

// The name of the newest step of the command manager; empty when it is no owned step.
QString NewestStepName()
{
    const auto& undos = Manager()->GetUndoStack();
    if (undos.empty())
        return QString();
    const auto* step = dynamic_cast<const DocumentStepCommand*>(undos.back());
    return step ? step->GetName() : QString();
}

struct RowCase
{
    const QString& row;
    QVariant value;
};

} // namespace

// Every attribute row of the grid, edited through the runner the main window installs: one step
// named after the row, undone to the document as it was (showing the shape in the grid wrote
// nothing) and redone to the edit, with the box's creation still reachable before it.
TEST(OwnedAttributeSteps, EachAttributeRowIsOneStepNamedAfterTheRow)
{
    namespace PDN = ParameterDisplayNames;
    const Handle(TDocStd_Document) doc = StartWithDocument();
    const std::vector<RowCase> cases = {
        {PDN::Name, QStringLiteral("Renamed")},
        {PDN::Color, QColor(10, 200, 30)},
        {PDN::Visible, false},
        {PDN::Transparent, 0.4},
        {PDN::Material, QStringLiteral("Steel")},
        {PDN::DisplayMode, QStringLiteral("wireframe")},
        {PDN::Enabled, false},
    };
    const std::vector<std::string> empty = LabelPicture(doc);
    for (const RowCase& row : cases) {
        SCOPED_TRACE(row.row.toStdString());
        const TDF_Label label = MakeBoxStep();
        ASSERT_FALSE(label.IsNull());
        const std::size_t steps = Manager()->GetUndoStack().size();
        const std::vector<std::string> made = LabelPicture(doc);

        OvraPropertyGrid grid;
        grid.setAttributeChangeRunner(&RunDocumentChangeStep);
        grid.setObject(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
        ExpectSamePicture(LabelPicture(doc), made, "after showing the shape");
        EXPECT_FALSE(doc->HasOpenCommand());

        grid.updateProperty(row.row, row.value);
        ASSERT_EQ(Manager()->GetUndoStack().size(), steps + 1);
        EXPECT_EQ(NewestStepName(), row.row);
        EXPECT_FALSE(doc->HasOpenCommand());
        const std::vector<std::string> edited = LabelPicture(doc);
        EXPECT_NE(edited, made);

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
            ExpectSamePicture(LabelPicture(doc), made, "after the undo");
            ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
            ExpectSamePicture(LabelPicture(doc), edited, "after the redo");
        }
        grid.clear();
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
        EXPECT_EQ(ShapeCount(), 0);
        ExpectSamePicture(LabelPicture(doc), empty, "after undoing the box");
    }
}

// The owning step of a row's write: a write that fails or throws takes back what it wrote and is
// no step; a write that changes nothing is no step either.
TEST(OwnedAttributeSteps, FailedThrowingAndEmptyWritesAreNoSteps)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    const TDF_Label label = MakeBoxStep();
    ASSERT_FALSE(label.IsNull());
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    const std::vector<std::string> made = LabelPicture(doc);
    const std::size_t steps = Manager()->GetUndoStack().size();
    const int undos = doc->GetAvailableUndos();

    EXPECT_FALSE(RunDocumentChangeStep(QStringLiteral("Name"), [shape] {
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, "Half");
        return false;
    }));
    EXPECT_FALSE(RunDocumentChangeStep(QStringLiteral("Name"), [shape]() -> bool {
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, "Half");
        throw std::runtime_error("gave up");
    }));
    EXPECT_FALSE(RunDocumentChangeStep(QStringLiteral("Name"), [] { return true; }));
    EXPECT_FALSE(doc->HasOpenCommand());
    ExpectSamePicture(LabelPicture(doc), made, "after the refused writes");
    EXPECT_EQ(Manager()->GetUndoStack().size(), steps);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
}

// The feature tree's Suppress and Unsuppress: each one step named after the menu entry, whose
// undo gives back the document and the feature's flag, and whose redo gives both again.
TEST(OwnedAttributeSteps, SuppressAndUnsuppressFromTheFeatureTree)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    const std::vector<std::string> empty = LabelPicture(doc);
    const TDF_Label label = MakeBoxStep();
    ASSERT_FALSE(label.IsNull());
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    ASSERT_NE(history.GetFeatureByLabel(label), nullptr);
    const auto suppressed = [&] {
        const FeatureHistoryItem* item = history.GetFeatureByLabel(label);
        return item != nullptr && history.IsFeatureDirectlySuppressed(item->id);
    };
    const auto visible = [&] {
        return ShapeLabelMgr::GetInstance()->GetShapeVisibilty(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
    };
    const auto id = [&] { return history.GetFeatureByLabel(label)->id; };
    const std::vector<std::string> made = LabelPicture(doc);
    ASSERT_TRUE(visible());

    OvraFeatureTreeMgr tree;
    // Unsuppressing a feature that is not suppressed changes nothing and is no step.
    const std::size_t steps = Manager()->GetUndoStack().size();
    EXPECT_FALSE(tree.ApplySuppression(id(), false));
    EXPECT_EQ(Manager()->GetUndoStack().size(), steps);

    ASSERT_TRUE(tree.ApplySuppression(id(), true));
    EXPECT_EQ(NewestStepName(), QStringLiteral("Suppress"));
    EXPECT_TRUE(suppressed());
    EXPECT_FALSE(visible());
    const std::vector<std::string> hidden = LabelPicture(doc);
    EXPECT_NE(hidden, made);

    ASSERT_TRUE(tree.ApplySuppression(id(), false));
    EXPECT_EQ(NewestStepName(), QStringLiteral("Unsuppress"));
    EXPECT_FALSE(suppressed());
    EXPECT_TRUE(visible());
    const std::vector<std::string> shown = LabelPicture(doc);
    EXPECT_FALSE(doc->HasOpenCommand());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
        EXPECT_TRUE(suppressed());
        ExpectSamePicture(LabelPicture(doc), hidden, "after undoing the unsuppress");
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
        EXPECT_FALSE(suppressed());
        ExpectSamePicture(LabelPicture(doc), made, "after undoing the suppress");
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
        EXPECT_TRUE(suppressed());
        ExpectSamePicture(LabelPicture(doc), hidden, "after redoing the suppress");
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
        EXPECT_FALSE(suppressed());
        ExpectSamePicture(LabelPicture(doc), shown, "after redoing the unsuppress");
    }
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
    ExpectSamePicture(LabelPicture(doc), empty, "after undoing the box");
}

} // namespace test_owned_attribute_steps_cpp
