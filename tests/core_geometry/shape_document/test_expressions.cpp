/*
 * Tests ExpressionEngine and ParametersDef value computation. Each row of the parameterized table
 * runs both TryCalculateExpress, which reports success and writes an output, and CalculateExpress,
 * which returns 0.0 on failure, so the two must agree. The other tests cover IdentifierForm, which
 * turns names into identifiers, real and vector values taken from text or from other global
 * parameters, expressions over named global parameters, and copying a ParametersDef.
 */
#include "ExpressionEngine.h"
#include "GlobalParaMeterMgr.h"
#include "ParametersDef.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_expressions_cpp {

namespace {

// Builds a type 1 parameter whose value text, expression and comma-separated expression parameter
// names can each be left empty.
ParametersDef Real(const QString& name, const QString& valueText, const std::string& expression = {},
                   const QString& exprParams = {})
{
    ParametersDef def;
    def.m_name = name;
    def.m_type = 1;
    def.m_valueText = valueText;
    def.m_expression = expression;
    def.m_exprParams = exprParams;
    return def;
}

} // namespace

struct ExprCase
{
    // ok is the expected return of TryCalculateExpress; value is compared only when ok is true.
    const char* expression;
    ExpressionEngine::Variables variables;
    bool ok;
    double value;
};

class ExprEngineTable : public ::testing::TestWithParam<ExprCase>
{
};

TEST_P(ExprEngineTable, Evaluates)
{
    ExprCase c = GetParam();
    // Seeded with -1, so a success that never writes the output fails the EXPECT_NEAR below.
    double result = -1.0;
    EXPECT_EQ(ExpressionEngine::TryCalculateExpress(c.expression, c.variables, result), c.ok) << c.expression;
    if (c.ok)
        EXPECT_NEAR(result, c.value, 1e-9) << c.expression;
    // On failure CalculateExpress must return exactly 0.0, for example for "1/x" with x equal to 0
    // or "sqrt(x)" with x equal to -1, rather than infinity or NaN.
    EXPECT_NEAR(ExpressionEngine::CalculateExpress(c.expression, c.variables), c.ok ? c.value : 0.0, 1e-9);
}

// Traces: "Bottom_Radius+Top_Radius" finds 3.0 and 1.5 under their blank-free names, giving 4.5,
// and "1.5e3 + x" gives 1500 plus 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExprEngineTable,
    ::testing::Values(
        // No variables: fails whatever the expression.
        ExprCase{"2*3", {}, false, 0.0},
        ExprCase{"2*3", {{"unused", 1.0}}, true, 6.0},
        ExprCase{"1/x", {{"x", 0.0}}, false, 0.0},
        // Radians, not degrees.
        ExprCase{"sin(a)", {{"a", 90.0}}, true, std::sin(90.0)},
        ExprCase{"Height*2", {{"Height", 4.0}}, true, 8.0},
        // A name with a blank no longer spoils the whole variable list; it is reachable under
        // its identifier form.
        ExprCase{"Height*2", {{"Height", 4.0}, {"Bottom Radius", 3.0}}, true, 8.0},
        ExprCase{"Bottom_Radius+Top_Radius", {{"Bottom Radius", 3.0}, {"Top Radius", 1.5}}, true, 4.5},
        // A real identifier wins over a converted name that collides with it.
        ExprCase{"a_b", {{"a b", 1.0}, {"a_b", 2.0}}, true, 2.0},
        ExprCase{"x+", {{"x", 1.0}}, false, 0.0},
        ExprCase{"unknown+1", {{"x", 1.0}}, false, 0.0},
        ExprCase{"sqrt(x)", {{"x", -1.0}}, false, 0.0},
        ExprCase{"1.5e3 + x", {{"x", 0.25}}, true, 1500.25}));

TEST(ExprEngine, IdentifierForm)
{
    // Blanks and dashes become underscores, a leading digit gets a '_' prefix so "1a" becomes
    // "_1a", and an empty name stays empty.
    EXPECT_EQ(ExpressionEngine::IdentifierForm("Bottom Radius"), "Bottom_Radius");
    EXPECT_EQ(ExpressionEngine::IdentifierForm("Width"), "Width");
    EXPECT_EQ(ExpressionEngine::IdentifierForm("1a"), "_1a");
    EXPECT_EQ(ExpressionEngine::IdentifierForm("a-b"), "a_b");
    EXPECT_EQ(ExpressionEngine::IdentifierForm(""), "");
}

