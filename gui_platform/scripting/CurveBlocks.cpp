// Argument blocks of the curve commands: a B-spline through listed points, and the offset,
// extension and trim of an existing curve found by name or, failing that, the first selected
// shape. The values go to the command as given; the command itself refuses what it cannot
// build (a zero offset, a non-positive extension).

#include "ScriptingDispatch.h"

#include "CurveCommands.h"

namespace ScriptingDispatch {

namespace {

bool bsplineBlock(Call& call)
{
    const std::vector<gp_Pnt> points = pointList(call.args.value(QStringLiteral("points")));
    if (points.size() < 2) {
        // The same line under either registered name.
        qDebug() << "CreateBSplineCurve: need at least 2 points";
        return false;
    }
    if (auto* command = commandAs<CreateBSplineCurveCommand>(call)) {
        command->SetPoints(points);
        command->SetDegree(integer(call.args, QStringLiteral("degree"), 3));
        command->SetPeriodic(flag(call.args, QStringLiteral("periodic"), false));
        const QString name = text(call.args, QStringLiteral("name")).trimmed();
        if (!name.isEmpty())
            command->SetName(name.toStdString());
    }
    return true;
}

// The curve under "curve", else the first selected shape of any type.
bool inputCurve(const Call& call, TopoDS_Shape& out)
{
    out = shapeByName(text(call.args, QStringLiteral("curve")).trimmed());
    if (out.IsNull()) {
        const std::vector<TopoDS_Shape> selected = selection();
        if (!selected.empty())
            out = selected.front();
    }
    if (out.IsNull()) {
        qDebug() << qUtf8Printable(call.name + QStringLiteral(": need curve"));
        return false;
    }
    return true;
}

// The operation's own values, after the curve and before the result name, which the command
// gets also when it is empty.
template <typename Values>
bool curveOperation(Call& call, Values values)
{
    TopoDS_Shape curve;
    if (!inputCurve(call, curve))
        return false;
    if (auto* command = commandAs<CurveOpCommand>(call)) {
        command->SetCurve(curve);
        values(*command);
        command->SetResultName(text(call.args, QStringLiteral("name")).trimmed().toStdString());
    }
    return true;
}

bool offsetCurveBlock(Call& call)
{
    return curveOperation(call, [&call](CurveOpCommand& command) {
        command.SetOffsetDistance(number(call.args, QStringLiteral("distance"), 1.0));
    });
}

bool extendCurveBlock(Call& call)
{
    return curveOperation(call, [&call](CurveOpCommand& command) {
        command.SetExtendDistance(number(call.args, QStringLiteral("distance"), 1.0));
        command.SetAtEnd(flag(call.args, QStringLiteral("atEnd"), true));
    });
}

bool trimCurveBlock(Call& call)
{
    // Kept in the order given: the command orders the range itself.
    return curveOperation(call, [&call](CurveOpCommand& command) {
        command.SetTrimRange(number(call.args, QStringLiteral("u1"), 0.0), number(call.args, QStringLiteral("u2"), 1.0));
    });
}

} // namespace

void addCurveBlocks(Tables& tables)
{
    tables.blocks.insert({
        {QStringLiteral("CreateBSplineCurve"), bsplineBlock},
        {QStringLiteral("BSpline"), bsplineBlock},
        {QStringLiteral("OffsetCurve"), offsetCurveBlock},
        {QStringLiteral("ExtendCurve"), extendCurveBlock},
        {QStringLiteral("TrimCurve"), trimCurveBlock},
    });
}

} // namespace ScriptingDispatch
