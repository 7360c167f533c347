/*
 * Tests GlobalParaMeterMgr, a process-wide table of ParametersDef entries keyed by name, reached
 * through static calls. The tests cover the name format rule, adding, replacing, looking up and
 * clearing entries, raw values by type code, failure on reference cycles, and the JSON sidecar
 * file. For the sidecar they check the path rule, a save and load round trip that recomputes
 * values, and the error text for files that are missing, malformed, unreadable or cannot be
 * written. Sidecar files go in the folder from ovra_test::CaseFolder.
 */
#include "GlobalParaMeterMgr.h"
#include "OvraTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace test_global_parameters_cpp {

namespace {

// Builds an entry from a name, type code and value text, with an optional expression and a
// comma-separated list of the parameter names it uses.
ParametersDef Def(const QString& name, int type, const QString& valueText, const std::string& expression = {},
                  const QString& exprParams = {})
{
    ParametersDef def;
    def.m_name = name;
    def.m_type = type;
    def.m_valueText = valueText;
    def.m_expression = expression;
    def.m_exprParams = exprParams;
    return def;
}

QString CasePath(const char* name)
{
    // Joins the case folder and the name with '/', so an empty name gives the folder itself with a
    // trailing slash.
    return QString::fromStdString(ovra_test::CaseFolder()) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

TEST(GlobalParamTable, NameFormat)
{
    // A valid name starts with a letter or underscore. A leading digit, a dash, a blank or an
    // empty string is rejected.
    for (const char* good : {"_a1", "Width", "x"})
        EXPECT_TRUE(GlobalParaMeterMgr::IsValidParaNameFormat(good)) << good;
    for (const char* bad : {"1a", "a-b", "a b", "", "\xC3\xA4x"})
        EXPECT_FALSE(GlobalParaMeterMgr::IsValidParaNameFormat(QString::fromUtf8(bad))) << bad;
}

TEST(GlobalParamTable, AddReplaceExistAndClear)
{
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "1"));
    // Adding under an existing key replaces that entry, so the table keeps one "w" whose raw value
    // is 2.
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "2"));
    EXPECT_EQ(GlobalParaMeterMgr::GetAllParameters().size(), 1u);
    EXPECT_TRUE(GlobalParaMeterMgr::IsValidParaName("w"));
    EXPECT_FALSE(GlobalParaMeterMgr::IsValidParaName("v"));
    EXPECT_EQ(GlobalParaMeterMgr::GetParameterRawValue("w").toDouble(), 2.0);
    // An unknown name gives an invalid QVariant, not a zero.
    EXPECT_FALSE(GlobalParaMeterMgr::GetParameterRawValue("v").isValid());
    EXPECT_EQ(GlobalParaMeterMgr::GetAllParametersName(), std::vector<QString>{"w"});
    GlobalParaMeterMgr::ClearAllParameters();
    EXPECT_TRUE(GlobalParaMeterMgr::GetAllParameters().empty());
}

TEST(GlobalParamTable, RawValuesByType)
{
    // Type 0 text is trimmed and matched without regard to case, so "  TRUE " is true and "0" is
    // false, while "yes" gives invalid. Type 2 gives a list of doubles, and type code 7 gives
    // invalid.
    GlobalParaMeterMgr::AddParameter("f1", Def("f1", 0, "  TRUE "));
    GlobalParaMeterMgr::AddParameter("f2", Def("f2", 0, "0"));
    GlobalParaMeterMgr::AddParameter("f3", Def("f3", 0, "yes"));
    GlobalParaMeterMgr::AddParameter("v", Def("v", 2, "1,2,3"));
    GlobalParaMeterMgr::AddParameter("odd", Def("odd", 7, "1"));
    EXPECT_EQ(GlobalParaMeterMgr::GetParameterRawValue("f1"), QVariant(true));
    EXPECT_EQ(GlobalParaMeterMgr::GetParameterRawValue("f2"), QVariant(false));
    EXPECT_FALSE(GlobalParaMeterMgr::GetParameterRawValue("f3").isValid());
    EXPECT_EQ(GlobalParaMeterMgr::GetParameterRawValue("v").toList(), (QVariantList{1.0, 2.0, 3.0}));
    EXPECT_FALSE(GlobalParaMeterMgr::GetParameterRawValue("odd").isValid());
}