TEST(ExprParametersDef, RealValueFromTextOrOtherParameter)
{
    // Value text is trimmed before parsing, and text that is a parameter name, such as " w ",
    // takes that parameter's value. Text that is neither a number nor a name gives 0.0.
    EXPECT_NEAR(Real("a", "  2.5  ").CalculateAndGetRealValue(), 2.5, 1e-12);
    GlobalParaMeterMgr::AddParameter("w", Real("w", "4"));
    EXPECT_NEAR(Real("b", " w ").CalculateAndGetRealValue(), 4.0, 1e-12);
    EXPECT_NEAR(Real("c", "nothing").CalculateAndGetRealValue(), 0.0, 1e-12);
}

TEST(ExprParametersDef, VectorValue)
{
    GlobalParaMeterMgr::AddParameter("w", Real("w", "2"));
    ParametersDef v;
    v.m_type = 2;
    v.m_valueText = "1, w,3";
    double x = 9, y = 9, z = 9;
    // Each of the three comma-separated parts may be a number or a parameter name with blanks
    // around it, so y takes the 2 from w.
    v.CalculateAndGetVectorlValue(x, y, z);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 3.0);

    v.m_valueText = "1,2";
    x = y = z = 9;
    // Text with only two parts leaves all three outputs untouched at 9.
    v.CalculateAndGetVectorlValue(x, y, z);
    EXPECT_EQ(x, 9.0);
    EXPECT_EQ(z, 9.0);

    v.m_valueText = "1,2,3";
    v.m_expression = "a";
    // With a non-empty expression the three numbers are not used, and x keeps its 9.
    v.CalculateAndGetVectorlValue(x, y, z);
    EXPECT_EQ(x, 9.0);
}

TEST(ExprParametersDef, ExpressionOverGlobalParameters)
{
    GlobalParaMeterMgr::AddParameter("a", Real("a", "1"));
    GlobalParaMeterMgr::AddParameter("b", Real("b", "2"));
    EXPECT_NEAR(Real("s", "", "a+b", "a,b").CalculateExpress(), 3.0, 1e-12);
    // The blank after the comma stays part of the second name: no parameter, no variable b.
    EXPECT_NEAR(Real("s", "", "a+b", "a, b").CalculateExpress(), 0.0, 1e-12);
    // Unlike the engine row with no variables, an empty name list here still evaluates plain
    // arithmetic, giving 7.
    EXPECT_NEAR(Real("s", "", "2*3.5", "").CalculateExpress(), 7.0, 1e-12);
    // The expression takes priority over the value text "99": a is 1, so a*10 gives 10.
    EXPECT_NEAR(Real("s", "99", "a*10", "a").CalculateAndGetRealValue(), 10.0, 1e-12);
}

TEST(ExprParametersDef, CopyTakesEveryField)
{
    ParametersDef def = Real("n", "1", "x*2", "x");
    def.m_typeExtra = 5;
    def.m_realValue = 3.5;
    def.m_value = 3.5;
    def.m_vectorValue[2] = 7.0;
    def.m_description = QString::fromUtf8("\xE9\x95\xBF\xE5\xBA\xA6");
    ParametersDef copy(def);
    ParametersDef assigned;
    assigned = def;
    // The copy constructor and copy assignment must both carry every field, including the QVariant
    // value and one element of the vector.
    for (const ParametersDef* d : {&copy, &assigned}) {
        EXPECT_EQ(d->m_name, def.m_name);
        EXPECT_EQ(d->m_type, 1);
        EXPECT_EQ(d->m_typeExtra, 5);
        EXPECT_EQ(d->m_expression, "x*2");
        EXPECT_EQ(d->m_exprParams, "x");
        EXPECT_EQ(d->m_realValue, 3.5);
        EXPECT_EQ(d->m_value.toDouble(), 3.5);
        EXPECT_EQ(d->m_vectorValue[2], 7.0);
        EXPECT_EQ(d->m_valueText, "1");
        EXPECT_EQ(d->m_description, def.m_description);
    }
}

} // namespace test_expressions_cpp
