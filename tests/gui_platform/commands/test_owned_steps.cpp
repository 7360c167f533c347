// Every change of the document is one step that a history owns, whichever route made it: the
// parameter edit with its parametric rebuild, the scripting slots that write the document
// themselves, a command that commits and then throws. Undo and redo reach each step and
// everything before it, and never crash.

#include "CommandTestSupport.h"
#include "DocumentPicture.h"
#include "DeleteCommand.h"
#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "edit/EditTestSupport.h"

#include "DocumentStepCommand.h"
#include "OvraCommandManager.h"
#include "OvraPropertyGrid.h"
#include "ParameterDisplayNames.h"
#include "ParameterUpdateCommands.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveCreateCommands.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SliceSplitCommands.h"
#include "TirvelAutomationService.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonObject>
#include <QVector3D>

#include <Standard_Failure.hxx>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace test_owned_steps_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

// The extent of the label's shape along x; -1 without a shape.
double LengthAlongX(const TDF_Label& label)
{
    const TopoDS_Shape shape = label.IsNull() ? TopoDS_Shape() : ShapeAt(label);
    if (shape.IsNull())
        return -1.0;
    gp_Pnt low, high;
    Bounds(shape, low, high);
    return high.X() - low.X();
}

double LengthAlongX(const QString& name)
{
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
    if (shape.IsNull())
        return -1.0;
    gp_Pnt low, high;
    Bounds(shape, low, high);
    return high.X() - low.X();
}

bool Ok(const QJsonObject& result)
{
    return result.value("ok").toBool();
}

} // namespace

// The parameter edit of the property grid with parametric mode on: the edit and the rebuild it
// sets off are one document step, undone and redone with the box's creation as often as asked.
TEST(OwnedSteps, ParametricParameterEditIsOneStepUndoneTwiceWithoutCrash)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsEnabled());
    auto* box = new BoxCommand();
    const double values[6] = {0, 0, 0, 10, 10, 10};
    box->SetParameters(values);
    ASSERT_EQ(RunUICommand(box), 0);
    const TDF_Label label = box->GetResultLabel();
    const int undos = doc->GetAvailableUndos();

    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(label), ParameterDisplayNames::BoxLength,
                                                               20.0)),
              0);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().HasPendingParametricTransaction());
    EXPECT_NEAR(LengthAlongX(label), 20.0, 1e-6);

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success) << round;
        EXPECT_NEAR(LengthAlongX(label), 10.0, 1e-6) << round;
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success) << round;
        EXPECT_EQ(ShapeCount(), 0) << round;
        EXPECT_EQ(Manager()->Undo(), eStatusCode::StackEmpty) << round;
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success) << round;
        EXPECT_NEAR(LengthAlongX(label), 10.0, 1e-6) << round;
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success) << round;
        EXPECT_NEAR(LengthAlongX(label), 20.0, 1e-6) << round;
        EXPECT_EQ(Manager()->Redo(), eStatusCode::StackEmpty) << round;
    }
}

// The same edit with parametric mode off, and the edit that the box refuses: nothing written,
// no step taken, the undo of the box still there.
TEST(OwnedSteps, PlainParameterEditAndRefusedEdit)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    auto* box = new BoxCommand();
    const double values[6] = {0, 0, 0, 10, 10, 10};
    box->SetParameters(values);
    ASSERT_EQ(RunUICommand(box), 0);
    const TDF_Label label = box->GetResultLabel();
    const int undos = doc->GetAvailableUndos();

    EXPECT_NE(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(label), QStringLiteral("No Such Row"), 3.0)),
              0);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(label), ParameterDisplayNames::BoxLength,
                                                               30.0)),
              0);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_NEAR(LengthAlongX(label), 30.0, 1e-6);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NEAR(LengthAlongX(label), 10.0, 1e-6);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_NEAR(LengthAlongX(label), 30.0, 1e-6);
}

