/*
 * Keeps one process-wide table of global parameters, keyed by name. It evaluates each entry to a
 * bool, a double or a list of three doubles, and saves or loads the table's definitions as a JSON
 * array. GetParameterRawValue pushes each name onto a per-thread stack while it evaluates that
 * name, so any nested lookup that reaches a name already on the stack returns an invalid value
 * instead of recursing. RecomputeAllValues runs that evaluation over every entry and stores the
 * results back into the definitions. LoadFromFile calls it after swapping in a freshly parsed
 * table, because the file holds definitions only.
 */
#include "GlobalParaMeterMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantList>

#include <algorithm>

// The single table behind every static member; it is unordered, so GetAllParametersName and the
// saved JSON follow hash order, not insertion order.
GlobalParaMeterMgr::ParameterTable GlobalParaMeterMgr::m_nameMapParameters;

namespace {

// Parameters being evaluated on this thread; a name met again is a reference cycle.
thread_local std::vector<QString> t_evaluating;
// Raised by an inner call that finds its name already on the stack, and kept until the outermost
// call ends, so every level of a cyclic chain discards its result.
thread_local bool t_cycleSeen = false;

// The error output is optional: a null pointer just drops the message.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

void GlobalParaMeterMgr::AddParameter(QString name, ParametersDef def)
{
    // operator[] inserts or overwrites, so a duplicate name replaces the earlier definition; the
    // key is not checked against def.m_name.
    m_nameMapParameters[name] = def;
}

void GlobalParaMeterMgr::ClearAllParameters()
{
    m_nameMapParameters.clear();
}

GlobalParaMeterMgr::ParameterTable& GlobalParaMeterMgr::GetAllParameters()
{
    return m_nameMapParameters;
}

std::vector<QString> GlobalParaMeterMgr::GetAllParametersName()
{
    std::vector<QString> names;
    names.reserve(m_nameMapParameters.size());
    for (const auto& entry : m_nameMapParameters)
        names.push_back(entry.first);
    return names;
}

bool GlobalParaMeterMgr::IsValidParaName(QString name)
{
    return m_nameMapParameters.find(name) != m_nameMapParameters.end();
}

bool GlobalParaMeterMgr::IsValidParaNameFormat(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Compiled once on first use; the anchors force a whole-string match, e.g. "_a1" passes while
    // "1a" and "a-b" fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

QVariant GlobalParaMeterMgr::GetParameterRawValue(QString name)
{
    auto it = m_nameMapParameters.find(name);
    if (it == m_nameMapParameters.end())
        return QVariant();
    // The name is already being evaluated further up this thread's stack, so it is flagged as a
    // cycle and not evaluated a second time.
    if (std::find(t_evaluating.begin(), t_evaluating.end(), name) != t_evaluating.end()) {
        t_cycleSeen = true;
        return QVariant();
    }

    // Only the outermost call resets the flag, so nested calls keep a flag raised by an earlier
    // sibling lookup.
    const bool outermost = t_evaluating.empty();
    if (outermost)
        t_cycleSeen = false;
    t_evaluating.push_back(name);

    // Evaluated on a copy, so the Calculate calls cannot alter the stored definition.
    ParametersDef def = it->second;
    QVariant result;
    switch (def.m_type) {
    case 0:
        // A stored value that converts to bool wins; otherwise the trimmed, lower-cased text
        // decides, e.g. " TRUE " gives true and "yes" leaves the result invalid.
        if (def.m_value.canConvert<bool>()) {
            result = def.m_value.toBool();
        } else {
            const QString text = def.m_valueText.trimmed().toLower();
            if (text == QLatin1String("true") || text == QLatin1String("1"))
                result = true;
            else if (text == QLatin1String("false") || text == QLatin1String("0"))
                result = false;
        }
        break;
    case 1:
        result = def.CalculateAndGetRealValue();
        break;
    case 2: {
        // Components start at zero before CalculateAndGetVectorlValue fills them.
        double x = 0.0, y = 0.0, z = 0.0;
        def.CalculateAndGetVectorlValue(x, y, z);
        result = QVariantList{x, y, z};
        break;
    }
    // Any other type code leaves the result invalid.
    default:
        break;
    }

    // Popped before the cycle check so the stack is restored on every path out of the switch.
    t_evaluating.pop_back();
    // Anything evaluated through a cycle has no value.
    if (t_cycleSeen)
        result = QVariant();
    if (outermost)
        t_cycleSeen = false;
    return result;
}

void GlobalParaMeterMgr::RecomputeAllValues()
{
    for (auto& entry : m_nameMapParameters) {
        ParametersDef& def = entry.second;
        // The bool branch prefers a convertible m_value, so clearing it makes a bool entry re-read
        // its text instead of keeping the previous pass's result.
        if (def.m_type == 0)
            def.m_value = QVariant(); // the text decides, not an earlier result
        const QVariant value = GetParameterRawValue(entry.first);
        def.m_value = value;
        if (def.m_type == 1) {
            def.m_realValue = value.toDouble();
        } else if (def.m_type == 2) {
            const QVariantList list = value.toList();
            // Missing components become 0.0, so an invalid or short list gives (0, 0, 0) or a
            // zero-padded vector.
            for (int i = 0; i < 3; ++i)
                def.m_vectorValue[i] = i < list.size() ? list[i].toDouble() : 0.0;
        } else if (def.m_type == 0) {
            // Bools also fill m_realValue: 1.0 for true, and 0.0 for false or invalid.
            def.m_realValue = value.isValid() && value.toBool() ? 1.0 : 0.0;
        }
    }
}

QString GlobalParaMeterMgr::SidecarPath(const QString& projectPath)
{
    const QFileInfo info(projectPath);
    // completeBaseName drops only the last suffix, e.g. "/work/a.b.prj" gives
    // "/work/a.b.params.json".
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".params.json");
}

bool GlobalParaMeterMgr::SaveToFile(const QString& path, QString* error)
{
    QJsonArray array;
    // Only definitions are written (type, text, expression, expression parameters, description);
    // computed values are rebuilt by LoadFromFile.
    for (const auto& entry : m_nameMapParameters) {
        const ParametersDef& def = entry.second;
        QJsonObject object;
        object.insert(QStringLiteral("name"), def.m_name);
        object.insert(QStringLiteral("type"), def.m_type);
        object.insert(QStringLiteral("value"), def.m_valueText);
        object.insert(QStringLiteral("expression"), QString::fromStdString(def.m_expression));
        object.insert(QStringLiteral("exprParams"), def.m_exprParams);
        object.insert(QStringLiteral("description"), def.m_description);
        array.append(object);
    }

    // Written beside the target and renamed over it, so a failed save leaves no half file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("Cannot write parameters file: %1").arg(path));
        return false;
    }
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
    // A short write or a failed commit discards the temporary file, leaving any existing target as
    // it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        SetError(error, QStringLiteral("Cannot write parameters file: %1").arg(path));
        return false;
    }
    return true;
}

