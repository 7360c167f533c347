/*
 * Evaluates an expression with fparser after turning each variable name into an identifier fparser
 * accepts. The names go to the parser as a comma list and the values as an array in the same
 * order. Parsing and evaluation run under the C numeric locale on POSIX systems. Any parse error,
 * evaluation error, exception or non-finite result becomes a false return.
 */
#include "ExpressionEngine.h"

#include <fparser.hh>

#include <cmath>
#include <set>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <clocale>
#include <locale.h>
#endif

namespace {

// True only for a non-empty ASCII name of letters, digits and underscores that does not start with
// a digit; any byte above 127 fails.
bool IsIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

// The parser reads number literals with the C library, which follows the process locale; a GUI
// process may run under a locale with a decimal comma.
class CNumericLocale
{
public:
    // uselocale changes the calling thread only. If newlocale fails, nothing is switched and the
    // destructor does nothing; on other platforms the class has no effect.
    CNumericLocale()
    {
#if defined(__unix__) || defined(__APPLE__)
        m_c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        if (m_c)
            m_previous = uselocale(m_c);
#endif
    }
    ~CNumericLocale()
    {
#if defined(__unix__) || defined(__APPLE__)
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
#endif
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
#if defined(__unix__) || defined(__APPLE__)
    locale_t m_c = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
#endif
};

} // namespace

std::string ExpressionEngine::IdentifierForm(const std::string& name)
{
    if (name.empty())
        return name;
    std::string out;
    // One extra byte is reserved for a possible leading underscore: "2nd Radius" becomes
    // "_2nd_Radius".
    out.reserve(name.size() + 1);
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (first >= '0' && first <= '9')
        out.push_back('_');
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out.push_back(keep ? ch : '_');
    }
    return out;
}

bool ExpressionEngine::TryCalculateExpress(const std::string& expression, Variables& variables, double& result)
{
    result = 0.0;
    if (variables.empty())
        return false;

    // Names that already are identifiers take precedence over converted names that collide
    // with them; among converted names the first in map order wins.
    std::string names;
    std::vector<double> values;
    std::set<std::string> used;
    // Only an empty name maps to an empty identifier, and it is skipped. Values are pushed in the
    // same order as the names, so each array index matches its variable's position.
    auto offer = [&](const std::string& id, double value) {
        if (id.empty() || !used.insert(id).second)
            return;
        if (!names.empty())
            names.push_back(',');
        names += id;
        values.push_back(value);
    };
    for (const auto& entry : variables) {
        if (IsIdentifier(entry.first))
            offer(entry.first, entry.second);
    }
    // Example: keys "a b" and "a-b" both map to "a_b". The space sorts first, so "a b" supplies
    // the value and "a-b" is dropped.
    for (const auto& entry : variables) {
        if (!IsIdentifier(entry.first))
            offer(IdentifierForm(entry.first), entry.second);
    }

    try {
        CNumericLocale cLocale;
        FunctionParser parser;
        // Parse returns -1 on success and otherwise the position of the error; false selects
        // radians.
        if (parser.Parse(expression, names, false) >= 0)
            return false;
        // values is empty only when the sole key is the empty string.
        const double value = parser.Eval(values.empty() ? nullptr : values.data());
        // result takes the value before the checks, so on an evaluation error or a non-finite
        // value it holds what Eval returned.
        result = value;
        if (parser.EvalError() != 0)
            return false;
        return std::isfinite(value);
    } catch (...) {
        return false;
    }
}

double ExpressionEngine::CalculateExpress(const std::string& expression, Variables& variables)
{
    double value = 0.0;
    // A failure and a true zero both give 0.0.
    if (TryCalculateExpress(expression, variables, value))
        return value;
    return 0.0;
}
