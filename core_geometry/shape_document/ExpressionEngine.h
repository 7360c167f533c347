#pragma once
// Evaluation of arithmetic expressions over named double variables (fparser language,
// trigonometric functions in radians).

#include "ovra_core_geometry_export.h"

#include <map>
#include <string>

class OVRA_CORE_GEOMETRY_EXPORT ExpressionEngine
{
public:
    using Variables = std::map<std::string, double>;

    // True when the expression parsed and evaluated to a finite number (then in result).
    // An empty variables map always fails. Variable names that are not identifiers are offered
    // to the expression under their identifier form (see IdentifierForm), so "Bottom Radius"
    // is written "Bottom_Radius" in an expression.
    static bool TryCalculateExpress(const std::string& expression, Variables& variables, double& result);

    // The value, or 0.0 when TryCalculateExpress fails.
    static double CalculateExpress(const std::string& expression, Variables& variables);

    // The name as an expression identifier: every character other than an ASCII letter, digit
    // or underscore becomes "_", and a leading digit gets a "_" in front. Empty stays empty.
    static std::string IdentifierForm(const std::string& name);
};
