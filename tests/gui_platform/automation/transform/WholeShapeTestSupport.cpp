/*
 * Test helpers for the whole-shape automation cases. CaptureState snapshots the shape names, their
 * rounded boxes, the selection, the sorted groups and the history counters into a DocumentState,
 * and its field-by-field equality lets ExpectRefused show that a refused call changed nothing. The
 * private Bounds and Rounded feed MinX, AllMinX and BoxText, so positions compare as plain numbers
 * or text without floating noise. The JSON readers pull "data" and its "status" name lists out of
 * a service answer, and give empty values when a key is absent.
 */
#include "WholeShapeTestSupport.h"

#include "AutomationShapeStatus.h"
#include "OvraCommandManager.h"
#include "OvraGroupDataMgr.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ShapeLabelMgr.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

namespace whole_shape_test {

void WholeShapeTest::SetUp()
{
    scripting_test::StartScripting();
}

void ExpectRefused(TirvelAutomationService& service, const QString& action, const QString& args,
                   const QString& message)
{
    // The snapshot is taken before the call, so the final comparison catches any change the
    // refused request made, including to the history and undo counts.
    const DocumentState before = CaptureState(service);
    const QJsonObject result = automation_test::Call(service, action, args);
    EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << action.toStdString() << " " << args.toStdString();
    EXPECT_EQ(result.value("message").toString(), message) << action.toStdString() << " " << args.toStdString();
    EXPECT_EQ(CaptureState(service), before) << action.toStdString() << " " << args.toStdString();
}

void ExpectArgumentsPass(const QString& action, const char* json)
{
    // Malformed JSON gives a null document whose object is empty, so this assertion stops the case
    // instead of checking an empty argument map.
    const QVariantMap args = QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
    ASSERT_FALSE(args.isEmpty()) << json;
    TirvelArgumentCheck::Problem problem;
    // A set passes only when the check returns true and the action's own reading then returns an
    // empty result for the same map.
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(action, args, &problem))
        << action.toStdString() << ": " << problem.message.toStdString();
    EXPECT_TRUE(TirvelAutomationService::readActionParameters(action, args).isEmpty()) << action.toStdString();
}

bool DocumentState::operator==(const DocumentState& other) const
{
    return shapes == other.shapes && boxes == other.boxes && selected == other.selected && groups == other.groups &&
           serviceHistory == other.serviceHistory && serviceHistoryIndex == other.serviceHistoryIndex &&
           undoStack == other.undoStack;
}

DocumentState CaptureState(TirvelAutomationService& service)
{
    DocumentState state;
    PythonCommandManager* cad = automation_test::ScriptingObjectOf(service);
    // Names come back sorted and boxes are appended in that order, so boxes[i] belongs to
    // shapes[i] and two snapshots line up entry by entry.
    state.shapes = AutomationShapes::sortedShapeNames();
    for (const QString& name : state.shapes)
        state.boxes.append(BoxText(name));
    state.selected = cad->getSelectedShapeNames();
    for (const std::string& group : OvraGroupDataMgr::GetInstance()->GetGroupNames())
        state.groups.append(QString::fromStdString(group));
    // Sorted so that equality depends only on which groups exist, not on the manager's order.
    state.groups.sort();
    state.serviceHistory = cad->record().m_history.size();
    state.serviceHistoryIndex = cad->record().m_historyIndex;
    state.undoStack = OvraCommandManager::GetInstance()->GetUndoStack().size();
    return state;
}

std::string Describe(const DocumentState& state)
{
    return QStringLiteral("shapes [%1] boxes [%2] selected [%3] groups [%4] history %5@%6 undo %7")
        .arg(state.shapes.join(','), state.boxes.join(';'), state.selected.join(','), state.groups.join(','))
        .arg(state.serviceHistory)
        .arg(state.serviceHistoryIndex)
        .arg(state.undoStack)
        .toStdString();
}

namespace {

bool Bounds(const TopoDS_Shape& shape, double out[6])
{
    // A null shape, or one whose box stays void, reports no bounds; callers turn that into NaN,
    // "none" or a skipped entry.
    if (shape.IsNull())
        return false;
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    if (box.IsVoid())
        return false;
    // Bnd_Box::Get fills xmin, ymin, zmin, xmax, ymax, zmax, so out[0] is the smallest x.
    box.Get(out[0], out[1], out[2], out[3], out[4], out[5]);
    return true;
}

bool Bounds(const QString& name, double out[6])
{
    return Bounds(ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString()), out);
}

double Rounded(double v)
{
    // Rounds to six decimals, e.g. 1.2345678 becomes round(1234567.8) / 1e6 = 1.234568; adding 0.0
    // turns -0.0 into 0.0, so the two print and compare alike.
    return std::round(v * 1e6) / 1e6 + 0.0;
}

} // namespace

QList<double> AllMinX()
{
    QList<double> xs;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Walks labels rather than names, so two shapes that share a name each add their own x.
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        double b[6];
        if (Bounds(labels->GetShapeByLabel(label), b))
            xs.append(Rounded(b[0]));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

double MinX(const QString& name)
{
    double b[6];
    // Not rounded; NaN compares unequal to every value, so any expectation on a missing shape
    // fails.
    return Bounds(name, b) ? b[0] : std::numeric_limits<double>::quiet_NaN();
}

QString BoxText(const QString& name)
{
    double b[6];
    if (!Bounds(name, b))
        return QStringLiteral("none");
    QStringList parts;
    for (double v : b)
        parts.append(QString::number(Rounded(v), 'g', 12));
    return parts.join(' ');
}

QString RefOf(const QString& name)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    return AutomationShapes::labelEntry(labels->GetShapeLabel(labels->GetShapeByName(name.toStdString())));
}

QJsonObject DataOf(const QJsonObject& result)
{
    return result.value("data").toObject();
}

QStringList Strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& item : value.toArray())
        out.append(item.toString());
    return out;
}

QStringList RequestedNames(const QJsonObject& result)
{
    return Strings(DataOf(result).value("status").toObject().value("requested_shape_names"));
}

QStringList ResultNames(const QJsonObject& result)
{
    return Strings(DataOf(result).value("status").toObject().value("result_shape_names"));
}

} // namespace whole_shape_test