TEST(GlobalParamTable, ReferenceCycleFailsInsteadOfRecursing)
{
    // a refers to b by name and b refers back to a in its expression, while self names itself.
    // Each of these must come back invalid instead of recursing without end.
    GlobalParaMeterMgr::AddParameter("a", Def("a", 1, "b"));
    GlobalParaMeterMgr::AddParameter("b", Def("b", 1, "", "a*2", "a"));
    GlobalParaMeterMgr::AddParameter("self", Def("self", 1, "self"));
    GlobalParaMeterMgr::AddParameter("ok", Def("ok", 1, "5"));
    GlobalParaMeterMgr::AddParameter("user", Def("user", 1, "", "ok+1", "ok"));
    EXPECT_FALSE(GlobalParaMeterMgr::GetParameterRawValue("a").isValid());
    EXPECT_FALSE(GlobalParaMeterMgr::GetParameterRawValue("b").isValid());
    EXPECT_FALSE(GlobalParaMeterMgr::GetParameterRawValue("self").isValid());
    // Parameters outside the cycle are unaffected, also right after a cyclic evaluation.
    EXPECT_EQ(GlobalParaMeterMgr::GetParameterRawValue("user").toDouble(), 6.0);
}

TEST(GlobalParamSidecar, PathReplacesOnlyTheLastExtension)
{
    const QString folder = QString::fromStdString(ovra_test::CaseFolder());
    // Only the last suffix is replaced, so "model.rev.xml" becomes "model.rev.params.json".
    EXPECT_EQ(GlobalParaMeterMgr::SidecarPath(folder + "/model.rev.xml"), folder + "/model.rev.params.json");
    EXPECT_EQ(GlobalParaMeterMgr::SidecarPath(folder + "/gear.xml"), folder + "/gear.params.json");
}

TEST(GlobalParamSidecar, SaveAndLoadRoundTripComputesValues)
{
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "4"));
    ParametersDef len = Def("len", 1, "", "w*2.5", "w");
    len.m_description = QString::fromUtf8("\xE9\x95\xBF\xE5\xBA\xA6"); // "length" in Chinese
    GlobalParaMeterMgr::AddParameter("len", len);
    GlobalParaMeterMgr::AddParameter("dir", Def("dir", 2, "0,w,1"));
    GlobalParaMeterMgr::AddParameter("on", Def("on", 0, "true"));
    const QString path = CasePath("p.params.json");
    QString error;
    // The error text is printed only if the save fails.
    ASSERT_TRUE(GlobalParaMeterMgr::SaveToFile(path, &error)) << error.toStdString();

    // Clearing first ensures the four entries checked below come only from the file.
    GlobalParaMeterMgr::ClearAllParameters();
    ASSERT_TRUE(GlobalParaMeterMgr::LoadFromFile(path, &error));
    auto& table = GlobalParaMeterMgr::GetAllParameters();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table["len"].m_expression, "w*2.5");
    EXPECT_EQ(table["len"].m_exprParams, "w");
    EXPECT_EQ(table["len"].m_description, len.m_description);
    EXPECT_EQ(table["dir"].m_type, 2);
    EXPECT_EQ(table["dir"].m_valueText, "0,w,1");
    // Loading computes the values the recompute reads.
    EXPECT_EQ(table["w"].m_realValue, 4.0);
    // Loading evaluates the expressions: len is w*2.5, which is 4 times 2.5, so 10; the y part of
    // dir is w, so 4.
    EXPECT_EQ(table["len"].m_realValue, 10.0);
    EXPECT_EQ(table["len"].m_value.toDouble(), 10.0);
    EXPECT_EQ(table["dir"].m_vectorValue[1], 4.0);
    EXPECT_EQ(table["on"].m_value, QVariant(true));
}