// A command that commits transactions and then throws leaves the document, its undo list and
// both stacks as they were; the steps before it stay reachable.
TEST(OwnedSteps, CommandThatCommitsThenThrowsTakesItsTransactionsBack)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    auto* first = new ScriptedCommand();
    ASSERT_EQ(RunUICommand(first), 0);
    const int undos = doc->GetAvailableUndos();

    for (const bool standardFailure : {false, true}) {
        auto* thrower = new ScriptedCommand();
        thrower->transactions = 0;
        thrower->onExecute = [doc, standardFailure] {
            CommitBox(doc, 2.0);
            CommitBox(doc, 3.0);
            doc->OpenCommand();
            if (standardFailure)
                throw Standard_Failure("kernel gave up");
            throw std::runtime_error("gave up");
        };
        EXPECT_EQ(RunUICommand(thrower), 1);
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(ShapeCount(), 1);
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_EQ(doc->GetAvailableRedos(), 0);
        EXPECT_EQ(Manager()->GetUndoStack().size(), 1u);
    }
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
}

// The owning step of a change without a command: what a failing change committed goes, a
// successful one is undone and redone with the steps around it.
TEST(OwnedSteps, DocumentStepCommandOwnsItsChange)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ASSERT_EQ(RunUICommand(new ScriptedCommand()), 0);
    const int undos = doc->GetAvailableUndos();

    EXPECT_EQ(RunUICommand(new DocumentStepCommand(QStringLiteral("Failing"), [doc] {
                  CommitBox(doc, 2.0);
                  return false;
              })),
              1);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_EQ(RunUICommand(new DocumentStepCommand(QStringLiteral("Throwing"), [doc]() -> bool {
                  CommitBox(doc, 2.0);
                  throw std::runtime_error("no");
              })),
              1);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);

    ASSERT_EQ(RunUICommand(new DocumentStepCommand(QStringLiteral("Two"), [doc] {
                  CommitBox(doc, 2.0);
                  CommitBox(doc, 3.0);
                  return true;
              })),
              0);
    EXPECT_EQ(ShapeCount(), 3);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 3);
}

// A feature edited in the property grid through the runner the main window installs: one step
// of the command manager, whose undo and redo give back the feature's parameters with its
// shape; an edit whose rebuild fails changes nothing.
TEST(OwnedSteps, FeatureEditInThePropertyGridIsOneStepWithItsParameters)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 10, 10, 10);
    Show(box);
    auto* slice = new SliceObjectCommand();
    slice->SetShapes({ShapeAt(box)});
    slice->SetSlicePlane(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1));
    ASSERT_EQ(RunUICommand(slice), 0);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    ASSERT_NE(history.GetFeatureByLabel(box), nullptr);
    ASSERT_EQ(history.GetFeatureByLabel(box)->type, "Slice");
    const int id = history.GetFeatureByLabel(box)->id;
    const auto baseZ = [&] { return history.GetFeature(id)->parameters.value("baseZ").toDouble(); };
    const auto height = [&] {
        gp_Pnt low, high;
        Bounds(ShapeAt(box), low, high);
        return high.Z() - low.Z();
    };
    ASSERT_NEAR(height(), 6.0, 1e-6);

    OvraPropertyGrid grid;
    grid.setFeatureRebuildRunner(&RunFeatureRebuildStep);
    const auto editBase = [&](double z) {
        grid.setFeatureObject(id, ShapeAt(box));
        grid.updateProperty(ParameterDisplayNames::SliceBase, QVector3D(0.0f, 0.0f, float(z)));
    };

    // A plane above the box leaves nothing of it: the rebuild fails.
    const int undos = doc->GetAvailableUndos();
    editBase(50.0);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_NEAR(height(), 6.0, 1e-6);
    EXPECT_EQ(baseZ(), 4.0);
    const std::vector<std::string> sliced = document_picture::LabelPicture(doc);

    editBase(7.0);
    EXPECT_NEAR(height(), 3.0, 1e-6);
    EXPECT_EQ(baseZ(), 7.0);
    const std::vector<std::string> edited = document_picture::LabelPicture(doc);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
        EXPECT_NEAR(height(), 6.0, 1e-6);
        EXPECT_EQ(baseZ(), 4.0);
        document_picture::ExpectSamePicture(document_picture::LabelPicture(doc), sliced, "after the undo");
        ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
        EXPECT_NEAR(height(), 3.0, 1e-6);
        EXPECT_EQ(baseZ(), 7.0);
        document_picture::ExpectSamePicture(document_picture::LabelPicture(doc), edited, "after the redo");
    }
    // The slice itself is the step before.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NEAR(height(), 10.0, 1e-6);
}

