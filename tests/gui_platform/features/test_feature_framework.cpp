// The feature commands' shared steps: zero vectors, the selection fallback, default names,
// Execute's guarded transaction, the guarded rebuild and its write-back, and the document
// undo and redo forms over every transaction a command committed.

#include "features/FeatureTestSupport.h"

#include "FeatureCommandSupport.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <Standard_ConstructionError.hxx>

#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>

namespace test_feature_framework_cpp {

using namespace feature_test;
namespace fc = feature_commands;

// The cases bracket the cutoff at squared length. 1e-160 squares to 1e-320 and counts as zero,
// while 1e-150 squares to 1e-300, still above DBL_MIN, and does not. (-3, 4, 0) has squared length
// 25.
TEST(FeatureFramework, ZeroVectorIsBelowTheSmallestNormalSquare)
{
    const struct
    {
        double x, y, z;
        bool zero;
    } cases[] = {
        {0, 0, 0, true},
        {1e-160, 0, 0, true}, // squared 1e-320: below DBL_MIN
        {1e-150, 0, 0, false},
        {0, 0, 1, false},
        {-3, 4, 0, false},
    };
    // The streamed x names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(fc::IsZeroVector(c.x, c.y, c.z), c.zero) << c.x;
}

TEST(FeatureFramework, SelectionFillsOnlyAnEmptyInputList)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    const TDF_Label b = ShownBox(doc, 20, 0, 0);
    // The selection is filled b first and then a, so the check below shows the fallback keeps the
    // selection's order.
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({ShapeAt(b), ShapeAt(a)});
    std::vector<TopoDS_Shape> empty;
    fc::TakeSelectionWhenEmpty(empty);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_TRUE(empty[0].IsSame(ShapeAt(b)));
    // A list that already holds a shape is left as given, with no selection appended.
    std::vector<TopoDS_Shape> given{ShapeAt(a)};
    fc::TakeSelectionWhenEmpty(given);
    EXPECT_EQ(given.size(), 1u);

    // The second shape is a fresh box that was never added to the document. It maps to a null
    // label at its own index, so the result stays aligned with the input.
    const std::vector<TDF_Label> labels = fc::LabelsOf({ShapeAt(a), BRepPrimAPI_MakeBox(1, 1, 1).Shape()});
    EXPECT_TRUE(labels[0].IsEqual(a));
    EXPECT_TRUE(labels[1].IsNull());

    fc::SelectShapes({ShapeAt(a)});
    ASSERT_EQ(Selected().size(), 1u);
    // An empty list clears the selection instead of leaving the last one in place.
    fc::SelectShapes({});
    EXPECT_TRUE(Selected().empty());
}

TEST(FeatureFramework, DefaultNamesCountUp)
{
    StartFeatureDocument();
    // Two calls with the same prefix give different names.
    const std::string first = fc::DefaultName("Sew");
    const std::string second = fc::DefaultName("Sew");
    ASSERT_EQ(first.rfind("Sew", 0), 0u);
    // substr(3) skips the three letters of "Sew". The number after them must grow by exactly one
    // from the first call to the second.
    EXPECT_EQ(std::stoi(second.substr(3)), std::stoi(first.substr(3)) + 1);
}

TEST(FeatureFramework, TransactionCommitsAbortsAndContainsThrows)
{
    const auto doc = StartFeatureDocument();
    ShownBox(doc, 0, 0, 0);
    // Taken after the box is shown, so the final check counts only the transactions run below.
    const int undos = doc->GetAvailableUndos();

    // The two texts are the failure messages. A body that returns true never shows them.
    EXPECT_TRUE(fc::RunInTransaction(
        [](const Handle(TDocStd_Document)& d) {
            ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(d, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
            return true;
        },
        "x", "y"));
    // A committed run leaves no command open on the document.
    EXPECT_FALSE(doc->HasOpenCommand());

    const int labelsBefore = TopLevelLabelCount();
    // A body that returns false aborts its transaction. The box it added is gone, so the top-level
    // label count is unchanged.
    EXPECT_FALSE(fc::RunInTransaction(
        [](const Handle(TDocStd_Document)& d) {
            ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(d, BRepPrimAPI_MakeBox(2, 2, 2).Shape());
            return false;
        },
        "x", "y"));
    EXPECT_EQ(TopLevelLabelCount(), labelsBefore);

    // A Standard_ConstructionError picks the first failure text, and any other exception picks the
    // second.
    const struct
    {
        bool kernel;
        const char* expected;
    } throws[] = {{true, "Fillet OCC exception for a shape."}, {false, "Fillet unknown exception for a shape."}};
    for (const auto& t : throws) {
        // A capture per iteration, so the checks below see only this run's messages.
        MessageCapture messages;
        EXPECT_FALSE(fc::RunInTransaction(
            [&](const Handle(TDocStd_Document)& d) -> bool {
                ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(d, BRepPrimAPI_MakeBox(3, 3, 3).Shape());
                if (t.kernel)
                    throw Standard_ConstructionError("gp_Dir() - input vector has zero norm 100%s");
                throw std::runtime_error("plain");
            },
            "Fillet OCC exception for a shape.", "Fillet unknown exception for a shape."));
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(TopLevelLabelCount(), labelsBefore);
        ASSERT_FALSE(messages.Messages().empty());
        // The last message is always the failure text passed in, at level 2.
        EXPECT_EQ(messages.Messages().back().second.toStdString(), t.expected);
        EXPECT_EQ(messages.Messages().back().first, 2);
        if (t.kernel) {
            // A kernel exception adds its own text first, so two messages are captured in all.
            ASSERT_EQ(messages.Messages().size(), 2u);
            // The kernel's text goes out as it stands, "%s" and all.
            EXPECT_EQ(messages.Messages().front().second.toStdString(),
                      "gp_Dir() - input vector has zero norm 100%s");
        }
    }
    // Only the first, committed run adds an undo step. The false return and both throws leave
    // none.
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
}

TEST(FeatureFramework, RebuildWriteBackAndItsGuard)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const TopoDS_Shape bigger = BRepPrimAPI_MakeBox(20, 20, 20).Shape();

    // A null label or a null shape is refused before anything is written.
    EXPECT_FALSE(fc::WriteBackRebuiltShape(TDF_Label(), bigger));
    EXPECT_FALSE(fc::WriteBackRebuiltShape(box, TopoDS_Shape()));
    const int undos = doc->GetAvailableUndos();
    // The 10-unit box becomes a 20-unit one, volume 20³ = 8000. The write-back is one undo step,
    // and undoing it gives back 10³ = 1000.
    ASSERT_TRUE(fc::WriteBackRebuiltShape(box, bigger));
    EXPECT_NEAR(Facts(ShapeAt(box)).volume, 8000.0, 1e-6);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    doc->Undo();
    EXPECT_NEAR(Facts(ShapeAt(box)).volume, 1000.0, 1e-6);

    // The body opens a command and then throws. The guard returns false, and the document has no
    // open command afterwards.
    EXPECT_FALSE(fc::GuardedRebuild([&] {
        doc->NewCommand();
        throw Standard_ConstructionError("boom");
        return true;
    }));
    EXPECT_FALSE(doc->HasOpenCommand());
    // A body that returns true passes its result through.
    EXPECT_TRUE(fc::GuardedRebuild([] { return true; }));

    FeatureParams params;
    params.insert("a", 2.5);
    params.insert("b", QStringLiteral("text"));
    // A numeric entry is returned as is. A text entry ("b") and a missing key ("c") both fall back
    // to the given default.
    EXPECT_EQ(fc::ParamDouble(params, "a", 1.0), 2.5);
    EXPECT_EQ(fc::ParamDouble(params, "b", 1.0), 1.0);
    EXPECT_EQ(fc::ParamDouble(params, "c", 7.0), 7.0);
}

