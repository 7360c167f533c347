// Argument blocks of the Boolean commands: the operands from a list of at least two names, a
// pair of names, or the selection, handed in that order to the command.

#include "ScriptingDispatch.h"

#include "BooleanCommands.h"
#include "BooleanFeatureCommands.h"

namespace ScriptingDispatch {

namespace {

bool gatherOperands(Call& call, const char* tooFewSelected, std::vector<TopoDS_Shape>& operands)
{
    // The extra trace lines are written only for Unite.
    const bool unite = call.name == QLatin1String("Unite");
    const QStringList list = names(call.args);
    const QString shape1 = text(call.args, QStringLiteral("shape1"));
    const QString shape2 = text(call.args, QStringLiteral("shape2"));
    if (unite)
        qDebug() << "Unite command - shape1:" << shape1 << "shape2:" << shape2 << "list:" << list;

    // A list of two or more names takes precedence; every name must resolve, and one missing name
    // fails the whole call.
    if (list.size() >= 2) {
        for (const QString& name : list) {
            const TopoDS_Shape shape = shapeByName(name);
            if (shape.IsNull()) {
                qDebug() << "Shape not found in list:" << name;
                return false;
            }
            operands.push_back(shape);
        }
        return true;
    }
    // The pair is checked before the single-name test, so a single listed name together with
    // shape1 and shape2 still yields the two named operands.
    if (!shape1.isEmpty() && !shape2.isEmpty()) {
        const TopoDS_Shape first = shapeByName(shape1);
        const TopoDS_Shape second = shapeByName(shape2);
        if (first.IsNull() || second.IsNull()) {
            qDebug() << "One or both shapes not found:" << shape1 << shape2;
            return false;
        }
        operands.push_back(first);
        operands.push_back(second);
        return true;
    }
    // One listed name cannot make two operands, and the selection is not what the caller named.
    if (list.size() == 1) {
        qDebug() << tooFewSelected;
        return false;
    }
    const std::vector<TopoDS_Shape> selected = selection();
    if (unite)
        qDebug() << "Using selected shapes, count:" << int(selected.size());
    // The selection path needs at least two selected shapes and then takes all of them, in
    // selection order.
    if (selected.size() < 2) {
        qDebug() << tooFewSelected;
        return false;
    }
    operands = selected;
    return true;
}

// The command type and its setter are template parameters, so the four blocks differ only in these
// and in the message printed when there are too few operands.
template <typename Command, void (Command::*Setter)(std::vector<TopoDS_Shape>)>
bool booleanBlock(Call& call, const char* tooFewSelected)
{
    std::vector<TopoDS_Shape> operands;
    if (!gatherOperands(call, tooFewSelected, operands))
        return false;
    // The count is taken before the operands are moved into the setter, after which the vector may
    // be empty.
    const int count = int(operands.size());
    if (auto* command = commandAs<Command>(call))
        (command->*Setter)(std::move(operands));
    if (call.name == QLatin1String("Unite"))
        qDebug() << "Set unite candidates, count:" << count;
    return true;
}

bool uniteBlock(Call& call)
{
    return booleanBlock<UniteCommand, &UniteCommand::SetUniteCandidates>(call, "Need at least 2 shapes to unite");
}

bool subtractBlock(Call& call)
{
    return booleanBlock<SubtractCommand, &SubtractCommand::SetSubtractCandidates>(
        call, "Need at least 2 shapes to subtract");
}

bool commonBlock(Call& call)
{
    return booleanBlock<CommonCommand, &CommonCommand::SetCommonCandidates>(call,
                                                                            "Need at least 2 shapes to find common");
}

bool chopBlock(Call& call)
{
    return booleanBlock<ChopCommand, &ChopCommand::SetChopCandidates>(call, "Need at least 2 shapes to chop");
}

} // namespace

void addBooleanBlocks(Tables& tables)
{
    // Registers the four blocks under the command names that the Boolean slots of the scripting
    // object pass to executeCommand.
    tables.blocks.insert({
        {QStringLiteral("Unite"), uniteBlock},
        {QStringLiteral("Subtract"), subtractBlock},
        {QStringLiteral("Common"), commonBlock},
        {QStringLiteral("Chop"), chopBlock},
    });
}

} // namespace ScriptingDispatch