// A torus made while parametric mode was off has no registration, so an edit made with the
// mode on marks no feature dirty and the recompute rebuilds nothing. The edit changes the shape
// itself all the same, and the document counts as modified; undo and redo bring back either
// shape.
TEST(OwnedSteps, UnregisteredPrimitiveEditedInParametricModeChangesAndMarksTheDocument)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    parametric.SetEnabled(false);
    auto* torus = new TorusCommand();
    const double values[8] = {10, 2, 0, 0, 0, -180, 180, 360};
    torus->SetParameters(values);
    ASSERT_EQ(RunUICommand(torus), 0);
    const TDF_Label label = torus->GetResultLabel();
    ASSERT_NEAR(LengthAlongX(label), 24.0, 1e-6);
    parametric.SetEnabled(true);
    doc->SetSaved();
    ASSERT_FALSE(doc->IsChanged());

    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(label),
                                                               ParameterDisplayNames::TorusMajorRadius, 20.0)),
              0);
    EXPECT_NEAR(LengthAlongX(label), 44.0, 1e-6);
    EXPECT_TRUE(doc->IsChanged());
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NEAR(LengthAlongX(label), 24.0, 1e-6);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_NEAR(LengthAlongX(label), 44.0, 1e-6);
    EXPECT_TRUE(doc->IsChanged());
}

// ---- through the automation service --------------------------------------------------------------

class OwnedStepsService : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    QJsonObject call(const char* action, const char* args = "{}")
    {
        return automation_test::Call(service, QString::fromLatin1(action), QString::fromLatin1(args));
    }

    TirvelAutomationService service;
};

// A call of the service (the assistant's answer, say) arriving while a command of the window
// runs its local event loop, as a STEP import does: refused as busy, nothing made, and the
// command's undo takes only the command's own change. Once the command has ended the same call
// runs.
TEST_F(OwnedStepsService, AnActionDuringARunningCommandIsRefusedAsBusy)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const char* const box = R"({"name": "Inside", "length": 1, "width": 1, "height": 1})";
    QJsonObject inside;
    auto* command = new ScriptedCommand();
    command->onExecute = [&] { inside = call("geometry.create_box", box); };
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_FALSE(Ok(inside));
    EXPECT_EQ(inside.value("code").toString(), "SERVICE_BUSY");
    EXPECT_TRUE(inside.value("retryable").toBool());
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(LengthAlongX(QStringLiteral("Inside")), -1.0);

    ASSERT_TRUE(Ok(call("geometry.create_box", box)));
    EXPECT_EQ(ShapeCount(), 2);
    ASSERT_TRUE(Ok(call("edit.undo")));
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
}

