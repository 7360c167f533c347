// The help texts of the named commands and the list of names a caller may pass.

#include "ScriptingCatalogue.h"

#include <QSet>

#include <gtest/gtest.h>

namespace test_scripting_catalogue_cpp {

using namespace ScriptingCatalogue;

namespace {

// A name missing from the map yields an empty string.
QString at(const std::map<QString, QString>& map, const char* key)
{
    const auto it = map.find(QString::fromLatin1(key));
    return it == map.end() ? QString() : it->second;
}

// Fills a fresh map on each call from AddHelpTexts.
std::map<QString, QString> helpMap()
{
    std::map<QString, QString> map;
    AddHelpTexts(map);
    return map;
}

} // namespace

TEST(ScriptingCatalogueTest, HelpTextsCoverTheCatalogue)
{
    const std::map<QString, QString> map = helpMap();
    // 140 keys against 140 names in the entries means no name appears twice, since the map would
    // merge repeats.
    EXPECT_EQ(map.size(), 140u);
    int names = 0;
    for (const HelpEntry& entry : HelpEntries())
        names += entry.names.size();
    EXPECT_EQ(names, 140);

    EXPECT_EQ(at(map, "Box"), "Create a box shape. Parameters: x, y, z, length, width, height");
    // Aliases map to the same text as their main name.
    EXPECT_EQ(at(map, "BSpline"), at(map, "CreateBSplineCurve"));
    EXPECT_EQ(at(map, "ReplayTrimmedFreeform"), at(map, "rebuildTrimmedFreeformFromFaces"));
    EXPECT_EQ(at(map, "SewFacesFromPayload"), at(map, "sewFacesFromPayload"));
    EXPECT_EQ(at(map, "ZoomExtents"), "Fit model in viewport (reset camera).");
    EXPECT_EQ(at(map, "NewProjectCommand"), "Create a new project. (legacy alias)");
    EXPECT_TRUE(at(map, "CollisionConfiguration").contains("executeCommand(\"CollisionConfiguration\", {...})"));
    // Edit names get no help entry.
    for (const char* edit : {"BoxEdit", "CylinderEdit", "SphereEdit", "TorusEdit", "ConeEdit"})
        EXPECT_FALSE(map.count(edit)) << edit;
}

TEST(ScriptingCatalogueTest, HelpLookupAndViewFallbacks)
{
    const std::map<QString, QString> map = helpMap();
    struct Case
    {
        QString name;
        QString expected;
    };
    // Catalogue lookup is exact ("box" fails), while view presets ignore case and padding;
    // "setview" reaches View's text and "fitview" reaches the zoom-extents text; an unknown name
    // goes into the message unchanged, padding and "%1" included.
    const std::vector<Case> cases = {
        {"box", "No help available for command: box"},
        {"Box", at(map, "Box")},
        {"  iso ", "Set view orientation to ISO."},
        {"zy", "Set view orientation to ZY."},
        {"BoxEdit", "No help available for command: BoxEdit"},
        {"Fit", "No help available for command: Fit"},
        {" setview", at(map, "View")},
        {"fitview", "Fit model in viewport (reset camera)."},
        {" %1 ", "No help available for command:  %1 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandHelp(map, c.name), c.expected) << c.name.toStdString();
}

TEST(ScriptingCatalogueTest, AvailableNamesKeepOrderAndDropRepeats)
{
    const QStringList factories = {"Box", "View", "Distance", "Arc"};
    const QStringList edits = {"BoxEdit", "Box"};
    const QStringList names = AvailableCommands(factories, edits);
    // The count is the 4 factories, BoxEdit (the repeated Box is dropped) and 19 names of the
    // dispatcher's own.
    ASSERT_EQ(names.size(), 4 + 1 + 19);
    EXPECT_EQ(names.mid(0, 5), (QStringList{"Box", "View", "Distance", "Arc", "BoxEdit"}));
    EXPECT_EQ(names.at(5), "Angle");
    EXPECT_EQ(names.last(), "ZoomExtents");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

} // namespace test_scripting_catalogue_cpp
