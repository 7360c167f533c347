// The About dialog: metadata sources by priority, the information HTML and the form.
#include "CommandTestSupport.h"

#include "About.h"
#include "OvraProductVersion.h"

#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace test_about_cpp {

namespace {

// Writes the bytes into a file named as given in the working directory, truncating any earlier
// content, and returns that name for the loader.
QString Write(const char* name, const QByteArray& bytes)
{
    QFile file(QString::fromLatin1(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return file.fileName();
}

} // namespace

TEST(AboutDialog, TheResourceShipsWithTheLibraryAndVersionInformationWins)
{
    command_test::StartWithDocument();
    QFile resource(QString::fromLatin1(kAboutMetadataResource));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const OvraProductVersionInfo info = OvraLoadProductVersionInfo();

    const AboutProductMetadata shipped = LoadAboutMetadata();
    EXPECT_EQ(shipped.productName, info.productName);
    EXPECT_EQ(shipped.version, info.version);
    EXPECT_EQ(shipped.buildName, info.productName);
    EXPECT_FALSE(shipped.supportEmail.isEmpty());

    const AboutProductMetadata defaults = DefaultAboutMetadata();
    const AboutProductMetadata trimmed = LoadAboutMetadataFrom(
        Write("meta.json", R"({"window_title":"  About the modeller  ","version":"9.9","product_name":"Other",
                               "support_email":"","copyright_years":7,"copyright_holder":"Makers"})"));
    EXPECT_EQ(trimmed.windowTitle, QStringLiteral("About the modeller"));
    EXPECT_EQ(trimmed.version, info.version);
    EXPECT_EQ(trimmed.productName, info.productName);
    EXPECT_EQ(trimmed.supportEmail, defaults.supportEmail);
    EXPECT_EQ(trimmed.copyrightYears, defaults.copyrightYears);
    EXPECT_EQ(trimmed.copyrightHolder, QStringLiteral("Makers"));

    // A JSON array, text that is not JSON, and an empty file all give the default metadata. Even
    // then, the version still comes from the version information.
    for (const char* bad : {"[1,2]", "not json", ""}) {
        const AboutProductMetadata fallback = LoadAboutMetadataFrom(Write("bad.json", bad));
        EXPECT_EQ(fallback.windowTitle, defaults.windowTitle) << bad;
        EXPECT_EQ(fallback.productDescription, defaults.productDescription) << bad;
        EXPECT_EQ(fallback.version, info.version) << bad;
    }
    EXPECT_EQ(LoadAboutMetadataFrom(QStringLiteral("missing.json")).supportEmail, defaults.supportEmail);
}

// Every metadata value is HTML-escaped before it goes into the paragraphs, so <, > and & survive
// as text. Rendering then yields four lines: three paragraphs with a 6px bottom margin and a last
// one with 0px.
TEST(AboutDialog, InformationLinesAreEscaped)
{
    command_test::StartWithDocument();
    AboutProductMetadata metadata = DefaultAboutMetadata();
    metadata.productDescription = QStringLiteral("Parts <and> assemblies & more");
    metadata.supportEmail = QStringLiteral("<help@x>");
    metadata.version = QStringLiteral("2.1");
    metadata.buildName = QStringLiteral("B&B");
    const QString html = BuildAboutInfoHtml(metadata);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-family:'Microsoft YaHei UI'; font-size:9pt; font-weight:700;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Parts &lt;and&gt; assemblies &amp; more")));
    EXPECT_TRUE(html.contains(QStringLiteral("Technical support: &lt;help@x&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Build name: B&amp;B")));
    QTextEdit view;
    view.setHtml(html);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Parts <and> assemblies & more\nVersion: 2.1\n"
                                                 "Technical support: <help@x>\nBuild name: B&B"));
    EXPECT_EQ(html.count(QStringLiteral("margin-bottom:6px")), 3);
    EXPECT_EQ(html.count(QStringLiteral("margin-bottom:0px")), 1);
}

// The dialog has a fixed 527×153 form and its title joins window title and version with one space.
// The stray unreadable image in the working folder must not stop it from having an icon.
TEST(AboutDialog, FormTitleAndIconFromTheLibrary)
{
    command_test::StartWithDocument();
    // An icon file in the working folder is not what the dialog shows.
    Write("tirvel.jpg", "not an image");
    About dialog;
    const AboutProductMetadata metadata = LoadAboutMetadata();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("About"));
    EXPECT_EQ(dialog.size(), QSize(527, 153));
    EXPECT_EQ(dialog.windowTitle(), metadata.windowTitle + QLatin1Char(' ') + metadata.version);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    ASSERT_NE(dialog.findChild<QGridLayout*>(QStringLiteral("gridLayout")), nullptr);
    QLabel* title = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), metadata.productName);
    EXPECT_EQ(title->font().families(), QStringList{QStringLiteral("Microsoft YaHei UI")});
    EXPECT_EQ(title->font().pointSize(), 14);
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    QTextEdit* text = dialog.findChild<QTextEdit*>(QStringLiteral("textEdit"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Version: ") + metadata.version));
    QLabel* notice = dialog.findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(metadata.copyrightHolder));
}

} // namespace test_about_cpp
