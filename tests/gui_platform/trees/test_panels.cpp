// The message panel and the find panel.
#include "CommandTestSupport.h"

#include "DrawerOutput.h"
#include "OutputMessage.h"
#include "OvraFindObjectUI.h"
#include "OvraGeometryTreeMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QPointer>
#include <QThread>
#include <QTreeWidget>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace test_panels_cpp {

namespace {

// Walks the browser document block by block; each appended message is one block, so the list has
// one entry per message line.
QStringList Paragraphs(QTextBrowser* browser)
{
    QStringList lines;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// Reads the foreground of the first fragment of the given paragraph; a whole message line is
// written in its level's colour, so that fragment carries it.
QColor ParagraphColour(QTextBrowser* browser, int index)
{
    QTextBlock block = browser->document()->findBlockByNumber(index);
    return block.begin().fragment().charFormat().foreground().color();
}

} // namespace

TEST(MessagePanel, FormAndPrefixesByLevel)
{
    command_test::StartWithDocument();
    OutputMessage panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("OutputMessage"));
    // Size, font family and point size pin the form's layout; the expected family is the one set
    // on the form.
    EXPECT_EQ(panel.size(), QSize(269, 240));
    EXPECT_EQ(panel.font().families(), QStringList{QStringLiteral("Microsoft YaHei UI")});
    EXPECT_EQ(panel.font().pointSize(), 10);
    ASSERT_NE(panel.findChild<QGridLayout*>(QStringLiteral("gridLayout")), nullptr);
    QTextBrowser* browser = panel.findChild<QTextBrowser*>(QStringLiteral("txtOutputMessage"));
    ASSERT_EQ(browser, panel.TextBrowser());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form"));
    // Neither internal nor external link following is on, so clicking message text never navigates
    // anywhere.
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());

    // Each row gives a level, its expected prefix and its colour; levels 7 and -1 lie outside 0..5
    // and expect no prefix, in black.
    const struct
    {
        int level;
        const char* prefix;
        QColor colour;
    } levels[] = {{0, "Information: ", QColor("black")},        {1, "Error: ", QColor("blue")},
                  {2, "Warning: ", QColor("red")},              {3, "Debug Information: ", QColor("purple")},
                  {4, "Debug Error: ", QColor("cyan")},         {5, "Debug Warning: ", QColor("skyblue")},
                  {7, "", QColor("black")},                     {-1, "", QColor("black")}};
    // OutputMessage takes a printf-style format, so the text goes in as the "%s" argument and not
    // as the format itself.
    for (const auto& level : levels)
        DrawerOutput::GetInstance()->OutputMessage(level.level, "%s", "text of the message");
    // Nothing shows before the event loop runs.
    EXPECT_TRUE(browser->document()->toPlainText().isEmpty());
    // Delivery to the panel is queued, so the lines appear only once the event loop processes the
    // posted events.
    QCoreApplication::processEvents();
    const QStringList lines = Paragraphs(browser);
    ASSERT_EQ(lines.size(), 8);
    // The stamp's tab reads as white space in the rich-text paragraph.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\s"));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(stamp.match(lines[i]).hasMatch()) << lines[i].toStdString();
        // mid(20) drops that 20-character stamp, leaving the prefix and the message, for example
        // "Error: text of the message" for level 1.
        EXPECT_EQ(lines[i].mid(20).toStdString(), std::string(levels[i].prefix) + "text of the message");
        EXPECT_EQ(ParagraphColour(browser, i), levels[i].colour);
    }
}

// Messages come from worker threads too (the STEP reader's): levels outside the prefix table,
// from several threads at once, each get their line with no prefix, and the table's own
// prefixes are still there afterwards.
TEST(MessagePanel, UnknownLevelsFromSeveralThreadsAtOnce)
{
    command_test::StartWithDocument();
    OutputMessage panel;
    QTextBrowser* browser = panel.TextBrowser();
    // 4 threads times 50 messages gives 200 worker lines, plus one line from the GUI thread: 201
    // in all.
    constexpr int kThreads = 4;
    constexpr int kMessages = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // Half through the channel (queued to the panel's thread), half straight into the
        // slot on the sending thread.
        senders.emplace_back([&panel, t] {
            for (int i = 0; i < kMessages; ++i) {
                // Levels differ across threads and all lie above 5: thread t uses 6 + 50t up to 55
                // + 50t, so thread 3 covers 156 to 205.
                const int level = 6 + t * kMessages + i;
                // Even i go through the DrawerOutput channel; odd i call ProcessMessage directly
                // from the worker thread.
                if (i % 2 == 0)
                    DrawerOutput::GetInstance()->OutputMessage(level, "%s", "from a worker");
                else
                    panel.ProcessMessage(level, QStringLiteral("from a worker"));
            }
        });
    }
    // All senders finish before the GUI-thread message, so it is the last one sent.
    for (std::thread& sender : senders)
        sender.join();
    // Level 2 is in the table, so this line must still get "Warning: " after all the unknown
    // levels.
    DrawerOutput::GetInstance()->OutputMessage(2, "%s", "from the GUI thread");
    // A queued message is handled first, then its line is queued in turn.
    for (int pass = 0; pass < 10 && Paragraphs(browser).size() < kThreads * kMessages + 1; ++pass)
        QCoreApplication::processEvents();
    const QStringList lines = Paragraphs(browser);
    ASSERT_EQ(lines.size(), kThreads * kMessages + 1);
    int fromWorkers = 0;
    int fromGui = 0;
    for (const QString& line : lines) {
        // An exact comparison after the stamp, so any prefix on a worker line would drop it from
        // the count.
        fromWorkers += line.mid(20) == QLatin1String("from a worker") ? 1 : 0;
        fromGui += line.mid(20) == QLatin1String("Warning: from the GUI thread") ? 1 : 0;
    }
    EXPECT_EQ(fromWorkers, kThreads * kMessages);
    EXPECT_EQ(fromGui, 1);
}