bool GlobalParaMeterMgr::LoadFromFile(const QString& path, QString* error)
{
    // A missing file is not an error.
    if (!QFileInfo::exists(path))
        return true;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Cannot read parameters file: %1").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Cannot read parameters file: %1").arg(path));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Only a top-level array is accepted; malformed JSON or an object fails before the table is
    // touched.
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        SetError(error, QStringLiteral("Invalid parameters file format: %1").arg(path));
        return false;
    }

    // Parsing fills a fresh table that is swapped in at the end, so no failure can leave the live
    // table half-replaced.
    ParameterTable table;
    for (const QJsonValue& element : doc.array()) {
        const QJsonObject object = element.toObject();
        ParametersDef def;
        def.m_name = object.value(QStringLiteral("name")).toString();
        // A non-object element reads as an empty object and is dropped by the name check below; a
        // missing type defaults to 1.
        def.m_type = object.value(QStringLiteral("type")).toInt(1);
        def.m_valueText = object.value(QStringLiteral("value")).toString();
        def.m_expression = object.value(QStringLiteral("expression")).toString().toStdString();
        def.m_exprParams = object.value(QStringLiteral("exprParams")).toString();
        def.m_description = object.value(QStringLiteral("description")).toString();
        // Entries without a name are skipped, and a repeated name keeps the last one in the file.
        if (!def.m_name.isEmpty())
            table[def.m_name] = def;
    }
    m_nameMapParameters.swap(table);
    // The file carries no computed values, so every entry is evaluated after the swap.
    RecomputeAllValues();
    return true;
}
