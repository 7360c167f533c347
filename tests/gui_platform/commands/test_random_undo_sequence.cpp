// A seeded random session of 500 steps over every route that writes the document (menu
// commands through the command manager, parameter edits, slices and their edits in the property
// grid, STEP and STL imports, the scripting object's named commands, its transform slots and the
// slots that add shapes themselves, its feature slots by id and its attribute commands (also
// through the automation service), the assistant's tool calls, owned steps without a command),
// parametric mode switched on and off on the way, and steps made to fail or to throw after
// committing. Then everything is undone and everything redone, each step through
// the history that owns it: the document must come back label by label to its first and to its
// last state, without a crash and without a refusal.

#include "CommandTestSupport.h"
#include "DocumentPicture.h"
#include "assistant/AiChatTestAccess.h"
#include "assistant/AiChatTestSupport.h"
#include "edit/EditTestSupport.h"

#include "DocumentStepCommand.h"
#include "FeatureHistoryManager.h"
#include "GeometryExport.h"
#include "ImportGeometryCommand.h"
#include "OvraCommandManager.h"
#include "OvraPropertyGrid.h"
#include "ParameterDisplayNames.h"
#include "ParameterUpdateCommands.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveCreateCommands.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ScriptingDispatch.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SliceSplitCommands.h"
#include "TirvelAutomationService.h"
#include "TransformCommands.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QFile>
#include <QVector3D>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <gtest/gtest.h>

#include <algorithm>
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
enum class Owner { Manager, Scripting, Assistant };