namespace {

// A command whose Execute commits two transactions and whose undo and redo take one of the
// shared forms.
class TwoStepCommand : public command_test::ScriptedCommand
{
public:
    // Chooses which shared undo and redo step the command uses.
    enum Form
    {
        Plain,
        NewResult,
        InPlace
    };
    // Two transactions per Execute, so each undo form must revert both of them.
    explicit TwoStepCommand(Form form) : m_form(form) { transactions = 2; }
    // The label handed to the NewResult and InPlace forms. Left null, both forms refuse, as the
    // last test shows.
    TDF_Label label;
    bool Undo() override { return Step(true); }
    bool Redo() override { return Step(false); }

private:
    // undo is true for Undo and false for Redo. The four texts are the undo and redo messages for
    // a kernel exception and for an unknown exception.
    bool Step(bool undo)
    {
        const fc::StepFailureTexts texts{"u occ", "u unknown", "r occ", "r unknown"};
        switch (m_form) {
        case Plain:
            return fc::PlainDocumentStep(this, undo);
        case NewResult:
            return fc::NewResultDocumentStep(this, label, undo, texts);
        case InPlace:
            // A null label becomes an empty list, so InPlace sees no labels at all.
            return fc::InPlaceDocumentStep(this, label.IsNull() ? std::vector<TDF_Label>() : std::vector<TDF_Label>{label},
                                           undo, texts);
        }
        return false;
    }
    Form m_form;
};

} // namespace

TEST(FeatureFramework, UndoFormsRevertEveryTransactionOfTheCommandAndNothingBefore)
{
    // Each form gets a fresh document.
    for (TwoStepCommand::Form form : {TwoStepCommand::Plain, TwoStepCommand::NewResult, TwoStepCommand::InPlace}) {
        const auto doc = StartFeatureDocument();
        // Made before the command runs. It must still exist after the undo, which shows the undo
        // reaches no transaction older than the command's.
        const TDF_Label earlier = ShownBox(doc, 50, 0, 0);
        const int shapes = command_test::ShapeCount();
        auto* command = new TwoStepCommand(form);
        command->label = earlier;
        ASSERT_EQ(RunUICommand(command), 0);
        // One new shape from each of the command's two transactions.
        EXPECT_EQ(command_test::ShapeCount(), shapes + 2);
        ASSERT_EQ(UndoLast(), eStatusCode::Success) << form;
        EXPECT_EQ(command_test::ShapeCount(), shapes) << form;
        EXPECT_FALSE(ShapeAt(earlier).IsNull()) << form;
        ASSERT_EQ(RedoLast(), eStatusCode::Success) << form;
        EXPECT_EQ(command_test::ShapeCount(), shapes + 2) << form;
        // Another undo of the document behind the command's back: its undo is refused.
        doc->Undo();
        EXPECT_EQ(UndoLast(), eStatusCode::Failed) << form;
        // Drops the manager's record of this document before the next form starts another.
        OvraCommandManager::GetInstance()->ForgetDocument(doc);
    }
}

// Commands built directly and never run, with a null label. Both forms refuse undo and redo.
TEST(FeatureFramework, NewResultAndInPlaceFormsRefuseWithoutLabels)
{
    StartFeatureDocument();
    TwoStepCommand newResult(TwoStepCommand::NewResult);
    TwoStepCommand inPlace(TwoStepCommand::InPlace);
    EXPECT_FALSE(newResult.Undo());
    EXPECT_FALSE(newResult.Redo());
    EXPECT_FALSE(inPlace.Undo());
    EXPECT_FALSE(inPlace.Redo());
}

} // namespace test_feature_framework_cpp
