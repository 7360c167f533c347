// The Examples menu (built-in catalogue, registry rules, where the registry and the scripts
// are looked for, running an example) and the Help document entry.
#include "ExampleMenu.h"
#include "ExampleMenuModel.h"
#include "SarnTopGUIManager.h"

#include "OvraEventPump.h"
#include "OvraGuiTestApplication.h"
#include "OvraModalAnswer.h"
#include "OvraTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_main_window_examples_cpp {

namespace {

// Each test starts with the GUI application, a case folder, and the three root environment
// variables unset, so registry and script lookup see only the roots the test sets itself.
class MainWindowExamples : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovra_test::GuiApplication();
        // unsetenv and setenv are POSIX calls whose changes last for the rest of the process, so
        // each test clears the variables first.
        for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
            ::unsetenv(name);
        m_case = QString::fromStdString(ovra_test::CaseFolder());
    }

    // Writes bytes to a path relative to the case folder and creates any missing parent folders; a
    // failed ASSERT only leaves this helper.
    void Put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = QDir(m_case).filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The menu's structure: a submenu as "title: [entries]", an action as its text.
    static QStringList Structure(QMenu* menu)
    {
        QStringList lines;
        for (QAction* action : menu->actions()) {
            if (QMenu* sub = action->menu()) {
                QStringList texts;
                for (QAction* entry : sub->actions())
                    texts << entry->text();
                lines << sub->title() + QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
            } else {
                lines << action->text();
            }
        }
        return lines;
    }

    // Builds a fresh menu from the model, replacing and deleting the previous one, and returns its
    // structure. The menu is kept so a test can reach its actions afterwards.
    QStringList Built(const ExampleMenuModel& model)
    {
        m_menu = std::make_unique<QMenu>();
        FillExamplesMenu(SarnTopGUIManager::GetInstance(), m_menu.get(), model);
        return Structure(m_menu.get());
    }

    QString m_case;
    std::unique_ptr<QMenu> m_menu;
};

// The menu shown when no registry is used: three tier submenus holding 1, 5 and 6 entries, the 12
// built-in entries.
const QStringList kBuiltInMenu{
    QStringLiteral("Standard Samples: Tarn SUV [Standard]"),
    QStringLiteral("High Fidelity Candidates: F15 [HF Candidate] | F16 [HF Candidate] | B2 [HF Candidate] | "
                   "F1 Race Car [HF Candidate] | Helicopter [HF Candidate]"),
    QStringLiteral("Preview / Concept: Tiger Tank [Preview] | Iowa Battleship [Preview] | T34 Tank [Preview] | "
                   "Laptop [Preview] | CPU Chip [Preview] | Space Station [Preview]"),
};

} // namespace

TEST_F(MainWindowExamples, NoRegistryGivesTheBuiltInMenu)
{
    // With no registry under any root, the built-in model is used.
    const ExampleMenuModel model = LoadExampleMenuModel();
    EXPECT_TRUE(model.useTiers);
    ASSERT_EQ(model.tiers.size(), 3);
    EXPECT_EQ(model.tiers[0].order, 10);
    EXPECT_EQ(model.tiers[2].order, 30);
    ASSERT_EQ(model.entries.size(), 12);
    // Entry 7 is the SUV, although it sits alone in the first submenu, so the entry order is not
    // the menu order; the menu groups entries by tier.
    const ExampleMenuEntry car = model.entries[7];
    EXPECT_EQ(car.id, QStringLiteral("tarn_suv"));
    EXPECT_EQ(car.scriptName, QStringLiteral("example_tarn_suv.py"));
    EXPECT_EQ(car.maturity, QStringLiteral("standard_contract_v1"));
    EXPECT_EQ(Built(model), kBuiltInMenu);

    // Each action carries its tier's tip three ways.
    QAction* f15 = m_menu->actions().at(1)->menu()->actions().at(0);
    const QString tip =
        QStringLiteral("Section-driven high-fidelity candidate. Contract or source pack is still incomplete.");
    EXPECT_EQ(f15->statusTip(), tip);
    EXPECT_EQ(f15->toolTip(), tip);
    EXPECT_EQ(f15->whatsThis(), tip);
    ExampleMenuEntry odd;
    // A tier id unlike the known ones gets no suffix, and the maturity text is shown as given,
    // with %1 left unreplaced.
    odd.menuTier = QStringLiteral("Standard_Sample");
    odd.maturity = QStringLiteral("beta %1");
    EXPECT_EQ(ExampleTierSuffix(odd.menuTier), QString());
    EXPECT_EQ(ExampleEntryTooltip(odd), QStringLiteral("Example maturity: beta %1"));
}

