// The interface language: the stored choice installed at start-up without a signal, switches
// that emit once and store, Qt's own catalogue beneath our table, and the map translator's
// exact lookup.
#include "About.h"
#include "LanguageManager.h"
#include "MapTranslator.h"
#include "OvraGuiTestApplication.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_language_manager_cpp {

namespace {

// A context that neither our table nor Qt's catalogue treats specially: the table ignores it.
QString Tr(const char* text, const char* context = "LanguageTest")
{
    return QCoreApplication::translate(context, text);
}

// Writes the key that Initialize reads, so the cases that seed it call this before Initialize, and
// the value is in place when the manager starts.
void StoreLanguage(const QString& code)
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    settings->setValue(QStringLiteral("ui/language"), code);
}

// Returned as a QVariant so an absent key stays distinguishable; the callers compare toString(),
// which turns an absent key into an empty string.
QVariant StoredLanguage()
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    return settings->value(QStringLiteral("ui/language"));
}

// The product's settings file inside this case's own folder; the first-run case checks that it was
// never created.
QString SettingsFile()
{
    return QString::fromStdString(ovra_test::CaseFolder()) + QStringLiteral("/config/Tirvel/Tirvel.conf");
}

// Each spy entry is the argument list of one emission, and argument 0 is the Language the signal
// carried.
LanguageManager::Language SignalledLanguage(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<LanguageManager::Language>();
}

} // namespace

// The singleton reports English before Initialize is called, and with nothing stored the
// expectations say it stays English without a signal.
TEST(LanguageManager, FirstRunIsEnglishAndWritesNothing)
{
    LanguageManager& manager = LanguageManager::Instance();
    EXPECT_EQ(manager.GetLanguage(), LanguageManager::English);
    QSignalSpy spy(&manager, &LanguageManager::LanguageChanged);

    // Initialize runs with the spy already connected, so an emission during start-up would be
    // counted.
    manager.Initialize(ovra_test::GuiApplication());

    EXPECT_EQ(manager.GetLanguage(), LanguageManager::English);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(Tr("Shell"), QStringLiteral("Shell"));
    // Qt's own catalogue is not installed for English: a Qt context comes back as the English
    // source text.
    EXPECT_EQ(Tr("Restore Defaults", "QPlatformTheme"), QStringLiteral("Restore Defaults"));
    // Start-up without a stored choice must not create the settings file, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
}

TEST(LanguageManager, StoredChineseIsInstalledAtStartWithoutASignal)
{
    StoreLanguage(QStringLiteral("zh_CN"));
    LanguageManager& manager = LanguageManager::Instance();
    QSignalSpy spy(&manager, &LanguageManager::LanguageChanged);

    // With "zh_CN" stored, Chinese comes into effect here, yet the spy expects no emission, since
    // nothing on screen existed to retranslate.
    manager.Initialize(ovra_test::GuiApplication());

    EXPECT_EQ(manager.GetLanguage(), LanguageManager::Chinese);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(Tr("Shell"), QString::fromUtf8("壳"));
    // One English text, one Chinese text, whatever class shows it.
    EXPECT_EQ(Tr("Import", "SarnTopGUIManager"), QString::fromUtf8("导入"));
    // A different context, the disambiguation "tab" and the count 3 still give the table's text,
    // because the table matches on the source text alone.
    EXPECT_EQ(QCoreApplication::translate("OptionsDialog", "Import", "tab", 3), QString::fromUtf8("导入"));
    // Start-up writes nothing back.
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("zh_CN"));
}

class StoredLanguageCode : public ::testing::TestWithParam<const char*>
{
};

// Only the exact string "zh_CN" selects Chinese: the parameters differ in case, separator,
// trailing space, region or length, and every one of them must start in English.
TEST_P(StoredLanguageCode, AnythingButExactlyZhCnStartsInEnglish)
{
    StoreLanguage(QString::fromUtf8(GetParam()));
    LanguageManager& manager = LanguageManager::Instance();
    manager.Initialize(ovra_test::GuiApplication());

    EXPECT_EQ(manager.GetLanguage(), LanguageManager::English);
    EXPECT_EQ(Tr("Shell"), QStringLiteral("Shell"));
    // The odd value stays until the user chooses a language.
    EXPECT_EQ(StoredLanguage().toString(), QString::fromUtf8(GetParam()));
}