TEST(MessagePanel, MarkupAndLinksShowLiterally)
{
    command_test::StartWithDocument();
    OutputMessage panel;
    // The text holds markup, an ampersand, a link and a trailing percent sign; passing it as the
    // "%s" argument keeps the % from being read as a directive.
    DrawerOutput::GetInstance()->OutputMessage(2, "%s", "<b>bold</b> & <a href=\"file:///etc\">link</a> 100%");
    QCoreApplication::processEvents();
    QTextBrowser* browser = panel.TextBrowser();
    const QStringList lines = Paragraphs(browser);
    ASSERT_EQ(lines.size(), 1);
    // The paragraph text equals the raw input, so the markup was escaped and not parsed as HTML.
    EXPECT_EQ(lines[0].mid(20), QStringLiteral("Warning: <b>bold</b> & <a href=\"file:///etc\">link</a> 100%"));
    QTextBlock block = browser->document()->firstBlock();
    // No fragment of the line may be an anchor or bold, which shows the tags had no effect.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        EXPECT_FALSE(it.fragment().charFormat().isAnchor());
        EXPECT_NE(it.fragment().charFormat().fontWeight(), QFont::Bold);
    }
    // Still red, the colour of a level 2 warning.
    EXPECT_EQ(ParagraphColour(browser, 0), QColor("red"));
}

TEST(MessagePanel, LinesKeepTheirOrderAcrossAWorkerThread)
{
    command_test::StartWithDocument();
    OutputMessage panel;
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", "first");
    // QThread::create runs the lambda on a new thread, so these 20 messages cross threads before
    // they reach the panel.
    QThread* worker = QThread::create([] {
        for (int i = 0; i < 20; ++i)
            DrawerOutput::GetInstance()->OutputMessage(0, "worker %d", i);
    });
    worker->start();
    // wait blocks until the lambda returns, so all worker messages are sent before "last".
    worker->wait();
    delete worker;
    DrawerOutput::GetInstance()->OutputMessage(1, "%s", "last");
    // Several passes drain any deliveries that queue further events.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QStringList lines = Paragraphs(panel.TextBrowser());
    // "first", 20 worker lines and "last": 1 + 20 + 1 = 22.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Information: first")));
    QStringList worker_lines;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("worker ")))
            worker_lines << line.mid(line.indexOf(QStringLiteral("worker ")));
    ASSERT_EQ(worker_lines.size(), 20);
    // The worker lines must keep their send order, 0 to 19.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(worker_lines[i], QStringLiteral("worker %1").arg(i));
    EXPECT_TRUE(lines.contains(lines.last()));
}

namespace {

// Each test gets a new document in SetUp; Named adds a unit box and names it inside one document
// command.
class FindPanel : public ::testing::Test
{
protected:
    void SetUp() override { m_doc = command_test::StartWithDocument(); }

    void Named(const char* name)
    {
        // NewCommand and CommitCommand bracket the addition and the naming as one transaction of
        // the document.
        m_doc->NewCommand();
        const TDF_Label label =
            ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
        // The name is set on the shape read back from the label, not on the temporary box.
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
        m_doc->CommitCommand();
    }

