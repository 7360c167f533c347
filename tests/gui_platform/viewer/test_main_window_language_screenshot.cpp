// The main window switched to Chinese on a real X server: the menus, toolbars and docks show
// Chinese titles, and a picture of the window is kept in the build's artifacts folder, where
// CI collects it.

#include "main_window/MainWindowTestSupport.h"
#include "main_window/OtherSlotsTestSupport.h"

#include "LanguageManager.h"
#include "OvraGuiTestApplication.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace test_main_window_language_screenshot_cpp {

#ifndef OVRA_ARTIFACTS_DIR
#error "OVRA_ARTIFACTS_DIR names the folder CI keeps"
#endif

using namespace main_window_test;

// The environment is set before the menus are built; the MeshToolBar lookup below dereferences its
// result without a null check. The language manager is bound to the test application before any
// switch.
TEST(MainWindowLanguageScreenshot, ChineseWindowIsPictured)
{
    ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
    ::setenv("OVRA_ENABLE_MESH_MENU", "1", 1);
    LanguageManager::Instance().Initialize(ovra_test::GuiApplication());
    QMainWindow window;
    window.resize(1000, 700);
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    manager->SetMainWin(&window);
    SarnTopGUIManagerMenuTestAccess::CreateMenu(manager);
    window.setCentralWidget(new QLabel(QStringLiteral("CAD Editor")));
    // The six docks get a label showing their own title as content, so the picture shows each
    // dock's current text.
    std::array<QDockWidget*, 6> docks = SarnTopGUIManagerOtherSlotsTestAccess::AddDocks(manager, &window);
    for (QDockWidget* dock : docks)
        dock->setWidget(new QLabel(dock->windowTitle()));
    // UniqueConnection keeps a repeated connect from retitling the menus twice per language
    // change.
    QObject::connect(&LanguageManager::Instance(), &LanguageManager::LanguageChanged, manager,
                     &SarnTopGUIManager::m_Slot_RetranslateMenuTitles, Qt::UniqueConnection);
    window.show();
    // Grabbing before the window is exposed could capture an undrawn window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    manager->m_Slot_SetLanguageChinese();
    // Runs the events the switch queued, so the titles checked next are already retitled.
    QApplication::processEvents();

    EXPECT_NE(FindMenu(window, QString::fromUtf8("文件")), nullptr);
    EXPECT_EQ(window.findChild<QToolBar*>(QStringLiteral("MeshToolBar"))->windowTitle(), QString::fromUtf8("网格"));
    EXPECT_EQ(docks[1]->windowTitle(), QString::fromUtf8("特征历史"));

    const QImage picture = window.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // OVRA_ARTIFACTS_DIR is a compile-time define; the #error above stops the build without it.
    const QString folder = QStringLiteral(OVRA_ARTIFACTS_DIR);
    // mkpath also creates missing parent folders and returns true when the folder already exists.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/chinese-window.png");
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    // Reading the file back checks that the saved PNG can be decoded, not only that it was
    // written.
    EXPECT_FALSE(QImage(path).isNull());

    manager->SetMainWin(nullptr);
}

} // namespace test_main_window_language_screenshot_cpp