// Each case parses a registry text and compares the menu it builds with the expected structure.
TEST_F(MainWindowExamples, RegistryRules)
{
    struct Case
    {
        const char* name;
        const char* json;
        QStringList menu;
    };
    // Text that is not a JSON object falls back to the built-in menu. Examples that are not
    // objects, or that lack a trimmed label or a script name, are dropped, and only an absent or
    // boolean true implemented flag keeps an entry. Labels are trimmed, and a known tier adds its
    // suffix even in a flat menu. With tiers in use, examples of an unknown tier are dropped,
    // tiers with blank ids or no examples make no submenu, and when every example is unimplemented
    // the menu is empty rather than built-in.
    const Case cases[] = {
        {"not JSON", "{\"examples\": [", kBuiltInMenu},
        {"not an object", "[1, 2]", kBuiltInMenu},
        {"no usable example: tiers of the file ignored",
         R"({"menu_tiers": [{"id": "a", "label": "A"}],
             "examples": [{"label": " ", "example_script_name": "x.py"}, {"label": "L"}, 7]})",
         kBuiltInMenu},
        {"no tiers: flat, in file order, unimplemented ones left out",
         R"({"examples": [{"label": " Gear ", "example_script_name": "g.py", "menu_tier": "preview_concept"},
                          {"label": "Off", "example_script_name": "o.py", "implemented": false},
                          {"label": "Text", "example_script_name": "t.py", "implemented": "yes"},
                          {"label": "Cam", "example_script_name": "c.py", "implemented": true}]})",
         {QStringLiteral("Gear [Preview]"), QStringLiteral("Cam")}},
        {"tiers without order keep their place; an unmatched tier gets no submenu",
         R"({"menu_tiers": [{"id": "b", "label": "Second", "order": "x"}, {"id": "", "label": "skipped"},
                            {"id": "a", "label": "First", "order": 0}, {"id": "c", "label": "Empty"}],
             "examples": [{"label": "B1", "example_script_name": "b1.py", "menu_tier": "b"},
                          {"label": "A1", "example_script_name": "a1.py", "menu_tier": "a"},
                          {"label": "Lost", "example_script_name": "l.py", "menu_tier": "zzz"},
                          {"label": "B2", "example_script_name": "b2.py", "menu_tier": "b"}]})",
         {QStringLiteral("First: A1"), QStringLiteral("Second: B1 | B2")}},
        {"tiers that match nothing: flat",
         R"({"menu_tiers": [{"id": "a", "label": "A", "order": 1}],
             "examples": [{"label": "X", "example_script_name": "x.py", "menu_tier": "b"}]})",
         {QStringLiteral("X")}},
        {"all unimplemented: empty, no built-in list",
         R"({"examples": [{"label": "X", "example_script_name": "x.py", "implemented": false}]})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Built(ParseExampleMenuModel(QByteArray(c.json))), c.menu);
    }
    // Tier b has no order and ends up with order 1, so it sorts after tier a's -5.
    const ExampleMenuModel ordered = ParseExampleMenuModel(
        R"({"menu_tiers": [{"id": "b", "label": "B"}, {"id": "a", "label": "A", "order": -5}],
            "examples": [{"label": "X", "example_script_name": "x.py"}]})");
    ASSERT_EQ(ordered.tiers.size(), 2);
    EXPECT_EQ(ordered.tiers[0].id, QStringLiteral("a"));
    EXPECT_EQ(ordered.tiers[1].order, 1);
}