// The empty string is one of the values, so a stored but blank choice also falls back to English.
INSTANTIATE_TEST_SUITE_P(LanguageManager, StoredLanguageCode,
                         ::testing::Values("en_US", "zh_cn", "ZH_CN", "zh-CN", "zh_CN ", "zh", "zh_TW", "fr_FR", ""));

TEST(LanguageManager, ASwitchEmitsOnceAndIsStoredBeforeListenersRun)
{
    LanguageManager& manager = LanguageManager::Instance();
    manager.Initialize(ovra_test::GuiApplication());
    QSignalSpy spy(&manager, &LanguageManager::LanguageChanged);
    QString storedWhenSignalled;
    QString shellWhenSignalled;
    // This connection is made after the spy, and as a direct connection it runs inside
    // SetLanguage's emit, so what it reads is the state at the moment listeners are told.
    QObject::connect(&manager, &LanguageManager::LanguageChanged, [&](LanguageManager::Language) {
        storedWhenSignalled = StoredLanguage().toString();
        shellWhenSignalled = Tr("Shell");
    });

    // The second argument decides whether the choice is stored; true here, so "zh_CN" must already
    // be written when the lambda reads it.
    manager.SetLanguage(LanguageManager::Chinese, true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(SignalledLanguage(spy, 0), LanguageManager::Chinese);
    EXPECT_EQ(manager.GetLanguage(), LanguageManager::Chinese);
    EXPECT_EQ(storedWhenSignalled, QStringLiteral("zh_CN"));
    EXPECT_EQ(shellWhenSignalled, QString::fromUtf8("壳"));
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("zh_CN"));

    // The current language again: no signal, no write, translators untouched.
    StoreLanguage(QStringLiteral("marker"));
    // "marker" was written just before, so any write by a repeated SetLanguage of the current
    // language would replace it.
    manager.SetLanguage(LanguageManager::Chinese, true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("marker"));
    EXPECT_EQ(Tr("Shell"), QString::fromUtf8("壳"));

    // Not persisted: the store keeps what it had.
    manager.SetLanguage(LanguageManager::English, false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(SignalledLanguage(spy, 1), LanguageManager::English);
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("marker"));
    EXPECT_EQ(Tr("Shell"), QStringLiteral("Shell"));

    // Two real changes emit twice, taking the count from 2 to 4, and only the persisted second one
    // writes "en_US".
    manager.SetLanguage(LanguageManager::Chinese, false);
    manager.SetLanguage(LanguageManager::English, true);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("en_US"));
}

TEST(LanguageManager, QtCatalogueAnswersBeneathTheTableAndLeavesWithEnglish)
{
    LanguageManager& manager = LanguageManager::Instance();
    manager.Initialize(ovra_test::GuiApplication());

    // Switched without persisting, since this case is only about which translators answer.
    manager.SetLanguage(LanguageManager::Chinese, false);
    // Only Qt's catalogue knows this one.
    EXPECT_EQ(Tr("Restore Defaults", "QPlatformTheme"), QString::fromUtf8("恢复默认值"))
        << "Qt's Chinese catalogue (qtbase_zh_CN.qm, package qt6-translations-l10n) was not found";
    // Both know "View"; Qt's catalogue says "查看", the table is asked first.
    EXPECT_EQ(Tr("View", "QShortcut"), QString::fromUtf8("视图"));

    // Switching to English removes Qt's catalogue as well as the table, so both texts fall back to
    // their English sources.
    manager.SetLanguage(LanguageManager::English, false);
    EXPECT_EQ(Tr("Restore Defaults", "QPlatformTheme"), QStringLiteral("Restore Defaults"));
    EXPECT_EQ(Tr("View", "QShortcut"), QStringLiteral("View"));

    // Switching back installs both again, so the removal on English does not last.
    manager.SetLanguage(LanguageManager::Chinese, false);
    EXPECT_EQ(Tr("Restore Defaults", "QPlatformTheme"), QString::fromUtf8("恢复默认值"));
    EXPECT_EQ(Tr("View", "QShortcut"), QString::fromUtf8("视图"));
}

