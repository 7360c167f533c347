/*
 * Turns each command executed during an active recording session into one line of Python source.
 * recordCommand is the entry point, and commandToPythonLine first tries a boundary-condition call,
 * then a primitive or Boolean call from the geometry tables, and otherwise writes the command and
 * its parameters as a comment. Every value is written through variantToPythonLiteral or fixed6,
 * and every string through escapeText, so a recorded line never contains a raw line break. The
 * tables map command names and condition types to method names and to the defaults used for absent
 * keys.
 */
#include "CommandRecorder.h"

#include "CommandRecordingSession.h"

#include <QStringList>

#include <algorithm>

namespace CommandRecorder {

namespace {

// The escapes of a line-safe text; quote is escaped only inside a literal.
QString escapeText(const QString& text, bool quote)
{
    QString out;
    // The two extra characters leave room for the quotes pythonStringLiteral puts around the
    // result.
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'"':
            // Outside a literal a double quote stays as it is; this is the only difference between
            // the two modes.
            out += quote ? QLatin1String("\\\"") : QLatin1String("\"");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // Other control characters become two hex digits, so U+0001 becomes \x01; DEL (0x7f) and
        // 0x85 are treated the same way.
        if (u < 0x20 || u == 0x7f || u == 0x85) {
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        } else if (u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// Six fixed decimals, so 2.5 is written as 2.500000 and 1e-7 as 0.000000.
QString fixed6(double value) { return QString::number(value, 'f', 6); }

// The number under the key; absent (or not a number) gives the default.
double numberOr(const QVariantMap& parameters, const QString& key, double fallback)
{
    const auto it = parameters.constFind(key);
    if (it == parameters.constEnd())
        return fallback;
    bool ok = false;
    // A present value that does not convert, such as "abc", also gives the fallback; a numeric
    // string such as "3" gives 3.0.
    const double value = it.value().toDouble(&ok);
    return ok ? value : fallback;
}

QString textOf(const QVariantMap& parameters, const QString& key) { return parameters.value(key).toString(); }

// command is the executed command's name, method the scripting method written for it, and
// defaultName the name used when neither a name nor a result name was given.
struct PrimitiveRow
{
    const char* command;
    const char* method;
    const char* defaultName;
    // Keys after the name and the position, with their defaults.
    std::vector<std::pair<const char*, double>> values;
};

const std::vector<PrimitiveRow>& primitiveRows()
{
    // The order of values is the argument order after name, x, y and z. A Cylinder named "c1" with
    // radius 5, height 10 and no position becomes CAD.createCylinderAt("c1", 0.000000, 0.000000,
    // 0.000000, 5.000000, 10.000000, 360.000000).
    static const std::vector<PrimitiveRow> rows = {
        {"Box", "createBoxAt", "box", {{"length", 0.0}, {"width", 0.0}, {"height", 0.0}}},
        {"Cylinder", "createCylinderAt", "cylinder", {{"radius", 0.0}, {"height", 0.0}, {"angle", 360.0}}},
        {"Sphere", "createSphereAt", "sphere", {{"radius", 0.0}}},
        {"Torus",
         "createTorusAt",
         "torus",
         {{"radius", 0.0}, {"sweepRadius", 0.0}, {"angle1", -180.0}, {"angle2", 180.0}, {"angle3", 360.0}}},
        {"Cone", "createConeAt", "cone", {{"radius1", 0.0}, {"radius2", 0.0}, {"height", 0.0}}},
    };
    return rows;
}

// The name a geometry row writes: the given one, else the one the result received.
QString recordedName(const QVariantMap& parameters)
{
    QString name = textOf(parameters, QStringLiteral("name"));
    if (name.isEmpty())
        name = textOf(parameters, QStringLiteral("__resultName"));
    return name;
}

QStringList toTextList(const QVariant& value)
{
    // A string list is taken as it is, and any other list is converted item by item. Otherwise
    // toStringList applies, which turns a single string into a one-element list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    QStringList texts;
    if (value.canConvert<QVariantList>()) {
        for (const QVariant& item : value.toList())
            texts.append(item.toString());
        return texts;
    }
    return value.toStringList();
}

} // namespace

QString escapeLineBreaks(const QString& text) { return escapeText(text, false); }

QString pythonStringLiteral(const QString& text)
{
    return QLatin1Char('"') + escapeText(text, true) + QLatin1Char('"');
}

QString variantToPythonLiteral(const QVariant& value)
{
    // Integers keep all their digits, but floating values get six significant digits, so 1234567.0
    // becomes 1.23457e+06 and 3.0 becomes 3; fixed6 is used where a fixed form is wanted.
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 6);
    case QMetaType::QString:
        return pythonStringLiteral(value.toString());
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QString& text : value.toStringList())
            parts.append(pythonStringLiteral(text));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        break;
    }
    // Maps are excluded here so they reach the dict branch below; invalid and null variants skip
    // both branches.
    if (type != QMetaType::UnknownType && type != QMetaType::Nullptr && type != QMetaType::QVariantMap &&
        value.canConvert<QVariantList>()) {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts.append(variantToPythonLiteral(item));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (type != QMetaType::UnknownType && type != QMetaType::Nullptr && value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        QStringList parts;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            parts.append(pythonStringLiteral(it.key()) + QStringLiteral(": ") + variantToPythonLiteral(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // Anything else is written as its string form in quotes, so an invalid variant gives "".
    return pythonStringLiteral(value.toString());
}

QString geometryCommandToPython(const QString& commandName, const QVariantMap& parameters)
{
    for (const PrimitiveRow& row : primitiveRows()) {
        if (commandName != QLatin1String(row.command))
            continue;
        // A primitive's name comes from "name", then "__resultName", then the row's default, such
        // as "box".
        QString name = recordedName(parameters);
        if (name.isEmpty())
            name = QString::fromLatin1(row.defaultName);
        QStringList values;
        values.append(pythonStringLiteral(name));
        for (const char* axis : {"x", "y", "z"})
            values.append(fixed6(numberOr(parameters, QString::fromLatin1(axis), 0.0)));
        for (const auto& [key, fallback] : row.values)
            values.append(fixed6(numberOr(parameters, QString::fromLatin1(key), fallback)));
        return QStringLiteral("CAD.%1(%2)").arg(QString::fromLatin1(row.method), values.join(QStringLiteral(", ")));
    }

    static const std::vector<std::pair<const char*, const char*>> booleans = {
        {"Unite", "uniteShapes"}, {"Subtract", "subtractShapes"}, {"Common", "commonShapes"}, {"Chop", "chopShapes"}};
    for (const auto& [command, method] : booleans) {
        if (commandName != QLatin1String(command))
            continue;
        // Boolean lines have no default name, so with neither key present the name is written as
        // "".
        const QString name = pythonStringLiteral(recordedName(parameters));
        const QString shape1 = textOf(parameters, QStringLiteral("shape1"));
        const QString shape2 = textOf(parameters, QStringLiteral("shape2"));
        const QString methodName = QString::fromLatin1(method);
        // Operands that came as a list replay through the list form of the method.
        if (shape1.isEmpty() && shape2.isEmpty() && parameters.contains(QStringLiteral("shapes"))) {
            QStringList operands;
            for (const QString& operand : toTextList(parameters.value(QStringLiteral("shapes"))))
                operands.append(pythonStringLiteral(operand));
            return QStringLiteral("CAD.%1(%2, [%3])").arg(methodName, name, operands.join(QStringLiteral(", ")));
        }
        return QStringLiteral("CAD.%1(%2, %3, %4)")
            .arg(methodName, name, pythonStringLiteral(shape1), pythonStringLiteral(shape2));
    }
    return QString();
}

QString boundaryCommandToPython(const QVariantMap& parameters)
{
    // Text values are written as string literals and Number values with fixed6 and a default of 0.
    // Value entries go through variantToPythonLiteral, so structured data such as properties keeps
    // its shape.
    enum class Kind { Text, Number, Value };
    struct Row
    {
        const char* physics;
        const char* condition;
        const char* method;
        std::vector<std::pair<const char*, Kind>> values;
    };
    static const std::vector<Row> rows = {
        {"thermal", "dirichlet", "setThermalDirichlet", {{"variable", Kind::Text}, {"value", Kind::Number}}},
        {"thermal", "neumann", "setThermalNeumann", {{"variable", Kind::Text}, {"value", Kind::Number}}},
        {"thermal",
         "robin",
         "setThermalRobin",
         {{"heat_transfer_coefficient", Kind::Number}, {"ambient_temperature", Kind::Number}}},
        {"thermal", "radiation", "setThermalRadiation", {{"emissivity", Kind::Number}, {"ambient_temperature", Kind::Number}}},
        {"structural", "fixed", "setStructuralFixed", {{"displacement", Kind::Value}}},
        {"structural", "force", "setStructuralForce", {{"force", Kind::Value}}},
        {"structural", "pressure", "setStructuralPressure", {{"pressure", Kind::Number}}},
        {"fluid", "inlet", "setFluidInlet", {{"inletType", Kind::Text}, {"properties", Kind::Value}}},
        {"fluid", "outlet", "setFluidOutlet", {{"outletType", Kind::Text}, {"properties", Kind::Value}}},
        {"fluid", "wall", "setFluidWall", {{"wallType", Kind::Text}, {"properties", Kind::Value}}},
        {"electromagnetic", "pec", "setElectromagneticPEC", {}},
        {"electromagnetic", "pmc", "setElectromagneticPMC", {}},
        {"electromagnetic", "port", "setElectromagneticPort", {{"impedance", Kind::Number}, {"powerLevel", Kind::Number}}},
        {"acoustic", "pressure", "setAcousticPressure", {{"pressure", Kind::Number}, {"frequency", Kind::Number}}},
        {"acoustic", "impedance", "setAcousticImpedance", {{"impedance", Kind::Number}}},
        {"acoustic", "absorption", "setAcousticAbsorption", {{"absorptionCoeff", Kind::Number}}},
    };
    // Both types are lower-cased before matching, so "Thermal" and "Dirichlet" select
    // setThermalDirichlet.
    const QString physics = textOf(parameters, QStringLiteral("physicsType")).toLower();
    const QString condition = textOf(parameters, QStringLiteral("conditionType")).toLower();
    for (const Row& row : rows) {
        if (physics != QLatin1String(row.physics) || condition != QLatin1String(row.condition))
            continue;
        QStringList values;
        // The boundary name comes first, then the row's values in table order, then the geometry
        // names. Thermal dirichlet with boundaryName "b1", variable "T", value 300 and no
        // geometryNames gives Boundary.setThermalDirichlet("b1", "T", 300.000000, []).
        values.append(pythonStringLiteral(textOf(parameters, QStringLiteral("boundaryName"))));
        for (const auto& [keyText, kind] : row.values) {
            const QString key = QString::fromLatin1(keyText);
            switch (kind) {
            case Kind::Text:
                values.append(pythonStringLiteral(textOf(parameters, key)));
                break;
            case Kind::Number:
                values.append(fixed6(numberOr(parameters, key, 0.0)));
                break;
            case Kind::Value:
                values.append(variantToPythonLiteral(parameters.value(key)));
                break;
            }
        }
        const auto geometry = parameters.constFind(QStringLiteral("geometryNames"));
        // geometryNames is first turned into a text list, so a single string still comes out as a
        // one-element Python list.
        values.append(geometry == parameters.constEnd() ? QStringLiteral("[]")
                                                        : variantToPythonLiteral(toTextList(geometry.value())));
        return QStringLiteral("Boundary.%1(%2)").arg(QString::fromLatin1(row.method), values.join(QStringLiteral(", ")));
    }
    return QString();
}

QString commandToPythonLine(const QString& commandName, const QVariantMap& parameters)
{
    // All three boundary keys must be present; when no row matches, the geometry tables and then
    // the generic line are tried.
    if (parameters.contains(QStringLiteral("physicsType")) && parameters.contains(QStringLiteral("conditionType")) &&
        parameters.contains(QStringLiteral("boundaryName"))) {
        const QString line = boundaryCommandToPython(parameters);
        if (!line.isEmpty())
            return line;
    }
    const QString line = geometryCommandToPython(commandName, parameters);
    if (!line.isEmpty())
        return line;

    // The generic line starts with #, so a replayed script skips it. QVariantMap iterates in key
    // order, so command "Foo" with {"b": 1, "a": "x"} becomes # Foo(a="x", b=1).
    QStringList entries;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("__")))
            continue;
        entries.append(escapeLineBreaks(it.key()) + QLatin1Char('=') + variantToPythonLiteral(it.value()));
    }
    return QStringLiteral("# %1(%2)").arg(escapeLineBreaks(commandName), entries.join(QStringLiteral(", ")));
}

void recordCommand(const QString& commandName, const QVariantMap& parameters)
{
    CommandRecordingSession& session = CommandRecordingSession::instance();
    // The line is built only while the session is active, so when recording is off nothing is
    // converted.
    if (session.isActive())
        session.recordLine(commandToPythonLine(commandName, parameters));
}

} // namespace CommandRecorder