// The crash: with parametric mode on, a box's length edited, undone, and undone once more.
TEST_F(OwnedStepsService, EditBoxUndoneAndUndoneAgain)
{
    ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsEnabled());
    ASSERT_TRUE(Ok(call("geometry.create_box", R"({"name": "B1", "length": 10, "width": 10, "height": 10})")));
    ASSERT_TRUE(Ok(call("geometry.transform.edit_box", R"({"shape": "B1", "length": 20, "width": 10, "height": 10})")));
    EXPECT_NEAR(LengthAlongX(QStringLiteral("B1")), 20.0, 1e-6);

    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_NEAR(LengthAlongX(QStringLiteral("B1")), 10.0, 1e-6);
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_FALSE(Ok(call("edit.undo")));
    ASSERT_TRUE(Ok(call("edit.redo")));
    ASSERT_TRUE(Ok(call("edit.redo")));
    EXPECT_NEAR(LengthAlongX(QStringLiteral("B1")), 20.0, 1e-6);
    ASSERT_TRUE(Ok(call("edit.undo")));
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_EQ(ShapeCount(), 0);
}

// Undo blocked for good: a rotate through the service, then undo down to the start and redo
// back up, every step answered.
TEST_F(OwnedStepsService, RotateThenUndoDownToTheStart)
{
    ASSERT_TRUE(Ok(call("geometry.create_box", R"({"name": "B1", "length": 10, "width": 10, "height": 10})")));
    ASSERT_TRUE(Ok(call("geometry.create_box_at",
                        R"({"name": "B2", "x": 30, "y": 0, "z": 0, "length": 20, "width": 4, "height": 4})")));
    ASSERT_TRUE(Ok(call("geometry.transform.rotate",
                        R"({"shapes": ["B2"], "axis_z": 1, "angle_deg": 90, "base_x": 30})")));
    EXPECT_NEAR(LengthAlongX(QStringLiteral("B2")), 4.0, 1e-6);

    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_NEAR(LengthAlongX(QStringLiteral("B2")), 20.0, 1e-6);
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_EQ(ShapeCount(), 1);
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_FALSE(Ok(call("edit.undo")));

    ASSERT_TRUE(Ok(call("edit.redo")));
    ASSERT_TRUE(Ok(call("edit.redo")));
    ASSERT_TRUE(Ok(call("edit.redo")));
    EXPECT_EQ(ShapeCount(), 2);
    EXPECT_NEAR(LengthAlongX(QStringLiteral("B2")), 4.0, 1e-6);
    EXPECT_FALSE(Ok(call("edit.redo")));
}

// Every slot that writes the document itself is a step of the scripting object's history:
// scale, mirror, a NURBS surface and a control-point edit, undone to the start and redone.
TEST_F(OwnedStepsService, SlotsThatWriteTheDocumentAreStepsOfTheHistory)
{
    PythonCommandManager* cad = automation_test::ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createBox(QStringLiteral("A"), 10, 10, 10).isEmpty());
    ASSERT_FALSE(cad->scaleShapes(QString(), {QStringLiteral("A")}, 2.0).isEmpty());
    ASSERT_FALSE(cad->mirrorShapes({QStringLiteral("A")}, 30, 0, 0, 1, 0, 0).isEmpty());
    QVariantList grid;
    for (int row = 0; row < 4; ++row) {
        QVariantList points;
        for (int column = 0; column < 4; ++column)
            points.append(QVariant(QVariantList{double(column), double(row), 0.0}));
        grid.append(QVariant(points));
    }
    ASSERT_EQ(cad->createNurbsSurfaceFromControlGrid(QStringLiteral("N"), grid), QStringLiteral("N"));
    ASSERT_TRUE(cad->moveNurbsControlPoint(QStringLiteral("N"), 2, 2, 0, 0, 1));
    EXPECT_EQ(ShapeCount(), 3);
    EXPECT_EQ(cad->record().m_history.size(), 5u);

    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(cad->undo()) << step;
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_FALSE(cad->undo());
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(cad->redo()) << step;
    EXPECT_EQ(ShapeCount(), 3);
    EXPECT_NEAR(LengthAlongX(QStringLiteral("A")), 20.0, 1e-6);
}