TEST_F(MainWindowExamples, RegistryFoundUnderAnEnvironmentRootNotInTheWorkingFolder)
{
    // Planted where the program was started: never read.
    Put(QStringLiteral("example_model_registry.json"),
        R"({"examples": [{"label": "Planted", "example_script_name": "p.py"}]})");
    Put(QStringLiteral("NewDocs/example_model_registry.json"),
        R"({"examples": [{"label": "Planted", "example_script_name": "p.py"}]})");
    // Neither the working folder nor its NewDocs folder is searched, so the built-in menu is still
    // shown.
    EXPECT_EQ(Built(LoadExampleMenuModel()), kBuiltInMenu);

    // Under a parent of a root, in "NewVersion/NewDocs": found; a blank root adds nothing.
    Put(QStringLiteral("tree/NewVersion/NewDocs/example_model_registry.json"),
        R"({"examples": [{"label": "Rooted", "example_script_name": "r.py"}]})");
    ASSERT_TRUE(QDir().mkpath(m_case + QStringLiteral("/tree/a/b")));
    ::setenv("TIRVEL_ROOT", "   ", 1);
    ::setenv("TALMERIC_ROOT", (m_case + QStringLiteral("/tree/a/b")).toUtf8().constData(), 1);
    // With TALMERIC_ROOT at tree/a/b, the search reaches tree and finds
    // tree/NewVersion/NewDocs/example_model_registry.json.
    EXPECT_EQ(Built(LoadExampleMenuModel()), QStringList{QStringLiteral("Rooted")});

    // The earlier root wins when both have one.
    Put(QStringLiteral("first/example_model_registry.json"),
        R"({"examples": [{"label": "First", "example_script_name": "f.py"}]})");
    ::setenv("TIRVEL_SOURCE_ROOT", (m_case + QStringLiteral("/first")).toUtf8().constData(), 1);
    // ResolveDocumentPath returns the canonical path of the file under the first root that has it,
    // and an empty string for ../first/..., a name that leaves the folder.
    EXPECT_EQ(ResolveDocumentPath(QStringLiteral("example_model_registry.json")),
              QFileInfo(m_case + QStringLiteral("/first/example_model_registry.json")).canonicalFilePath());
    EXPECT_EQ(ResolveDocumentPath(QStringLiteral("../first/example_model_registry.json")), QString());

    // Over 4 MiB: not read.
    QByteArray big = R"({"examples": [{"label": "Big", "example_script_name": "b.py"}], "pad": ")";
    // The padding alone is kExampleMenuRegistryMaxBytes long, so the whole file exceeds the limit.
    big.append(QByteArray(kExampleMenuRegistryMaxBytes, 'x'));
    big.append("\"}");
    Put(QStringLiteral("first/example_model_registry.json"), big);
    // The oversized registry at the first root yields the built-in menu, not the Rooted registry
    // of the later root.
    EXPECT_EQ(Built(LoadExampleMenuModel()), kBuiltInMenu);
}

TEST_F(MainWindowExamples, ScriptRunsFromARootButNotFromTheWorkingFolder)
{
    // An absolute marker path: the editor may run a file from its own folder.
    const QString marker = m_case + QStringLiteral("/ran.txt");
    // The script writes ok to the marker, so an existing marker shows that it ran.
    const QByteArray script = "with open('" + marker.toUtf8() + "', 'w') as f:\n    f.write('ok')\n";
    ExampleMenuEntry entry;
    entry.label = QStringLiteral("Marker");
    entry.scriptName = QStringLiteral("example_marker.py");

    // Only in the working folder: a warning naming the script, nothing runs.
    Put(QStringLiteral("examples/example_marker.py"), script);
    Put(QStringLiteral("NewDocs/examples/example_marker.py"), script);
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    {
        // The answer closes the warning box so the handler can return.
        ovra_test::ModalAnswer answer([](QWidget* w) { w->close(); });
        OnRunExampleScript(entry, manager);
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.title(), QStringLiteral("Examples"));
        EXPECT_EQ(answer.text(), QStringLiteral("Example script not found: example_marker.py"));
    }
    EXPECT_FALSE(QFile::exists(marker));

    // A name that climbs out of the folder is not looked up.
    Put(QStringLiteral("root/NewVersion/NewDocs/evil.py"), script);
    ::setenv("TIRVEL_ROOT", (m_case + QStringLiteral("/root/NewVersion/NewDocs")).toUtf8().constData(), 1);
    ExampleMenuEntry climbing = entry;
    climbing.scriptName = QStringLiteral("../evil.py");
    {
        ovra_test::ModalAnswer answer([](QWidget* w) { w->close(); });
        // The file exists under the root, so only the rejected name keeps it from running; a
        // warning box still appears.
        OnRunExampleScript(climbing, manager);
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_FALSE(QFile::exists(marker));

    // Under "NewVersion/NewDocs/examples" of a root's parent: the action runs it in the editor.
    Put(QStringLiteral("root/NewVersion/NewDocs/examples/example_marker.py"), script);
    ASSERT_TRUE(QDir().mkpath(m_case + QStringLiteral("/root/sub")));
    ::setenv("TIRVEL_ROOT", (m_case + QStringLiteral("/root/sub")).toUtf8().constData(), 1);
    QMenu menu;
    QAction* action = AddExampleAction(manager, &menu, entry);
    action->trigger();
    // Without a Python script dialog the script cannot run, so the test is skipped instead of
    // failing on the missing marker.
    if (!manager->EnsurePythonScriptDialog())
        GTEST_SKIP() << "no Python interpreter here";
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(MainWindowExamples, MissingHelpDocumentWarns)
{
    // The help document is looked up under help/ beside the test executable, which has none.
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/help_document_zh.md"));
    ASSERT_FALSE(QFile::exists(path));
    ovra_test::ModalAnswer answer([](QWidget* w) { w->close(); });
    OnOpenHelpDocument(SarnTopGUIManager::GetInstance());
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.title(), QStringLiteral("Help Document"));
    // The warning names the full path that was looked up.
    EXPECT_EQ(answer.text(), QStringLiteral("Help document not found: ") + path);
}

} // namespace test_main_window_examples_cpp
