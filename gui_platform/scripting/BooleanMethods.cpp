// The Boolean slots of the scripting object, in a two-operand and a list form each.

#include "PythonCommandManager.h"

#include "ShapeLabelSnapshot.h"

#include <QDebug>

namespace {

QString runBoolean(PythonCommandManager& manager, const char* slot, const QString& command, const QVariantMap& args,
                   bool list, const QString& name)
{
    // The labels are captured before the command runs, so resolveCommandResultName receives the
    // state from before the command together with the requested name.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    const bool ok = manager.executeCommand(command, args);
    // The tag and the form only change the log text, for example "uniteShapes (multi)" for the
    // list form.
    const QString tag = list ? QStringLiteral(" multi") : QString();
    qDebug() << qUtf8Printable(QStringLiteral("executeCommand('%1'%2) returned:").arg(command, tag)) << ok;
    const QString form = list ? QStringLiteral("%1 (multi)").arg(QString::fromLatin1(slot)) : QString::fromLatin1(slot);
    if (!ok) {
        qDebug() << qUtf8Printable(form + QStringLiteral(" returning empty string due to executeCommand failure"));
        // A failed command yields an empty string, never a shape name.
        return QString();
    }
    // The third argument is the command name with "_Success" appended, for example
    // "Unite_Success".
    const QString result =
        ShapeLabelSnapshots::resolveCommandResultName(before, name, command + QStringLiteral("_Success"));
    qDebug() << qUtf8Printable(form + QStringLiteral(" returning created shape:")) << result;
    return result;
}

QString pairForm(PythonCommandManager& manager, const char* slot, const char* command, const QString& name,
                 const QString& shape1, const QString& shape2)
{
    qDebug() << qUtf8Printable(QString::fromLatin1(slot) + QStringLiteral(" called with name:")) << name
             << "shape1:" << shape1 << "shape2:" << shape2;
    // shape1 and shape2 are the keys gatherOperands reads for its pair path.
    const QVariantMap args{{"name", name}, {"shape1", shape1}, {"shape2", shape2}};
    return runBoolean(manager, slot, QString::fromLatin1(command), args, false, name);
}

QString listForm(PythonCommandManager& manager, const char* slot, const char* command, const QString& name,
                 const QStringList& shapes)
{
    qDebug() << qUtf8Printable(QString::fromLatin1(slot) + QStringLiteral(" (multi) called with name:")) << name
             << "shapes:" << shapes;
    // The operands go under "shapes", the key the recorder replays through the list form of the
    // same slot.
    const QVariantMap args{{"name", name}, {"shapes", shapes}};
    return runBoolean(manager, slot, QString::fromLatin1(command), args, true, name);
}

} // namespace

// Each operation has a pair overload and a list overload; both send the same command name and
// differ only in the arguments they build.
QString PythonCommandManager::uniteShapes(QString name, QString shape1, QString shape2)
{
    return pairForm(*this, "uniteShapes", "Unite", name, shape1, shape2);
}

QString PythonCommandManager::uniteShapes(QString name, QStringList shapes)
{
    return listForm(*this, "uniteShapes", "Unite", name, shapes);
}

QString PythonCommandManager::subtractShapes(QString name, QString shape1, QString shape2)
{
    return pairForm(*this, "subtractShapes", "Subtract", name, shape1, shape2);
}

QString PythonCommandManager::subtractShapes(QString name, QStringList shapes)
{
    return listForm(*this, "subtractShapes", "Subtract", name, shapes);
}

QString PythonCommandManager::commonShapes(QString name, QString shape1, QString shape2)
{
    return pairForm(*this, "commonShapes", "Common", name, shape1, shape2);
}

QString PythonCommandManager::commonShapes(QString name, QStringList shapes)
{
    return listForm(*this, "commonShapes", "Common", name, shapes);
}

QString PythonCommandManager::chopShapes(QString name, QString shape1, QString shape2)
{
    return pairForm(*this, "chopShapes", "Chop", name, shape1, shape2);
}

QString PythonCommandManager::chopShapes(QString name, QStringList shapes)
{
    return listForm(*this, "chopShapes", "Chop", name, shapes);
}