class RandomUndoSequence : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        // The panel and the import keep their settings in the case's own folder.
        ::setenv("HOME", ovra_test::CaseFolder().c_str(), 1);
        scripting_test::StartScripting();
        m_doc = ShapeDocMgr::GetInstance()->GetDoc();
        m_doc->SetUndoLimit(4 * kSteps);
        m_cad = std::make_unique<PythonCommandManager>();
        m_panel = std::make_unique<TirvelAiChatDockWidget>();
        m_random.seed(GetParam());

        // The files the imports read: a STEP part, an STL mesh, a damaged STEP file and a
        // path with no file.
        const QDir folder(QString::fromStdString(ovra_test::CaseFolder()));
        m_importFiles = {folder.filePath(QStringLiteral("part.step")), folder.filePath(QStringLiteral("mesh.stl")),
                         folder.filePath(QStringLiteral("damaged.step")), folder.filePath(QStringLiteral("gone.stl"))};
        ASSERT_EQ(ovra_export::WriteStepShapes({BRepPrimAPI_MakeBox(gp_Pnt(-30, 0, 0), 6, 4, 3).Shape()},
                                               m_importFiles[0], {"Part"}),
                  ovra_export::StepShapesResult::Written);
        ASSERT_TRUE(ovra_export::WriteStl({BRepPrimAPI_MakeSphere(gp_Pnt(0, -30, 0), 3).Shape()}, m_importFiles[1]));
        QFile damaged(m_importFiles[2]);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,\n");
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

    // A slice of a manager's box, in place: the feature the property grid edits. A plane that
    // misses the box makes it fail.
    void slice()
    {
        const TDF_Label label = someBox();
        if (label.IsNull())
            return managerBox();
        auto* command = new SliceObjectCommand();
        command->SetShapes({ShapeAt(label)});
        command->SetSlicePlane(gp_Pnt(0.0, 0.0, pick(6) == 0 ? 100.0 : 1.0 + pick(3)),
                               gp_Dir(0.0, 0.0, pick(2) == 0 ? 1.0 : -1.0));
        if (RunUICommand(command) == 0)
            m_owners.push_back(Owner::Manager);
    }

    // A slice's base or normal edited in the property grid, through the runner the main window
    // installs. A plane that misses the shape fails and must change nothing.
    void gridEdit()
    {
        std::vector<int> slices;
        for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures()) {
            if (item.type == "Slice" && !item.suppressed && !ShapeAt(item.label).IsNull())
                slices.push_back(item.id);
        }
        if (slices.empty())
            return slice();
        const int id = slices[std::size_t(pick(int(slices.size())))];
        const TDF_Label label = FeatureHistoryManager::GetInstance().GetFeature(id)->label;
        OvraPropertyGrid grid;
        bool rebuilt = false;
        grid.setFeatureRebuildRunner([&](int feature, const QMap<QString, QVariant>& parameters) {
            rebuilt = RunFeatureRebuildStep(feature, parameters);
            return rebuilt;
        });
        grid.setFeatureObject(id, ShapeAt(label));
        const std::vector<std::string> before = LabelPicture(m_doc);
        const int undos = m_doc->GetAvailableUndos();
        if (pick(3) == 0)
            grid.updateProperty(ParameterDisplayNames::SliceNormal, QVector3D(0.0f, 0.0f, pick(2) == 0 ? 1.0f : -1.0f));
        else
            grid.updateProperty(ParameterDisplayNames::SliceBase,
                                QVector3D(0.0f, 0.0f, pick(5) == 0 ? 200.0f : float(1 + pick(3))));
        // The grid hands on no edit that leaves the value as it is.
        if (rebuilt) {
            m_owners.push_back(Owner::Manager);
            ++m_gridEdits;
            return;
        }
        EXPECT_EQ(m_doc->GetAvailableUndos(), undos) << "step " << m_step;
        ExpectSamePicture(LabelPicture(m_doc), before, "after a failed edit in the grid");
    }

    // An import of the STEP part, the STL mesh, the damaged file or the missing one.
    void import()
    {
        auto* command = new ImportGeometryCommand();
        const int which = pick(int(m_importFiles.size()));
        command->SetFilePath(m_importFiles[which]);
        const int undos = m_doc->GetAvailableUndos();
        const int status = RunUICommand(command);
        if (status == 0) {
            EXPECT_LT(which, 2) << "step " << m_step;
            m_owners.push_back(Owner::Manager);
            ++m_imports;
            return;
        }
        EXPECT_GE(which, 2) << "step " << m_step;
        EXPECT_EQ(m_doc->GetAvailableUndos(), undos) << "step " << m_step;
    }

    QVariantMap runTool(const char* tool, const QJsonObject& arguments)
    {
        const QByteArray text = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
        EXPECT_TRUE(m_panel->processCompletionPayloadForTest(
            ai_chat_test::Reply(QString(), QJsonArray{ai_chat_test::ToolCall("call", tool, text.constData())})));
        const QList<QVariant> results = m_panel->toolResultsForTest();
        return results.isEmpty() ? QVariantMap() : results.back().toMap();
    }

    QString someAssistantBox()
    {
        for (int tries = 0; tries < 4 && !m_assistantBoxes.isEmpty(); ++tries) {
            const QString name = m_assistantBoxes[pick(int(m_assistantBoxes.size()))];
            if (!m_cad->getShapeByName(name).IsNull())
                return name;
        }
        return QString();
    }

    // A tool call of the assistant: a box, its edit, a rotation or a move of one, and calls that
    // fail (a shape that is not there, an argument of the wrong type).
    void assistant()
    {
        const QString box = someAssistantBox();
        const int kind = box.isEmpty() ? 0 : pick(6);
        QVariantMap result;
        bool mayFail = false;
        switch (kind) {
        case 0: {
            const QString name = QStringLiteral("A%1").arg(m_names++);
            result = runTool("tirvel_create_box_at", QJsonObject{{"name", name},
                                                                 {"x", double(pick(50))},
                                                                 {"y", 60.0},
                                                                 {"z", double(pick(5))},
                                                                 {"length", size()},
                                                                 {"width", size()},
                                                                 {"height", size()}});
            if (result.value("ok").toBool())
                m_assistantBoxes.append(name);
            break;
        }
        case 1:
            result = runTool("tirvel_edit_box",
                             QJsonObject{{"shape", box}, {"length", size()}, {"width", size()}, {"height", size()}});
            break;
        case 2:
            result = runTool("tirvel_transform_rotate", QJsonObject{{"shapes", QJsonArray{box}},
                                                                    {"angle_deg", 30.0 * (1 + pick(3))},
                                                                    {"axis_x", 0.0},
                                                                    {"axis_y", 0.0},
                                                                    {"axis_z", 1.0}});
            break;
        case 3:
            result = runTool("tirvel_transform_move", QJsonObject{{"shapes", QJsonArray{box}},
                                                                  {"dx", double(pick(5))},
                                                                  {"dy", 0.0},
                                                                  {"dz", 1.0}});
            break;
        case 4:
            mayFail = true;
            result = runTool("tirvel_edit_box", QJsonObject{{"shape", QStringLiteral("NoSuchShape")},
                                                            {"length", 2.0},
                                                            {"width", 2.0},
                                                            {"height", 2.0}});
            EXPECT_FALSE(result.value("ok").toBool()) << "step " << m_step;
            break;
        default:
            mayFail = true;
            result = runTool("tirvel_create_box_at", QJsonObject{{"name", QStringLiteral("Never")},
                                                                 {"x", "ten"},
                                                                 {"y", 0.0},
                                                                 {"z", 0.0},
                                                                 {"length", 1.0},
                                                                 {"width", 1.0},
                                                                 {"height", 1.0}});
            EXPECT_FALSE(result.value("ok").toBool()) << "step " << m_step;
            break;
        }
        if (result.value("ok").toBool()) {
            m_owners.push_back(Owner::Assistant);
            ++m_toolCalls;
        }
        else
            EXPECT_TRUE(mayFail) << "step " << m_step << ": " << result.value("message").toString().toStdString();
    }

    bool assistantHistory(const char* action)
    {
        TirvelAutomationService* service = TirvelAiChatDockWidgetTestAccess::service(*m_panel);
        return service->executeAction(QString::fromLatin1(action), QVariantMap()).value("ok").toBool();
    }

    // The step the scripting object behind the route kept, if any: a change that failed or
    // changed nothing is none.
    void keepIfStepped(PythonCommandManager* cad, int indexBefore, Owner owner)
    {
        if (cad->record().m_historyIndex == indexBefore + 1)
            m_owners.push_back(owner);
        else
            EXPECT_EQ(cad->record().m_historyIndex, indexBefore) << "step " << m_step;
    }

    // A suppress, unsuppress or reorder of a feature by its id, or its rebuild with the
    // parameters it has, through the scripting object's slots or the automation service. (A
    // removal leaves its shape without a record, which the next full reconciliation, after a
    // failed command, lists again; a replay of the steps runs none, so the records would part.
    // Its undo and redo have their own case.)
    void featureById()
    {
        const std::vector<FeatureHistoryItem> features = FeatureHistoryManager::GetInstance().GetAllFeatures();
        if (features.empty())
            return managerBox();
        const FeatureHistoryItem& feature = features[std::size_t(pick(int(features.size())))];
        const int id = feature.id;
        static const int kinds[] = {0, 1, 2, 4};
        const int kind = kinds[pick(4)];
        const bool throughService = pick(2) == 0;
        TirvelAutomationService* service = TirvelAiChatDockWidgetTestAccess::service(*m_panel);
        PythonCommandManager* cad = throughService ? automation_test::ScriptingObjectOf(*service) : m_cad.get();
        const int index = cad->record().m_historyIndex;
        const int undos = m_doc->GetAvailableUndos();
        if (throughService) {
            static const char* const actions[] = {"geometry.feature.suppress_by_id", "geometry.feature.unsuppress_by_id",
                                                  "geometry.feature.reorder_by_id", "geometry.feature.remove_by_id",
                                                  "geometry.feature.rebuild_by_id"};
            QVariantMap args{{"feature_id", id}};
            if (kind == 2)
                args.insert(QStringLiteral("new_position"), pick(int(features.size())));
            if (kind == 4)
                args.insert(QStringLiteral("parameters"), feature.parameters);
            service->executeAction(QString::fromLatin1(actions[kind]), args);
        } else if (kind == 0) {
            cad->suppressFeatureById(id);
        } else if (kind == 1) {
            cad->unsuppressFeatureById(id);
        } else if (kind == 2) {
            cad->reorderFeatureById(id, pick(int(features.size())));
        } else if (kind == 3) {
            cad->removeFeatureById(id);
        } else {
            cad->rebuildFeatureById(id, feature.parameters);
        }
        EXPECT_LE(m_doc->GetAvailableUndos(), undos + 1) << "step " << m_step;
        keepIfStepped(cad, index, throughService ? Owner::Assistant : Owner::Scripting);
    }

    // A colour, visibility, transparency, material or enabled flag of a named box, through the
    // scripting object's commands or the automation service's transform actions.
    void attribute()
    {
        const QString name = someScriptedBox();
        if (name.isEmpty())
            return scriptedBox();
        const bool throughService = pick(2) == 0;
        TirvelAutomationService* service = TirvelAiChatDockWidgetTestAccess::service(*m_panel);
        PythonCommandManager* cad = throughService ? automation_test::ScriptingObjectOf(*service) : m_cad.get();
        const int index = cad->record().m_historyIndex;
        const int kind = pick(5);
        static const char* const commands[] = {"Color", "Visibility", "Transparency", "Material", "EnableShape"};
        static const char* const actions[] = {"geometry.transform.set_color", "geometry.transform.set_visibility",
                                              "geometry.transform.set_transparency",
                                              "geometry.transform.set_material", ""};
        QVariantMap args;
        switch (kind) {
        case 0:
            args = {{"r", 0.25 * pick(5)}, {"g", 0.5}, {"b", 0.25 * pick(5)}};
            break;
        case 1:
            args = {{"visible", pick(2) == 0}};
            break;
        case 2:
            args = {{"value", 0.2 * pick(5)}};
            break;
        case 3:
            args = {{"material", pick(2) == 0 ? QStringLiteral("Brass") : QStringLiteral("Steel")}};
            break;
        default:
            args = {{"enabled", pick(2) == 0}};
            break;
        }
        if (throughService && kind != 4) {
            args.insert(QStringLiteral("shape"), name);
            service->executeAction(QString::fromLatin1(actions[kind]), args);
        } else {
            args.insert(QStringLiteral("shapes"), QStringList{name});
            cad->executeCommand(QString::fromLatin1(commands[kind]), args);
        }
        keepIfStepped(cad, index, throughService ? Owner::Assistant : Owner::Scripting);
    }

    void step()
    {
        // One kept step, one transaction of the document at most.
        const int undos = m_doc->GetAvailableUndos();
        const std::size_t kept = m_owners.size();
        switch (pick(17)) {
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
        case 9:
            scriptedAddition();
            break;
        case 10:
            slice();
            break;
        case 11:
            gridEdit();
            break;
        case 12:
            import();
            break;
        case 13:
            featureById();
            break;
        case 14:
            attribute();
            break;
        default:
            assistant();
            break;
        }
        EXPECT_LE(m_doc->GetAvailableUndos(), undos + int(m_owners.size() - kept)) << "step " << m_step;
        // Parametric mode is switched now and then, between steps as a user does.
        if (pick(25) == 0) {
            ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
            parametric.SetEnabled(!parametric.IsEnabled());
        }
    }

    assistant_test::InMemorySecretStore m_secrets;
    Handle(TDocStd_Document) m_doc;
    std::unique_ptr<PythonCommandManager> m_cad;
    std::unique_ptr<TirvelAiChatDockWidget> m_panel;
    QStringList m_importFiles;
    QStringList m_assistantBoxes;
    std::mt19937 m_random;
    std::vector<Owner> m_owners;
    std::vector<TDF_Label> m_boxLabels;
    QStringList m_scriptedBoxes;
    int m_names = 0;
    int m_step = 0;
    // Steps kept of the routes that need some state first.
    int m_gridEdits = 0;
    int m_imports = 0;
    int m_toolCalls = 0;
};

