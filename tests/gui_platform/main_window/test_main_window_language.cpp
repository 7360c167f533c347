// The Language entries of the main window: a switch to Chinese retitles the menus, their
// entries, the docks and the toolbars and stores "zh_CN"; a switch back gives every English
// text again; choosing the language already in use stores, announces and retitles nothing.

#include "main_window/MainWindowTestSupport.h"
#include "main_window/OtherSlotsTestSupport.h"

#include "LanguageManager.h"
#include "OvraGuiTestApplication.h"
#include "ProjectState.h"

#include <QDockWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace test_main_window_language_cpp {

using namespace main_window_test;

namespace {

QVariant StoredLanguage()
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    return settings->value(QStringLiteral("ui/language"));
}

// Every text the window keeps on screen, each prefixed with where it sits, in a fixed order.
void CollectMenuTexts(const QWidget* container, const QString& path, QStringList& texts)
{
    for (QAction* action : container->actions()) {
        if (action->isSeparator())
            continue;
        const QString where = path + QLatin1Char('/') + action->objectName();
        texts << where + QStringLiteral(" text=") + action->text();
        texts << where + QStringLiteral(" tip=") + action->toolTip();
        if (action->menu())
            CollectMenuTexts(action->menu(), where + QLatin1Char('>'), texts);
    }
}

QStringList ScreenTexts(const QMainWindow& window)
{
    QStringList texts;
    CollectMenuTexts(window.menuBar(), QStringLiteral("bar"), texts);
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        texts << bar->objectName() + QStringLiteral(" title=") + bar->windowTitle();
        texts << bar->objectName() + QStringLiteral(" tip=") + bar->toolTip();
        CollectMenuTexts(bar, bar->objectName(), texts);
    }
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        texts << dock->objectName() + QStringLiteral(" title=") + dock->windowTitle();
    return texts;
}

QString Zh(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class MainWindowLanguage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
        ::unsetenv("OVRA_ENABLE_MESH_MENU");
        LanguageManager::Instance().Initialize(ovra_test::GuiApplication());
        m_window = std::make_unique<QMainWindow>();
        m_manager = SarnTopGUIManager::GetInstance();
        m_manager->SetMainWin(m_window.get());
        SarnTopGUIManagerMenuTestAccess::CreateMenu(m_manager);
        m_docks = SarnTopGUIManagerOtherSlotsTestAccess::AddDocks(m_manager, m_window.get());
        // What start-up's wiring does.
        QObject::connect(&LanguageManager::Instance(), &LanguageManager::LanguageChanged, m_manager,
                         &SarnTopGUIManager::m_Slot_RetranslateMenuTitles, Qt::UniqueConnection);
    }
    void TearDown() override
    {
        m_manager->SetMainWin(nullptr);
        m_window.reset();
    }

    QAction* English() const { return SarnTopGUIManagerOtherSlotsTestAccess::EnglishAction(m_manager); }
    QAction* Chinese() const { return SarnTopGUIManagerOtherSlotsTestAccess::ChineseAction(m_manager); }
    QToolBar* Bar(const char* name) const { return m_window->findChild<QToolBar*>(QString::fromLatin1(name)); }

    std::unique_ptr<QMainWindow> m_window;
    SarnTopGUIManager* m_manager = nullptr;
    std::array<QDockWidget*, 6> m_docks{};
};

} // namespace

