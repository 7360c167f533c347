// A seeded random session of 500 steps over every route that writes the document (menu
// commands through the command manager, parameter edits, the scripting object's named
// commands, its transform slots and the slots that add shapes themselves, owned steps without
// a command), parametric mode switched on and off on the way, and steps made to fail or to
// throw after committing. Then everything is undone and everything redone, each step through
// the history that owns it: the document must come back label by label to its first and to its
// last state, without a crash and without a refusal.

#include "CommandTestSupport.h"
#include "DocumentPicture.h"
#include "edit/EditTestSupport.h"

#include "DocumentStepCommand.h"
#include "OvraCommandManager.h"
#include "ParameterDisplayNames.h"
#include "ParameterUpdateCommands.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveCreateCommands.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ScriptingDispatch.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "TransformCommands.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepPrimAPI_MakeSphere.hxx>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_random_undo_sequence_cpp {

using namespace command_test;
using namespace edit_test;
using document_picture::ExpectSamePicture;
using document_picture::LabelPicture;

namespace {

constexpr int kSteps = 500;

// Which history owns a step.
enum class Owner { Manager, Scripting };

class RandomUndoSequence : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        m_doc = ShapeDocMgr::GetInstance()->GetDoc();
        m_doc->SetUndoLimit(4 * kSteps);
        m_cad = std::make_unique<PythonCommandManager>();
        m_random.seed(GetParam());
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    double size() { return 2.0 + pick(8); }

    // A box of the manager's BoxCommand (a parametric primitive with its parameter labels).
    void managerBox()
    {
        auto* box = new BoxCommand();
        const double values[6] = {double(pick(50)), double(pick(50)), 0.0, size(), size(), size()};
        box->SetParameters(values);
        if (RunUICommand(box) == 0) {
            m_owners.push_back(Owner::Manager);
            m_boxLabels.push_back(box->GetResultLabel());
        }
    }

    TDF_Label someBox()
    {
        for (int tries = 0; tries < 4 && !m_boxLabels.empty(); ++tries) {
            const TDF_Label label = m_boxLabels[std::size_t(pick(int(m_boxLabels.size())))];
            if (!ShapeAt(label).IsNull())
                return label;
        }
        return TDF_Label();
    }

    void parameterEdit()
    {
        const TDF_Label label = someBox();
        if (label.IsNull())
            return managerBox();
        const bool refused = pick(8) == 0;
        auto* edit = new UpdatePrimitiveParameterCommand(
            ShapeAt(label), refused ? QStringLiteral("No Such Row") : ParameterDisplayNames::BoxLength, size());
        const int status = RunUICommand(edit);
        if (status == 0)
            m_owners.push_back(Owner::Manager);
        else
            EXPECT_TRUE(refused) << "step " << m_step;
    }

    void move()
    {
        const TDF_Label label = someBox();
        if (label.IsNull())
            return managerBox();
        auto* command = new MoveObjectCommand();
        command->SetShapes({ShapeAt(label)});
        command->SetOffset(double(pick(5)), 0.0, double(pick(3)));
        if (RunUICommand(command) == 0)
            m_owners.push_back(Owner::Manager);
    }

    // Steps that fail: a change that commits and reports failure, a command that commits and
    // throws. Neither may leave anything behind.
    void failing()
    {
        const Handle(TDocStd_Document) doc = m_doc;
        const int undos = doc->GetAvailableUndos();
        if (pick(2) == 0) {
            EXPECT_NE(RunUICommand(new DocumentStepCommand(QStringLiteral("Failing"), [doc] {
                          CommitBox(doc, 1.0);
                          return false;
                      })),
                      0);
        } else {
            auto* thrower = new ScriptedCommand();
            thrower->onExecute = [doc] {
                CommitBox(doc, 1.0);
                throw std::runtime_error("gave up half-way");
            };
            EXPECT_NE(RunUICommand(thrower), 0);
        }
        EXPECT_EQ(doc->GetAvailableUndos(), undos) << "step " << m_step;
    }

    QString newName() { return QStringLiteral("S%1").arg(m_names++); }

    QString someScriptedBox()
    {
        for (int tries = 0; tries < 4 && !m_scriptedBoxes.isEmpty(); ++tries) {
            const QString name = m_scriptedBoxes[pick(int(m_scriptedBoxes.size()))];
            if (!m_cad->getShapeByName(name).IsNull())
                return name;
        }
        return QString();
    }

    void scriptedBox()
    {
        const QString name = newName();
        if (!m_cad->createBoxAt(name, double(pick(50)), double(pick(50)), 20.0, size(), size(), size()).isEmpty()) {
            m_owners.push_back(Owner::Scripting);
            m_scriptedBoxes.append(name);
        }
    }

