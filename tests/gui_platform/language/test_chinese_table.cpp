// The English-to-Chinese table as a whole and the lookups that show its exact keys: counts,
// replaced rows, placeholders, and texts that differ from a key only by case or spaces.
#include "ChineseTable.h"
#include "LanguageManager.h"
#include "OvraGuiTestApplication.h"
#include "ProjectState.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace test_chinese_table_cpp {

namespace {

void StartInChinese()
{
    {
        // The settings live in their own block, so the object is destroyed before the manager
        // starts. Its destruction writes the language out for Initialize to read.
        const std::unique_ptr<QSettings> settings = MakeProductSettings();
        settings->setValue(QStringLiteral("ui/language"), QStringLiteral("zh_CN"));
    }
    LanguageManager::Instance().Initialize(ovra_test::GuiApplication());
}

QString Tr(const char* text)
{
    // The context is arbitrary: the tests expect the installed table to answer whatever the
    // context is.
    return QCoreApplication::translate("ChineseTableTest", text);
}

// Each placeholder ("%1" to "%9") with how often it occurs.
std::map<QString, int> Placeholders(const QString& text)
{
    // Static, so the pattern is compiled once. It matches a single digit, so "%10" counts as "%1".
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    std::map<QString, int> found;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        ++found[it.next().captured(0)];
    return found;
}

// Rows hold UTF-8 byte strings, so both sides are decoded as UTF-8.
QString English(const ChineseTableRow& row) { return QString::fromUtf8(row.english); }
QString Chinese(const ChineseTableRow& row) { return QString::fromUtf8(row.chinese); }

} // namespace

TEST(ChineseTable, HoldsItsRowsInOrderAndTheLaterRowWins)
{
    const ChineseTableBlock first = ChineseTableFirstBlock();
    const ChineseTableBlock second = ChineseTableSecondBlock();
    // 600 + 518 gives 1118 rows in all.
    ASSERT_EQ(first.count, 600);
    ASSERT_EQ(second.count, 518);

    QSet<QString> firstKeys;
    for (int i = 0; i < first.count; ++i) {
        firstKeys.insert(English(first.rows[i]));
        // Converting to Latin-1 gives back the same bytes only for plain ASCII. Any UTF-8
        // multi-byte sequence decodes to characters whose Latin-1 bytes differ.
        EXPECT_TRUE(English(first.rows[i]).toLatin1() == QByteArray(first.rows[i].english))
            << "not plain ASCII: " << first.rows[i].english;
    }
    // There are 600 rows but only 599 keys, because "Import" appears at rows 166 and 208.
    EXPECT_EQ(firstKeys.size(), 599);

    // Where the blocks start and end, and the rows that repeat a key.
    EXPECT_STREQ(first.rows[0].english, "About");
    EXPECT_STREQ(first.rows[599].english, "Laptop");
    EXPECT_STREQ(first.rows[166].english, "Import");
    EXPECT_STREQ(first.rows[208].english, "Import");
    EXPECT_STREQ(first.rows[410].english, "Shell");
    EXPECT_STREQ(second.rows[0].english, "Assembly MVP");
    // 753 - 601 is 152, the row of the second block that repeats "Shell" from the first block's
    // row 410.
    EXPECT_STREQ(second.rows[753 - 601].english, "Shell");
    EXPECT_STREQ(second.rows[517].english, "PerformSearch");

    QHash<QString, QString> table;
    // QHash::insert replaces the value of a key already present, so a later row overrides an
    // earlier one.
    for (const ChineseTableBlock& block : {first, second})
        for (int i = 0; i < block.count; ++i)
            table.insert(English(block.rows[i]), Chinese(block.rows[i]));
    // 1118 rows give 1103 keys, so 15 rows repeat a key already seen.
    EXPECT_EQ(table.size(), 1103);
    // "Shell" answers with the text from its later row.
    EXPECT_EQ(table.value(QStringLiteral("Shell")), QString::fromUtf8("壳"));
    EXPECT_EQ(table.value(QStringLiteral("Ready")), QString::fromUtf8("准备就绪"));
}

TEST(ChineseTable, EveryTextIsGivenWithEachPlaceholderOfItsKeyOnce)
{
    for (const ChineseTableBlock& block : {ChineseTableFirstBlock(), ChineseTableSecondBlock()}) {
        for (int i = 0; i < block.count; ++i) {
            const ChineseTableRow& row = block.rows[i];
            const QString english = English(row);
            const QString chinese = Chinese(row);
            EXPECT_FALSE(english.isEmpty());
            EXPECT_FALSE(chinese.isEmpty()) << row.english;
            const std::map<QString, int> wanted = Placeholders(english);
            const std::map<QString, int> given = Placeholders(chinese);
            // Each placeholder may appear only once in a key, so the translation can be checked as
            // a plain set.
            for (const auto& [name, count] : wanted)
                EXPECT_EQ(count, 1) << "key repeats " << name.toStdString() << ": " << row.english;
            // Equal counts, plus every given placeholder being in the key, make the two sets the
            // same. For a key with "%1" and "%2", a text with "%1" and "%3" fails.
            EXPECT_EQ(given.size(), wanted.size()) << row.english << " -> " << row.chinese;
            for (const auto& [name, count] : given) {
                EXPECT_EQ(count, 1) << row.english << " -> " << row.chinese;
                EXPECT_EQ(wanted.count(name), 1u) << row.english << " -> " << row.chinese;
            }
            // A line feed that ends the key ends the Chinese text too.
            EXPECT_EQ(english.endsWith(QLatin1Char('\n')), chinese.endsWith(QLatin1Char('\n'))) << row.english;
        }
    }
}