TEST(LanguageManager, WithoutAnApplicationNothingIsInstalledButTheChoiceIsKept)
{
    ovra_test::GuiApplication(); // translations are asked of a live application all the same
    StoreLanguage(QStringLiteral("zh_CN"));
    LanguageManager& manager = LanguageManager::Instance();
    QSignalSpy spy(&manager, &LanguageManager::LanguageChanged);
    // A null application: the stored choice is still read, but the following lines expect no
    // translator to be installed.
    manager.Initialize(nullptr);

    EXPECT_EQ(manager.GetLanguage(), LanguageManager::Chinese);
    EXPECT_EQ(Tr("Shell"), QStringLiteral("Shell"));

    manager.SetLanguage(LanguageManager::English, true);
    manager.SetLanguage(LanguageManager::Chinese, true);
    EXPECT_EQ(spy.count(), 2);
    // The last persisted switch wins: English, then Chinese, leaves "zh_CN".
    EXPECT_EQ(StoredLanguage().toString(), QStringLiteral("zh_CN"));
    EXPECT_EQ(Tr("Shell"), QStringLiteral("Shell"));
}

TEST(LanguageManager, PlaceholdersTakeTheirArgumentsInTheChineseOrder)
{
    StoreLanguage(QStringLiteral("zh_CN"));
    LanguageManager::Instance().Initialize(ovra_test::GuiApplication());

    // The two-argument arg fills %1 with "Body" and %2 with "3" wherever they stand, and the
    // Chinese text puts %2 first: "已从 3 个所选节点创建“Body”".
    EXPECT_EQ(Tr("Assembly: created \"%1\" from %2 selected nodes.").arg(QStringLiteral("Body"), QStringLiteral("3")),
              QString::fromUtf8("装配：已从 3 个所选节点创建“Body”。"));
    EXPECT_EQ(Tr("Assembly MVP loaded %1 constraints from %2.").arg(QStringLiteral("4"), QStringLiteral("a.json")),
              QString::fromUtf8("装配 MVP 已从 a.json 加载 4 条约束。"));
    EXPECT_EQ(Tr("Version: %1").arg(QStringLiteral("1.0.0")), QString::fromUtf8("版本：1.0.0"));
}

TEST(LanguageManager, TheAboutDialogsRightsNoticeIsATableKey)
{
    StoreLanguage(QStringLiteral("zh_CN"));
    LanguageManager::Instance().Initialize(ovra_test::GuiApplication());
    About dialog;
    // The rights notice is found by the object name "label"; the assert stops the case before a
    // null label is read.
    const QLabel* notice = dialog.findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QString::fromUtf8("版权所有 (C) "))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().endsWith(QString::fromUtf8("。保留所有权利。"))) << notice->text().toStdString();
}

TEST(MapTranslator, LooksUpTheWholeSourceTextOnly)
{
    MapTranslator translator;
    // An empty map answers with a null QString, which QTranslator treats as a miss, so the next
    // translator is asked.
    EXPECT_TRUE(translator.translate("Any", "Shell").isNull());

    translator.SetMap({{QStringLiteral("Shell"), QString::fromUtf8("壳")},
                       {QStringLiteral("%1 = %2"), QStringLiteral("%1 = %2")}});
    EXPECT_EQ(translator.translate("Any", "Shell"), QString::fromUtf8("壳"));
    // Context, disambiguation and count play no part in the lookup.
    EXPECT_EQ(translator.translate("Other", "Shell", "disambiguation", 5), QString::fromUtf8("壳"));
    // A null context is accepted and gives the same answer.
    EXPECT_EQ(translator.translate(nullptr, "Shell"), QString::fromUtf8("壳"));
    // A text that maps to itself is an answer, not a miss: no other translator is asked.
    EXPECT_FALSE(translator.translate("Any", "%1 = %2").isNull());
    // Matching is exact: a difference in case alone, or one trailing space, is a miss.
    EXPECT_TRUE(translator.translate("Any", "shell").isNull());
    EXPECT_TRUE(translator.translate("Any", "Shell ").isNull());
    // No catalogue file: Qt's own idea of an empty translator is left as it is.
    EXPECT_TRUE(translator.isEmpty());
}

} // namespace test_language_manager_cpp