// A rename is a step of its own, through the scripting object and through the service: undo gives
// the old name back, redo the new one, the create before it still undoes, and a refused rename is
// no step at all.
TEST_F(OwnedStepsService, RenameIsAStepOfItsOwn)
{
    PythonCommandManager* cad = automation_test::ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createBox(QStringLiteral("A"), 10, 10, 10).isEmpty());
    ASSERT_TRUE(cad->renameShape(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_TRUE(cad->getShapeByName(QStringLiteral("A")).IsNull());
    EXPECT_FALSE(cad->getShapeByName(QStringLiteral("B")).IsNull());
    EXPECT_EQ(cad->record().m_history.size(), 2u);

    EXPECT_FALSE(cad->renameShape(QStringLiteral("missing"), QStringLiteral("C")));
    EXPECT_EQ(cad->record().m_history.size(), 2u);

    ASSERT_TRUE(cad->undo());
    EXPECT_FALSE(cad->getShapeByName(QStringLiteral("A")).IsNull());
    EXPECT_TRUE(cad->getShapeByName(QStringLiteral("B")).IsNull());
    ASSERT_TRUE(cad->redo());
    EXPECT_FALSE(cad->getShapeByName(QStringLiteral("B")).IsNull());

    ASSERT_TRUE(Ok(call("geometry.transform.rename_shape", R"({"shape": "B", "new_name": "C"})")));
    EXPECT_FALSE(cad->getShapeByName(QStringLiteral("C")).IsNull());
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_FALSE(cad->getShapeByName(QStringLiteral("B")).IsNull());
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_FALSE(cad->getShapeByName(QStringLiteral("A")).IsNull());
    ASSERT_TRUE(Ok(call("edit.undo")));
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_FALSE(Ok(call("edit.undo")));
}

// A delete that removes one label inside its step and then fails on the next: the removed box
// is back with the same feature record (id and name), its parametric registration, the
// selection as it was, and both undo stacks as they were.
TEST(OwnedSteps, FailedDeleteLeavesRecordsRegistrationsSelectionAndStacks)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    ASSERT_TRUE(parametric.IsEnabled());
    auto* box = new BoxCommand();
    const double values[6] = {0, 0, 0, 10, 10, 10};
    box->SetParameters(values);
    ASSERT_EQ(RunUICommand(box), 0);
    const TDF_Label label = box->GetResultLabel();
    ASSERT_FALSE(label.IsNull());
    const std::string key = ParametricFeatureManager::MakeLabelKey(label);
    ASSERT_TRUE(parametric.IsRegistered(key));
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    const FeatureHistoryItem* before = history.GetFeatureByLabel(label);
    ASSERT_NE(before, nullptr);
    const int id = before->id;
    const std::string name = before->name;
    const std::string type = before->type;
    const TopoDS_Shape shape = ShapeAt(label);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({shape});
    const std::size_t undos = Manager()->GetUndoStack().size();
    const std::size_t redos = Manager()->GetRedoStack().size();
    const int documentUndos = doc->GetAvailableUndos();

    // The document's main label holds no shape: removing it fails after the box is gone.
    auto* remove = new DeleteCommand();
    remove->SetTargetLabels({label, doc->Main()});
    EXPECT_NE(RunUICommand(remove), 0);

    ASSERT_FALSE(ShapeAt(label).IsNull());
    EXPECT_TRUE(ShapeAt(label).IsSame(shape));
    const FeatureHistoryItem* after = history.GetFeatureByLabel(label);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, id);
    EXPECT_EQ(after->name, name);
    EXPECT_EQ(after->type, type);
    EXPECT_TRUE(parametric.IsRegistered(key));
    const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected.front().IsSame(shape));
    EXPECT_EQ(Manager()->GetUndoStack().size(), undos);
    EXPECT_EQ(Manager()->GetRedoStack().size(), redos);
    EXPECT_EQ(doc->GetAvailableUndos(), documentUndos);

    // The box's creation is still the newest step and undoes as before.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_TRUE(ShapeAt(label).IsNull());
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_NEAR(LengthAlongX(label), 10.0, 1e-6);
}

} // namespace test_owned_steps_cpp
