#pragma once
// One named global parameter: its definition as typed and the values computed from it.

#include "ovra_core_geometry_export.h"

#include <QString>
#include <QVariant>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT ParametersDef
{
public:
    ParametersDef();
    ParametersDef(const ParametersDef& other);
    ParametersDef& operator=(const ParametersDef& other);
    ~ParametersDef();

    // Scalar value: the expression when there is one, else the value text as a number, else the
    // value of the global parameter the value text names (0.0 when none / in a reference cycle).
    double CalculateAndGetRealValue();
    // Vector value from a value text of exactly three "," separated items (numbers or global
    // parameter names); nothing is written with an expression or another number of items.
    void CalculateAndGetVectorlValue(double& x, double& y, double& z);
    // Value of m_expression over the global parameters named in m_exprParams.
    double CalculateExpress();

    QString m_name;
    int m_type = 1;       // 0 flag, 1 real, 2 vector of three numbers
    int m_typeExtra = 0;  // stored beside the type, not interpreted
    std::string m_expression;
    QString m_exprParams; // names used by the expression, separated by ","
    double m_realValue = 0.0;
    QVariant m_value;
    double m_vectorValue[3] = {0.0, 0.0, 0.0};
    QString m_valueText;
    QString m_description;
};