TEST(GlobalParamSidecar, MissingFileKeepsTableAndReturnsTrue)
{
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "4"));
    QString error;
    // A missing file counts as success and leaves the existing table untouched.
    EXPECT_TRUE(GlobalParaMeterMgr::LoadFromFile(CasePath("none.params.json"), &error));
    EXPECT_TRUE(GlobalParaMeterMgr::IsValidParaName("w"));
}

TEST(GlobalParamSidecar, BadFilesFailAndKeepTheTable)
{
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "4"));
    struct Case
    {
        const char* file;
        const char* content;
        const char* message;
    };
    // A JSON object instead of an array, and truncated JSON, both fail with the same message
    // prefix followed by the path.
    const Case cases[] = {
        {"object.json", "{\"name\":\"x\"}", "Invalid parameters file format: "},
        {"broken.json", "[{\"name\":", "Invalid parameters file format: "},
    };
    for (const Case& c : cases) {
        const QString path = CasePath(c.file);
        ASSERT_TRUE(ovra_test::WriteFile(path.toStdString(), c.content));
        QString error;
        EXPECT_FALSE(GlobalParaMeterMgr::LoadFromFile(path, &error)) << c.file;
        EXPECT_EQ(error, QLatin1String(c.message) + path);
        EXPECT_EQ(GlobalParaMeterMgr::GetAllParameters().size(), 1u);
    }
    // A folder where the file should be cannot be read.
    const QString folder = CasePath("adir.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    // A null error pointer is accepted and just gets no message.
    EXPECT_FALSE(GlobalParaMeterMgr::LoadFromFile(folder, nullptr));
    EXPECT_FALSE(GlobalParaMeterMgr::LoadFromFile(folder, &error));
    EXPECT_EQ(error, "Cannot read parameters file: " + folder);
    EXPECT_TRUE(GlobalParaMeterMgr::IsValidParaName("w"));
}

TEST(GlobalParamSidecar, LoadDefaultsAndSkipsUnnamedEntries)
{
    const QString path = CasePath("d.params.json");
    // The entry with no name and the bare number 5 are skipped, and the second "a" replaces the
    // first.
    ASSERT_TRUE(ovra_test::WriteFile(path.toStdString(),
                                     "[{\"name\":\"a\",\"value\":\"3\"}, {\"value\":\"9\"}, 5,"
                                     " {\"name\":\"a\",\"type\":1,\"value\":\"4\"}]"));
    GlobalParaMeterMgr::AddParameter("old", Def("old", 1, "1"));
    ASSERT_TRUE(GlobalParaMeterMgr::LoadFromFile(path, nullptr));
    auto& table = GlobalParaMeterMgr::GetAllParameters();
    // Only "a" remains and "old" is gone, so a successful load replaces the whole table instead of
    // merging into it.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table["a"].m_type, 1);
    EXPECT_EQ(table["a"].m_valueText, "4"); // a later entry of the same name wins
}

TEST(GlobalParamSidecar, SaveFailureWritesNothing)
{
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "4"));
    const QString path = CasePath("missing/folder/p.params.json");
    QString error;
    // Save fails when the parent folders are missing, and the file check below shows that no file
    // was written.
    EXPECT_FALSE(GlobalParaMeterMgr::SaveToFile(path, &error));
    EXPECT_EQ(error, "Cannot write parameters file: " + path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(GlobalParaMeterMgr::SaveToFile(CasePath(""), nullptr)); // the case folder itself
}

TEST(GlobalParamSidecar, EmptyTableWritesEmptyArray)
{
    const QString path = CasePath("e.params.json");
    ASSERT_TRUE(GlobalParaMeterMgr::SaveToFile(path, nullptr));
    const std::string text = ovra_test::ReadFile(path.toStdString());
    // simplified() squeezes the whitespace inside the written array, so any empty array layout
    // compares equal to "[ ]".
    EXPECT_EQ(QByteArray::fromStdString(text).simplified(), "[ ]");
}

} // namespace test_global_parameters_cpp