TEST(ChineseTable, TheInstalledTableAnswersEveryKeyWithItsLastRow)
{
    StartInChinese();
    QHash<QString, QString> last;
    for (const ChineseTableBlock& block : {ChineseTableFirstBlock(), ChineseTableSecondBlock()})
        for (int i = 0; i < block.count; ++i)
            last.insert(English(block.rows[i]), Chinese(block.rows[i]));
    // The context "AnyClass" was never used to fill the table, so every answer must come
    // regardless of context.
    for (auto it = last.constBegin(); it != last.constEnd(); ++it)
        EXPECT_EQ(QCoreApplication::translate("AnyClass", it.key().toUtf8().constData()), it.value())
            << it.key().toStdString();
}

struct LookupCase
{
    const char* text;
    const char* expected; // the English text itself when the table has no entry
};

// Case names in plain ASCII: other bytes and line breaks become '?'.
void PrintTo(const LookupCase& lookup, std::ostream* out)
{
    *out << '"';
    // Bytes of 0x80 and above fail this test whether char is signed or not, so UTF-8 such as the
    // recording emoji prints as '?'. GoogleTest finds PrintTo by argument-dependent lookup and
    // uses it to name each case.
    for (const char* c = lookup.text; *c; ++c)
        *out << ((*c >= 0x20 && *c < 0x7f) ? *c : '?');
    *out << '"';
}

// The fixture is empty: each LookupCase listed below runs MatchesWholeKeysExactly once.
class ChineseLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(ChineseLookup, MatchesWholeKeysExactly)
{
    StartInChinese();
    // The expected text is decoded from UTF-8, the same as the table rows.
    EXPECT_EQ(Tr(GetParam().text), QString::fromUtf8(GetParam().expected));
}

// Trailing spaces, punctuation and letter case each make a different key. So "Shell " and
// "Information:" come back unchanged, while "Information: " and "Information" are answered. "MOVE"
// is returned as given, though "Move" and "move" both translate. "Project File" and "Project
// Files" give the same text, and "%1 = %2" and the file filter return as given.
INSTANTIATE_TEST_SUITE_P(
    ChineseTable, ChineseLookup,
    ::testing::Values(
        LookupCase{"Shell", "壳"}, LookupCase{"Shell ", "Shell "}, LookupCase{"Import", "导入"},
        LookupCase{"Move", "移动"}, LookupCase{"move", "移动"}, LookupCase{"MOVE", "MOVE"},
        LookupCase{"Information: ", "信息："}, LookupCase{"Information", "信息"},
        LookupCase{"Information:", "Information:"}, LookupCase{" Area is: ", " 面积："},
        LookupCase{"Area is:", "Area is:"}, LookupCase{"Select one row first", "请先选择一行"},
        LookupCase{"Select one row first!", "请先选择一行！"}, LookupCase{"Select one row first.", "请先选择一行。"},
        LookupCase{"Assembly: %1 nodes, %2 parts, %3 constraints, depth %4", "装配：%1 个节点，%2 个零件，%3 个约束，深度 %4"},
        LookupCase{"Assembly: %1 nodes, %2 parts, %3 constraints, %4 depth", "装配：%1 个节点，%2 个零件，%3 个约束，深度 %4"},
        LookupCase{"Ready", "准备就绪"},
        LookupCase{"The script has been modified.\nDo you want to save your changes?", "脚本已修改。\n是否保存更改？"},
        LookupCase{"Failed import ", "导入失败 "}, LookupCase{"Failed import", "Failed import"},
        LookupCase{"%1 = %2", "%1 = %2"}, LookupCase{" %1", " %1"},
        LookupCase{"STEP (*.step *.stp);;IGS (*.igs *.iges);;ACIS (*.sat *.sab);;Parasolid (*.x_t *.x_b);;STL "
                   "(*.stl);;BREP (*.brep)",
                   "STEP (*.step *.stp);;IGS (*.igs *.iges);;ACIS (*.sat *.sab);;Parasolid (*.x_t *.x_b);;STL "
                   "(*.stl);;BREP (*.brep)"},
        LookupCase{"Project File (*.xml)", "工程文件 (*.xml)"}, LookupCase{"Project Files (*.xml)", "工程文件 (*.xml)"},
        LookupCase{"&File", "文件(&F)"}, LookupCase{"File", "文件"}, LookupCase{"&Yes", "是(&Y)"},
        LookupCase{"Inspect && Solve", "检查与求解"}, LookupCase{"Usage:\n", "用法：\n"},
        LookupCase{"Run: apply_coloring(\"%1\", \"draft\") in Python console",
                   "在 Python 控制台执行：apply_coloring(\"%1\", \"draft\")"},
        LookupCase{"\xF0\x9F\x94\xB4 &Start Recording", "🔴 开始录制(&S)"}, LookupCase{"Clear Variables", "清空变量"},
        LookupCase{"None", "无"}, LookupCase{"project001", "project001"}));

} // namespace test_chinese_table_cpp