// The feature history as (label entry, type, parameters) lines, in label order: what undo and
// redo must give back along with the document.
std::vector<std::string> FeaturePicture()
{
    std::vector<std::string> lines;
    for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures()) {
        TCollection_AsciiString entry;
        if (!item.label.IsNull())
            TDF_Tool::Entry(item.label, entry);
        QVariantMap parameters = item.parameters;
        parameters.remove(QStringLiteral("sourceBrep"));
        lines.push_back(std::string(entry.ToCString()) + " " + item.type + " " +
                        QJsonDocument(QJsonObject::fromVariantMap(parameters)).toJson(QJsonDocument::Compact).toStdString());
    }
    std::stable_sort(lines.begin(), lines.end());
    return lines;
}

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
    const std::vector<std::string> lastFeatures = FeaturePicture();
    ASSERT_GT(m_owners.size(), std::size_t(kSteps / 2));
    EXPECT_GT(m_gridEdits, 0);
    EXPECT_GT(m_imports, 0);
    EXPECT_GT(m_toolCalls, 0);

    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    for (std::size_t i = m_owners.size(); i-- > 0;) {
        if (m_owners[i] == Owner::Manager)
            ASSERT_EQ(manager->Undo(), eStatusCode::Success) << "undo of step " << i;
        else if (m_owners[i] == Owner::Assistant)
            ASSERT_TRUE(assistantHistory("edit.undo")) << "undo of step " << i;
        else
            ASSERT_TRUE(m_cad->undo()) << "undo of step " << i;
    }
    EXPECT_EQ(manager->Undo(), eStatusCode::StackEmpty);
    EXPECT_FALSE(m_cad->undo());
    EXPECT_FALSE(assistantHistory("edit.undo"));
    ExpectSamePicture(LabelPicture(m_doc), first, "after undoing everything");

    for (std::size_t i = 0; i < m_owners.size(); ++i) {
        if (m_owners[i] == Owner::Manager)
            ASSERT_EQ(manager->Redo(), eStatusCode::Success) << "redo of step " << i;
        else if (m_owners[i] == Owner::Assistant)
            ASSERT_TRUE(assistantHistory("edit.redo")) << "redo of step " << i;
        else
            ASSERT_TRUE(m_cad->redo()) << "redo of step " << i;
    }
    ExpectSamePicture(LabelPicture(m_doc), last, "after redoing everything");
    ExpectSamePicture(FeaturePicture(), lastFeatures, "feature records after redoing everything");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUndoSequence, ::testing::Values(1u, 7u, 42u, 2026u));

} // namespace test_random_undo_sequence_cpp
