/*
 * Turns a parameter definition into numbers. Other parameters are read through
 * GlobalParaMeterMgr's raw values, and expressions are passed to ExpressionEngine with the named
 * globals bound as variables.
 */
#include "ParametersDef.h"

#include "ExpressionEngine.h"
#include "GlobalParaMeterMgr.h"

#include <QStringList>

namespace {

bool NumericText(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

double GlobalValue(const QString& name)
{
    return GlobalParaMeterMgr::GetParameterRawValue(name).toDouble();
}

} // namespace

ParametersDef::ParametersDef() = default;
ParametersDef::ParametersDef(const ParametersDef& other) = default;
ParametersDef& ParametersDef::operator=(const ParametersDef& other) = default;
ParametersDef::~ParametersDef() = default;

double ParametersDef::CalculateAndGetRealValue()
{
    if (!m_expression.empty())
        return CalculateExpress();
    double value = 0.0;
    if (NumericText(m_valueText, value))
        return value;
    return GlobalValue(m_valueText.trimmed());
}

void ParametersDef::CalculateAndGetVectorlValue(double& x, double& y, double& z)
{
    if (!m_expression.empty())
        return;
    // With KeepEmptyParts, "1,,3" still has three items and the empty middle one goes to
    // GlobalValue. Text such as "1,2" leaves x, y and z untouched.
    const QStringList parts = m_valueText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return;
    double* outputs[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        double value = 0.0;
        if (NumericText(parts[i], value))
            *outputs[i] = value;
        else
            *outputs[i] = GlobalValue(parts[i].trimmed());
    }
}

double ParametersDef::CalculateExpress()
{
    ExpressionEngine::Variables variables;
    const QStringList parts = m_exprParams.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // Items are not trimmed here, so each name is bound exactly as written between the commas.
    for (const QString& part : parts)
        variables[part.toStdString()] = GlobalValue(part);
    return ExpressionEngine::CalculateExpress(m_expression, variables);
}