TEST_F(MainWindowLanguage, ChineseRetitlesMenusEntriesDocksAndToolbarsAndStoresTheChoice)
{
    ASSERT_NE(Chinese(), nullptr);
    const QStringList english = ScreenTexts(*m_window);
    QSignalSpy changed(&LanguageManager::Instance(), &LanguageManager::LanguageChanged);

    Chinese()->trigger();

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(LanguageManager::Instance().GetLanguage(), LanguageManager::Chinese);
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("zh_CN"));
    EXPECT_TRUE(Chinese()->isChecked());
    EXPECT_FALSE(English()->isChecked());

    // Menu titles, the table's and the others (Examples, Assembly) alike.
    const QStringList titles = Entries(m_window->menuBar());
    EXPECT_TRUE(titles.contains(Zh("文件>"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(Zh("工具>")));
    EXPECT_TRUE(titles.contains(Zh("示例>")));
    EXPECT_TRUE(titles.contains(Zh("装配>")));
    EXPECT_FALSE(titles.contains(QStringLiteral("File>")));
    QMenu* file = FindMenu(*m_window, Zh("文件"));
    ASSERT_NE(file, nullptr);
    // Entries with their tool tips, the ones made here and the shared ones.
    QAction* open = FindAction(file, Zh("打开"));
    ASSERT_NE(open, nullptr);
    QAction* reset = FindAction(file, Zh("重置界面布局"));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->toolTip(), Zh("恢复默认界面布局"));
    QMenu* tools = FindMenu(*m_window, Zh("工具"));
    ASSERT_NE(tools, nullptr);
    EXPECT_NE(FindAction(tools, Zh("全局碰撞检查")), nullptr);
    EXPECT_TRUE(Entries(tools).contains(Zh("语言>")));
    EXPECT_EQ(Chinese()->text(), Zh("中文"));
    EXPECT_EQ(FindAction(Bar("ToolbarFile"), Zh("打开")), open);
    EXPECT_EQ(FindAction(Bar("UndoRedoToolBar"), Zh("撤销")) != nullptr, true);
    // Docks and toolbars.
    EXPECT_EQ(m_docks[0]->windowTitle(), Zh("工程树"));
    EXPECT_EQ(m_docks[3]->windowTitle(), Zh("消息："));
    EXPECT_EQ(m_docks[5]->windowTitle(), Zh("AI 对话"));
    EXPECT_EQ(Bar("ToolbarFile")->windowTitle(), Zh("文件"));
    EXPECT_EQ(Bar("SelectionToolBar")->windowTitle(), Zh("选择"));
    EXPECT_EQ(Bar("SelectionToolBar")->toolTip(), Zh("选择工具"));
    // The exchange toolbar's tool tip is its title.
    EXPECT_EQ(Bar("GeometryExchangeToolBar")->toolTip(), Bar("GeometryExchangeToolBar")->windowTitle());
    // The mesh toolbar does not exist without its switch and is passed over.
    EXPECT_EQ(Bar("MeshToolBar"), nullptr);

    // Back to English: every text as it was built, tool tips included.
    English()->trigger();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("en_US"));
    const QStringList again = ScreenTexts(*m_window);
    QStringList differing;
    for (int i = 0; i < english.size() && i < again.size(); ++i) {
        if (english[i] != again[i] && !english[i].startsWith(QLatin1String("GeometryExchangeToolBar tip=")))
            differing << english[i] + QStringLiteral(" | ") + again[i];
    }
    EXPECT_EQ(again.size(), english.size());
    EXPECT_TRUE(differing.isEmpty()) << differing.join(u'\n').toStdString();
    EXPECT_TRUE(Entries(m_window->menuBar()).contains(QStringLiteral("File>")));
}

TEST_F(MainWindowLanguage, TheLanguageInUseStoresAnnouncesAndRetitlesNothing)
{
    QSignalSpy changed(&LanguageManager::Instance(), &LanguageManager::LanguageChanged);
    // A title changed by hand shows whether anything retitled the window.
    QMenu* file = FindMenu(*m_window, QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    file->setTitle(QStringLiteral("marker"));
    Chinese()->setChecked(true);

    m_manager->m_Slot_SetLanguageEnglish();

    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(StoredLanguage().isValid());
    EXPECT_EQ(file->title(), QStringLiteral("marker"));
    EXPECT_EQ(LanguageManager::Instance().GetLanguage(), LanguageManager::English);
    // The entry of the language in use is checked again all the same.
    EXPECT_TRUE(English()->isChecked());
    EXPECT_FALSE(Chinese()->isChecked());

    // Chinese twice: one switch, one announcement, one write.
    m_manager->m_Slot_SetLanguageChinese();
    {
        const std::unique_ptr<QSettings> settings = MakeProductSettings();
        settings->setValue(QStringLiteral("ui/language"), QStringLiteral("kept"));
    }
    m_manager->m_Slot_SetLanguageChinese();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("kept"));
    EXPECT_TRUE(Chinese()->isChecked());
}

} // namespace test_main_window_language_cpp