    void scriptedEdit()
    {
        const QString name = someScriptedBox();
        if (name.isEmpty())
            return scriptedBox();
        const QVariantMap args{{"shapeName", name}, {"length", size()}, {"width", size()}, {"height", size()}};
        if (m_cad->executeCommand(QStringLiteral("BoxEdit"), args))
            m_owners.push_back(Owner::Scripting);
    }

    // A rotate or a scale through the slots, of a scripted box or of a manager's box that its
    // name reaches.
    void scriptedTransform()
    {
        QString target = pick(2) == 0 ? someScriptedBox() : QString();
        if (target.isEmpty()) {
            const TDF_Label label = someBox();
            if (label.IsNull())
                return scriptedBox();
            const TopoDS_Shape shape = ShapeAt(label);
            target = QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
            const TopoDS_Shape named = m_cad->getShapeByName(target);
            if (target.isEmpty() || named.IsNull() || !(ShapeLabelMgr::GetInstance()->GetShapeLabel(named) == label))
                return scriptedBox();
        }
        const bool done = pick(2) == 0 ? !m_cad->rotateShapes(QString(), {target}, 15.0 * (1 + pick(5)), 0, 0, 1)
                                              .isEmpty()
                                        : !m_cad->scaleShapes(QString(), {target}, 0.5 + 0.25 * pick(4)).isEmpty();
        if (done)
            m_owners.push_back(Owner::Scripting);
    }

    void scriptedAddition()
    {
        const TopoDS_Shape sphere =
            BRepPrimAPI_MakeSphere(gp_Pnt(double(pick(50)), double(pick(50)), -20.0), size()).Shape();
        if (!ScriptingDispatch::addReplayShapeToDocument(m_cad.get(), newName(), sphere, QStringLiteral("Replay"),
                                                         QStringLiteral("surface"))
                 .isEmpty())
            m_owners.push_back(Owner::Scripting);
    }

    void step()
    {
        switch (pick(10)) {
        case 0:
        case 1:
            managerBox();
            break;
        case 2:
        case 3:
            parameterEdit();
            break;
        case 4:
            move();
            break;
        case 5:
            failing();
            break;
        case 6:
            scriptedBox();
            break;
        case 7:
            scriptedEdit();
            break;
        case 8:
            scriptedTransform();
            break;
        default:
            scriptedAddition();
            break;
        }
        // Parametric mode is switched now and then, between steps as a user does.
        if (pick(25) == 0) {
            ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
            parametric.SetEnabled(!parametric.IsEnabled());
        }
    }

    Handle(TDocStd_Document) m_doc;
    std::unique_ptr<PythonCommandManager> m_cad;
    std::mt19937 m_random;
    std::vector<Owner> m_owners;
    std::vector<TDF_Label> m_boxLabels;
    QStringList m_scriptedBoxes;
    int m_names = 0;
    int m_step = 0;
};

} // namespace

TEST_P(RandomUndoSequence, UndoAllAndRedoAllGiveBackFirstAndLastDocument)
{
    const std::vector<std::string> first = LabelPicture(m_doc);
    for (m_step = 0; m_step < kSteps; ++m_step) {
        step();
        ASSERT_FALSE(m_doc->HasOpenCommand()) << "step " << m_step;
        if (HasFatalFailure())
            return;
    }
    // Every committed transaction of the session belongs to one of the kept steps.
    const std::vector<std::string> last = LabelPicture(m_doc);
    ASSERT_GT(m_owners.size(), std::size_t(kSteps / 2));

    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    for (std::size_t i = m_owners.size(); i-- > 0;) {
        if (m_owners[i] == Owner::Manager)
            ASSERT_EQ(manager->Undo(), eStatusCode::Success) << "undo of step " << i;
        else
            ASSERT_TRUE(m_cad->undo()) << "undo of step " << i;
    }
    EXPECT_EQ(manager->Undo(), eStatusCode::StackEmpty);
    EXPECT_FALSE(m_cad->undo());
    ExpectSamePicture(LabelPicture(m_doc), first, "after undoing everything");

    for (std::size_t i = 0; i < m_owners.size(); ++i) {
        if (m_owners[i] == Owner::Manager)
            ASSERT_EQ(manager->Redo(), eStatusCode::Success) << "redo of step " << i;
        else
            ASSERT_TRUE(m_cad->redo()) << "redo of step " << i;
    }
    ExpectSamePicture(LabelPicture(m_doc), last, "after redoing everything");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUndoSequence, ::testing::Values(1u, 7u, 42u, 2026u));

} // namespace test_random_undo_sequence_cpp