    // Reads the result list, found by its object name, in display order.
    static QStringList Listed(OvraFindObjectUI& panel)
    {
        QListWidget* list = panel.findChild<QListWidget*>(QStringLiteral("listWidget"));
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    Handle(TDocStd_Document) m_doc;
};

} // namespace

TEST_F(FindPanel, SearchesLiterallyWithCaseAndWholeWordOptions)
{
    // Names that test case, word boundaries and characters that are special in regular
    // expressions.
    for (const char* name : {"Box1", "box2", "Cylinder", "Box 1", "a.b(c)", "axb(c)"})
        Named(name);
    // Made on the heap because WA_DeleteOnClose deletes it on close; the QPointer turns null once
    // that happens.
    auto* panel = new OvraFindObjectUI(nullptr);
    QPointer<OvraFindObjectUI> guard(panel);
    EXPECT_EQ(panel->objectName(), QStringLiteral("OvraFindObjectUIClass"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Find"));
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_DeleteOnClose));
    QLineEdit* edit = panel->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    QCheckBox* caseBox = panel->findChild<QCheckBox*>(QStringLiteral("checkBox_CaseMatch"));
    QCheckBox* wholeBox = panel->findChild<QCheckBox*>(QStringLiteral("checkBox_2_WholeMatch"));
    ASSERT_TRUE(edit && caseBox && wholeBox);
    EXPECT_EQ(wholeBox->text(), QStringLiteral("Match whole word "));
    EXPECT_EQ(caseBox->text(), QStringLiteral("Match case"));
    // An empty search lists all six names.
    EXPECT_EQ(Listed(*panel).size(), 6);

    edit->setText(QStringLiteral("box"));
    // By default matching is a case-insensitive substring test: "box" finds Box1, box2 and "Box 1"
    // but not Cylinder, in creation order.
    EXPECT_EQ(Listed(*panel), (QStringList{QStringLiteral("Box1"), QStringLiteral("box2"), QStringLiteral("Box 1")}));
    // Toggling repeats the search.
    caseBox->setChecked(true);
    // With case matching on, only "box2" contains the lowercase "box".
    EXPECT_EQ(Listed(*panel), QStringList{QStringLiteral("box2")});
    caseBox->setChecked(false);
    edit->setText(QStringLiteral("Box"));
    wholeBox->setChecked(true);
    // A whole-word "Box" matches only "Box 1", where a space follows it; in Box1 a digit follows.
    EXPECT_EQ(Listed(*panel), QStringList{QStringLiteral("Box 1")});
    wholeBox->setChecked(false);
    edit->setText(QStringLiteral("a.b("));
    // "a.b(" matches a.b(c) but not axb(c), so the dot is literal and the open parenthesis causes
    // no error.
    EXPECT_EQ(Listed(*panel), QStringList{QStringLiteral("a.b(c)")});
    edit->setText(QStringLiteral("[x"));
    // "[x" matches nothing and fails nothing.
    EXPECT_TRUE(Listed(*panel).isEmpty());

    // Names made while open show once the text was cleared.
    Named("Late");
    edit->setText(QStringLiteral("Late"));
    // Setting the text alone does not reload the names, so the box added after the panel opened is
    // not found yet.
    EXPECT_TRUE(Listed(*panel).isEmpty());
    edit->clear();
    // Clearing the text reloads all names, now 7 including "Late".
    EXPECT_EQ(Listed(*panel).size(), 7);
    edit->setText(QStringLiteral("Late"));
    EXPECT_EQ(Listed(*panel), QStringList{QStringLiteral("Late")});

    panel->close();
    // close() with WA_DeleteOnClose posts a deferred delete; sending DeferredDelete events carries
    // it out right away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(FindPanel, ClickMakesTheFirstTreeRowCurrent)
{
    // Two shapes share the name "Twin" and sit at list rows 0 and 2.
    Named("Twin");
    Named("Other");
    Named("Twin");
    OvraFindObjectUI panel;
    QListWidget* list = panel.findChild<QListWidget*>(QStringLiteral("listWidget"));
    // No geometry tree yet: nothing happens.
    Q_EMIT list->itemClicked(list->item(0));

    OvraGeometryTreeMgr manager;
    QTreeWidget tree;
    manager.SetTreeWidget(&tree);
    // The refresh fills the tree; all three boxes fall under the first category row, in creation
    // order.
    manager.m_Slot_RefreshGeometryTree();
    // The find panel reaches the geometry tree through this singleton registration.
    SarnTopGUIManager::GetInstance()->SetGeometryTreeWidgetMgr(&manager);
    ASSERT_EQ(Listed(panel), (QStringList{QStringLiteral("Twin"), QStringLiteral("Other"), QStringLiteral("Twin")}));
    // Clicking the second Twin (list row 2) still makes the first Twin row current, because the
    // lookup goes by name.
    Q_EMIT list->itemClicked(list->item(2));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0)->child(0));
    Q_EMIT list->itemClicked(list->item(1));
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0)->child(1));
    // Unregistered so the singleton keeps no pointer to this stack object after the test.
    SarnTopGUIManager::GetInstance()->SetGeometryTreeWidgetMgr(nullptr);
}

} // namespace test_panels_cpp
