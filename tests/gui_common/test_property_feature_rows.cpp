// The rows of recorded features in the property grid and the parameter maps their edits hand
// to the rebuild.

#include "DrawerOutput.h"
#include "FeatureHistoryManager.h"
#include "GlobalParaMeterMgr.h"
#include "OvraSelectionMgr.h"
#include "PropertyGridRows.h"
#include "PropertyGridTestSupport.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVector3D>

namespace test_property_feature_rows_cpp {

using namespace gui_common_test;
using namespace OvraPropertyGridRows;

namespace {

// Features on plain solids (no primitive rows), rebuilt by a function that records the maps
// it is given and answers as told.
class FeatureRows : public GridFixture
{
protected:
    // Clears the global parameters and the selection after the fixture's own setup, so that a
    // parameter or selection left by another test cannot change how an edit is read or which edges
    // a "Use Selection" row picks.
    void SetUp() override
    {
        GridFixture::SetUp();
        GlobalParaMeterMgr::ClearAllParameters();
        OvraSelectionMgr::GetInstance()->ClearSelList();
    }
    // Clears the same shared state before the fixture's own teardown, in the reverse order of
    // SetUp.
    void TearDown() override
    {
        OvraSelectionMgr::GetInstance()->ClearSelList();
        GlobalParaMeterMgr::ClearAllParameters();
        GridFixture::TearDown();
    }

    // On a label holding a box, or (withoutShape) on a label holding no shape yet.
    int Record(const char* type, const QVariantMap& parameters, bool withoutShape = false)
    {
        // Each call replaces m_label, so Shape() and later fills refer to the most recently
        // recorded feature. With withoutShape the label is a new child of the main label that
        // holds no shape. Otherwise it holds a 10×20×30 box, whose 6 faces and 12 edges are what
        // SelectionPaths indexes into.
        m_label = withoutShape ? m_doc->Main().NewChild()
                               : ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(
                                     m_doc, BRepPrimAPI_MakeBox(10, 20, 30).Shape());
        // The feature's type and name are both `type`. The rebuild callback appends every map it
        // receives to m_rebuilds and returns m_rebuildAnswer, so a test makes the history's
        // rebuild fail by setting that flag to false before an edit.
        return FeatureHistoryManager::GetInstance().AddFeature(
            type, type, m_label, {}, parameters, [this](const TDF_Label&, const QVariantMap& map) {
                m_rebuilds.push_back(map);
                return m_rebuildAnswer;
            });
    }

    // Reads the shape on the last label that Record made.
    TopoDS_Shape Shape() const { return ShapeLabelMgr::GetInstance()->GetShapeByLabel(m_label); }

    // Sets a row on a grid filled for the feature and answers whether a rebuild ran.
    bool Edit(OvraPropertyGrid& grid, const QString& row, const QVariant& value)
    {
        // The count is taken before the edit, so the result reflects only a rebuild that this edit
        // caused.
        const std::size_t before = m_rebuilds.size();
        // Without this wait, a second edit of the same cell soon after the previous one would be
        // dropped by the grid's repeat filter and would look like a refusal.
        PastRepeatFilter();
        grid.updateProperty(row, value);
        // Lets events posted during the edit be handled before the rebuild count is compared.
        QCoreApplication::processEvents();
        return m_rebuilds.size() > before;
    }

    // Label of the most recent Record call.
    TDF_Label m_label;
    // Maps handed to the history's rebuild callback, in call order. This is never cleared within a
    // test.
    std::vector<QVariantMap> m_rebuilds;
    // What the rebuild callback answers. It is true unless a test sets it to false.
    bool m_rebuildAnswer = true;
};

// Builds the QVector3D variant that the Vector3D rows hold and compare against.
QVariant V(float x, float y, float z)
{
    return QVariant::fromValue(QVector3D(x, y, z));
}

} // namespace

// For each feature type recorded with an empty parameter map, a grid filled for that feature shows
// the common rows and then the type's own rows in the listed order, with the listed default values
// and cell types. An unrecognised type adds no rows.
TEST_F(FeatureRows, RowsAndDefaultsOfTheElevenTypes)
{
    // One expected row: its name, the value shown when nothing is stored, and its cell type.
    struct Row
    {
        QString name;
        QVariant value;
        OvraPropertyType type;
    };
    using T = OvraPropertyType;
    // Button rows show this text as their value.
    const QString use = QStringLiteral("Use Selection");
    // Numeric and boolean defaults are expected as text (for example "10" for the extrude length
    // and "True" for Loft Make Solid), while vector defaults are QVector3D values.
    const std::vector<std::pair<const char*, std::vector<Row>>> cases = {
        {"Extrude", {{"Extrude Length", "10", T::Double}, {"Extrude Direction", V(0, 0, 1), T::Vector3D}}},
        {"Revolve",
         {{"Revolve Base", V(0, 0, 0), T::Vector3D},
          {"Revolve Normal", V(0, 0, 1), T::Vector3D},
          {"Revolve Angle", "0", T::Double}}},
        {"Offset", {{"Offset Distance", "1", T::Double}}},
        {"Slice", {{"Slice Base", V(0, 0, 0), T::Vector3D}, {"Slice Normal", V(0, 0, 1), T::Vector3D}}},
        {"Fillet",
         {{"Fillet Radius", "1", T::Double}, {"Fillet Edges", "", T::String}, {"Use Selected Fillet Edges", use, T::Button}}},
        {"Chamfer",
         {{"Chamfer Distance", "1", T::Double},
          {"Chamfer Edges", "", T::String},
          {"Use Selected Chamfer Edges", use, T::Button}}},
        {"Shell",
         {{"Shell Thickness", "1", T::Double},
          {"Shell Removed Faces", "", T::String},
          {"Use Selected Shell Faces", use, T::Button}}},
        {"Draft",
         {{"Draft Angle", "0", T::Double},
          {"Draft Base", V(0, 0, 0), T::Vector3D},
          {"Draft Direction", V(0, 0, 1), T::Vector3D},
          {"Draft Faces", "", T::String},
          {"Use Selected Draft Faces", use, T::Button}}},
        {"Loft",
         {{"Loft Make Solid", "True", T::Bool}, {"Loft Ruled", "False", T::Bool}, {"Loft Check Compatibility", "True", T::Bool}}},
        {"Sweep",
         {{"Sweep Twist Angle", "0", T::Double},
          {"Sweep Scale Law", "False", T::Bool},
          {"Sweep Scale Start", "1", T::Double},
          {"Sweep Scale End", "1", T::Double}}},
        {"Sweep2", {{"Sweep2 Continuity", "G1", T::Enum}}},
        {"Unknown", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // An empty map makes every row fall back to its default.
        const int id = Record(c.first, QVariantMap{});
        OvraPropertyGrid grid;
        grid.setFeatureObject(id, Shape());
        QStringList expected = kCommonRows;
        for (const Row& row : c.second)
            expected << row.name;
        // ASSERT rather than EXPECT, so a wrong row list stops the case before CellOf is asked for
        // rows that may not exist.
        ASSERT_EQ(RowNames(grid), expected);
        for (const Row& row : c.second) {
            SCOPED_TRACE(row.name.toStdString());
            EXPECT_EQ(grid.getPropertyValue(row.name), row.value);
            EXPECT_EQ(CellOf(grid, row.name)->propertyType(), row.type);
        }
    }
    // The continuity choices are checked on a grid filled through setObject for the shape. The
    // feature's rows still appear because the history ties the feature to the shape's label.
    Record("Sweep2", QVariantMap{});
    OvraPropertyGrid grid;
    grid.setObject(Shape());
    EXPECT_EQ(CellOf(grid, QStringLiteral("Sweep2 Continuity"))->options(),
              (QStringList{QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")}));
}

TEST_F(FeatureRows, StoredValuesAreShown)
{
    // Four specs: a constant radius on edge 3, a 1→2 variable radius on edge 7, one with no
    // edgeIndex, and edge 9 with no radius at all.
    const QVariantList specs = {QVariantMap{{"edgeIndex", 3}, {"radius", 1.5}},
                                QVariantMap{{"edgeIndex", 7}, {"radiusStart", 1.0}, {"radiusEnd", 2.0}},
                                QVariantMap{{"radius", 4.0}}, // no index: left out
                                QVariantMap{{"edgeIndex", 9}}};
    // The map's own radius is 0.0, yet the Fillet Radius row shows 1.5, the radius of the first
    // spec. In the edges text, constant specs appear as index:radius, variable specs as
    // index:start->end, and a spec without a radius as its bare index.
    const int fillet = Record("Fillet", {{"edgeRadiusSpecs", specs}, {"radius", 0.0}});
    OvraPropertyGrid grid;
    grid.setFeatureObject(fillet, Shape());
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Fillet Radius")), QStringLiteral("1.5"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Fillet Edges")), QStringLiteral("3:1.5; 7:1->2; 9"));

    // Draft parameters are stored as angleRad, three pull-direction components and a face index
    // list. The row shows the faces in stored order ("4, 1"), not sorted.
    const int draft = Record("Draft", {{"angleRad", 0.1}, {"pullDirX", 1}, {"pullDirY", 0}, {"pullDirZ", 0},
                                       {"faceIndices", QVariantList{4, 1}}});
    // Refilling the same grid for another feature replaces the previous feature's rows.
    grid.setFeatureObject(draft, Shape());
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Draft Angle")), QStringLiteral("0.1"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Draft Direction")), V(1, 0, 0));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Draft Faces")), QStringLiteral("4, 1"));

    // A stored continuity of 2 is shown as the choice "G2".
    const int sweep2 = Record("Sweep2", {{"continuity", 2}});
    grid.setFeatureObject(sweep2, Shape());
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Sweep2 Continuity")), QStringLiteral("G2"));
}

// The shown fillet radius falls back to 1.0 for an empty map or a non-numeric radius. A numeric
// map radius is used when there are no specs, and the first spec's radiusStart (3.0) wins over the
// map radius (2.5).
TEST_F(FeatureRows, FilletRadiusShownFallsBackToTheMapRadius)
{
    EXPECT_DOUBLE_EQ(filletDisplayRadius({}), 1.0);
    EXPECT_DOUBLE_EQ(filletDisplayRadius({{"radius", 2.5}}), 2.5);
    EXPECT_DOUBLE_EQ(filletDisplayRadius({{"radius", "x"}}), 1.0);
    EXPECT_DOUBLE_EQ(filletDisplayRadius({{"radius", 2.5}, {"edgeRadiusSpecs", QVariantList{QVariantMap{{"radiusStart", 3.0}}}}}),
                     3.0);
}

TEST_F(FeatureRows, FilletAndIndexTexts)
{
    struct Case
    {
        QString text;
        bool accepted;
        QVariantList specs;
    };
    // A bare index takes the default radius passed in (1.5 here), "i:r" gives a constant radius
    // and "i:a->b" a start and end radius. Semicolons and newlines separate entries, and spaces
    // around numbers are tolerated. Empty text or only separators gives an empty list. A zero or
    // negative radius, a zero start or end, a negative or fractional index, or any unparsable
    // entry refuses the whole text.
    const std::vector<Case> fillets = {
        {QStringLiteral("3; 5:2.5; 7:1->2"), true,
         {QVariantMap{{"edgeIndex", 3}, {"radius", 1.5}}, QVariantMap{{"edgeIndex", 5}, {"radius", 2.5}},
          QVariantMap{{"edgeIndex", 7}, {"radiusStart", 1.0}, {"radiusEnd", 2.0}}}},
        {QStringLiteral(" 4 :  3 \n 6"), true,
         {QVariantMap{{"edgeIndex", 4}, {"radius", 3.0}}, QVariantMap{{"edgeIndex", 6}, {"radius", 1.5}}}},
        {QStringLiteral(""), true, {}},
        {QStringLiteral(";;"), true, {}},
        {QStringLiteral("3:0"), false, {}},
        {QStringLiteral("3:-1"), false, {}},
        {QStringLiteral("3:0->2"), false, {}},
        {QStringLiteral("3:1->0"), false, {}},
        {QStringLiteral("-3"), false, {}},
        {QStringLiteral("2.5"), false, {}},
        {QStringLiteral("3; x"), false, {}},
        {QStringLiteral("a:1"), false, {}},
    };
    for (const Case& c : fillets) {
        SCOPED_TRACE(c.text.toStdString());
        // The list starts with a sentinel entry, so an accepted parse must replace the contents
        // rather than append to them. After a refusal the list is not checked.
        QVariantList specs{QStringLiteral("untouched")};
        EXPECT_EQ(parseEdgeRadiusSpecs(c.text, 1.5, specs), c.accepted);
        if (c.accepted)
            EXPECT_EQ(specs, c.specs);
    }
    const QVariantList parsed = fillets[0].specs;
    // Formatting writes the default radius out, so "3" from the input text comes back as "3:1.5".
    EXPECT_EQ(formatEdgeRadiusSpecs(parsed), QStringLiteral("3:1.5; 5:2.5; 7:1->2"));

    struct IndexCase
    {
        QString text;
        bool accepted;
        QVariantList indices;
    };
    // Indices may be separated by semicolons, commas or newlines, with tabs and empty entries
    // ignored. Two numbers separated only by a space, a negative number, a fraction or non-numeric
    // text refuse the whole text.
    const std::vector<IndexCase> indices = {
        {QStringLiteral("1;2\n3"), true, {1, 2, 3}},
        {QStringLiteral(" 4,\t5 ,, 6 "), true, {4, 5, 6}},
        {QStringLiteral(""), true, {}},
        {QStringLiteral("1 2"), false, {}},
        {QStringLiteral("-1"), false, {}},
        {QStringLiteral("1.5"), false, {}},
        {QStringLiteral("x"), false, {}},
    };
    for (const IndexCase& c : indices) {
        SCOPED_TRACE(c.text.toStdString());
        QVariantList list;
        EXPECT_EQ(parseIndexList(c.text, list), c.accepted);
        if (c.accepted)
            EXPECT_EQ(list, c.indices);
    }
    EXPECT_EQ(formatIndexList({1, 2, 3}), QStringLiteral("1, 2, 3"));
    // The selection keyword is matched after trimming and ignoring case, may start with '@', and
    // "Selection" also counts. A prefix such as "select" does not.
    EXPECT_TRUE(isSelectionKeyword(QStringLiteral("  SELECTED ")));
    EXPECT_TRUE(isSelectionKeyword(QStringLiteral("@selected")));
    EXPECT_TRUE(isSelectionKeyword(QStringLiteral("Selection")));
    EXPECT_FALSE(isSelectionKeyword(QStringLiteral("select")));
}

TEST_F(FeatureRows, MapEachEditHandsTheRebuild)
{
    // A global parameter L whose value text is 12, so a row edited with the text "L" can resolve
    // to 12.0.
    ParametersDef length;
    length.m_name = QStringLiteral("L");
    length.m_type = 1;
    length.m_valueText = QStringLiteral("12");
    GlobalParaMeterMgr::AddParameter(QStringLiteral("L"), length);
    struct Case
    {
        const char* type;
        QVariantMap stored;
        QString row;
        QVariant value;
        bool accepted;
        QVariantMap expected; // keys that must hold these values in the handed map
        QStringList absent;   // keys that must be gone
    };
    // The extrusion and revolution rows reach the feature only while no shape is shown (with
    // a shape they are the primitive's rows).
    const auto withoutShape = [](const char* type) {
        return std::string(type) == "Extrude" || std::string(type) == "Revolve";
    };
    // A non-empty stored source is what lets the in-place types (Slice, Chamfer, Shell, Draft,
    // Fillet) rebuild at all. InPlaceFeatureWithoutItsSourceIsNotRebuilt shows an empty source
    // being refused.
    const QString brep = QStringLiteral("kept source");
    const QVariantMap withSource{{"sourceBrep", brep}};
    // Some rules these cases pin down. "L" resolves for the extrude length but is refused for the
    // sweep twist angle. A direction given as text is refused, and vector components are handed as
    // floats. A row belonging to another type ("Chamfer Distance" on an Offset) is refused.
    // Continuity text is trimmed and case-blind, the digit form "0" is accepted, and "G3" is
    // refused.
    const std::vector<Case> cases = {
        {"Extrude", {}, "Extrude Length", 5.0, true, {{"length", 5.0}}, {}},
        {"Extrude", {}, "Extrude Length", "L", true, {{"length", 12.0}}, {}},
        {"Extrude", {}, "Extrude Length", "nope", false, {}, {}},
        {"Extrude", {}, "Extrude Direction", V(1, 0, 0), true, {{"dirX", 1.0f}, {"dirY", 0.0f}, {"dirZ", 0.0f}}, {}},
        {"Extrude", {}, "Extrude Direction", "1,0,0", false, {}, {}},
        {"Revolve", {}, "Revolve Angle", 90.0, true, {{"angle", 90.0}}, {}},
        {"Revolve", {}, "Revolve Normal", V(0, 1, 0), true, {{"normalY", 1.0f}}, {}},
        {"Offset", {}, "Offset Distance", -2.0, true, {{"distance", -2.0}}, {}},
        {"Offset", {}, "Chamfer Distance", 2.0, false, {}, {}},
        {"Slice", withSource, "Slice Base", V(1, 2, 3), true, {{"baseX", 1.0f}, {"baseZ", 3.0f}, {"sourceBrep", brep}}, {}},
        {"Chamfer", withSource, "Chamfer Distance", 0.0, false, {}, {}},
        {"Chamfer", withSource, "Chamfer Distance", 0.5, true, {{"distance", 0.5}}, {}},
        {"Chamfer", QVariantMap{{"sourceBrep", brep}, {"edgeRefs", QVariantList{QVariantMap{}}}}, "Chamfer Edges",
         "1;2\n3", true, {{"edgeIndices", QVariantList{1, 2, 3}}}, {"edgeRefs"}},
        {"Chamfer", withSource, "Chamfer Edges", "1 2", false, {}, {}},
        {"Chamfer", withSource, "Chamfer Edges", "", true, {{"edgeIndices", QVariantList{}}}, {}},
        {"Shell", withSource, "Shell Thickness", -1.0, true, {{"thickness", -1.0}}, {}},
        {"Shell", withSource, "Shell Removed Faces", "0, 5", true, {{"faceIndices", QVariantList{0, 5}}}, {"faceRefs"}},
        {"Draft", withSource, "Draft Angle", 0.1, true, {{"angleRad", 0.1}}, {}},
        {"Draft", withSource, "Draft Direction", V(0, 0, -1), true, {{"pullDirZ", -1.0f}}, {}},
        {"Draft", withSource, "Draft Faces", "2", true, {{"faceIndices", QVariantList{2}}}, {"faceRefs"}},
        {"Loft", {}, "Loft Ruled", "True", true, {{"ruled", true}}, {}},
        {"Loft", {}, "Loft Make Solid", "False", true, {{"makeSolid", false}}, {}},
        {"Sweep", {}, "Sweep Twist Angle", 45.0, true, {{"twistAngleDeg", 45.0}}, {}},
        {"Sweep", {}, "Sweep Twist Angle", "L", false, {}, {}},
        {"Sweep", {}, "Sweep Scale End", 2.0, true, {{"scaleEnd", 2.0}}, {}},
        {"Sweep", {}, "Sweep Scale Law", "True", true, {{"scaleLawEnabled", true}}, {}},
        {"Sweep2", {}, "Sweep2 Continuity", " g2 ", true, {{"continuity", 2}}, {}},
        {"Sweep2", {}, "Sweep2 Continuity", "0", true, {{"continuity", 0}}, {}},
        {"Sweep2", {}, "Sweep2 Continuity", "G3", false, {}, {}},
        {"Fillet", withSource, "Fillet Radius", 0.0, false, {}, {}},
        {"Fillet", withSource, "Fillet Radius", -1.0, false, {}, {}},
        {"Fillet", withSource, "Fillet Radius", "x", false, {}, {}},
        {"Fillet", withSource, "Fillet Radius", 3.0, true, {{"radius", 3.0}}, {}},
        {"Fillet",
         QVariantMap{{"sourceBrep", brep},
                     {"edgeRadiusSpecs", QVariantList{QVariantMap{{"edgeIndex", 3}, {"radius", 1.5}},
                                                      QVariantMap{{"edgeIndex", 7}, {"radiusStart", 1.0}, {"radiusEnd", 2.0}}}}},
         "Fillet Radius", 2.5, true,
         {{"radius", 0.0},
          {"edgeRadiusSpecs", QVariantList{QVariantMap{{"edgeIndex", 3}, {"radius", 2.5}},
                                           QVariantMap{{"edgeIndex", 7}, {"radiusStart", 2.5}, {"radiusEnd", 2.5}}}}},
         {}},
        {"Fillet", QVariantMap{{"sourceBrep", brep}, {"radius", 1.5}}, "Fillet Edges", "3; 5:2.5; 7:1->2", true,
         {{"radius", 0.0},
          {"edgeRadiusSpecs", QVariantList{QVariantMap{{"edgeIndex", 3}, {"radius", 1.5}},
                                           QVariantMap{{"edgeIndex", 5}, {"radius", 2.5}},
                                           QVariantMap{{"edgeIndex", 7}, {"radiusStart", 1.0}, {"radiusEnd", 2.0}}}}},
         {}},
        {"Fillet", QVariantMap{{"sourceBrep", brep}, {"radius", 1.5}}, "Fillet Edges", "", true,
         {{"radius", 1.5}, {"edgeRadiusSpecs", QVariantList{}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.row.toStdString() + " = " + c.value.toString().toStdString());
        const bool bare = withoutShape(c.type);
        const int id = Record(c.type, c.stored, bare);
        OvraPropertyGrid grid;
        std::vector<std::pair<int, QVariantMap>> handed;
        // A custom runner replaces the history rebuild, so the handed map is captured without
        // rebuilding anything. The runner answers true every time.
        grid.setFeatureRebuildRunner([&handed](int feature, const QMap<QString, QVariant>& map) {
            handed.emplace_back(feature, map);
            return true;
        });
        // Extrude and Revolve are filled from their label with a null shape, the only form in
        // which their rows reach the feature.
        if (bare)
            grid.setObjectFromLabel(m_label, TopoDS_Shape());
        else
            grid.setFeatureObject(id, Shape());
        PastRepeatFilter();
        grid.updateProperty(c.row, c.value);
        // A refused value must not reach the runner at all.
        if (!c.accepted) {
            EXPECT_TRUE(handed.empty());
            continue;
        }
        // An accepted edit hands exactly one map, tagged with the id of the feature that was
        // recorded.
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].first, id);
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it)
            EXPECT_EQ(handed[0].second.value(it.key()), it.value()) << it.key().toStdString();
        for (const QString& key : c.absent)
            EXPECT_FALSE(handed[0].second.contains(key)) << key.toStdString();
        // Keys the edit does not own stay as stored.
        if (c.stored.contains(QStringLiteral("sourceBrep")))
            EXPECT_EQ(handed[0].second.value(QStringLiteral("sourceBrep")), brep);
    }
}

// With no runner set, an accepted edit goes through the history's rebuild callback (seen in
// m_rebuilds). The new map is then kept as the feature's parameters, and propertyChanged is
// emitted once.
TEST_F(FeatureRows, DefaultRunnerRebuildsThroughTheHistoryAndStoresTheMap)
{
    const int id = Record("Offset", {{"distance", 1.0}});
    OvraPropertyGrid grid;
    grid.setFeatureObject(id, Shape());
    QSignalSpy changed(&grid, &OvraPropertyGrid::propertyChanged);
    EXPECT_TRUE(Edit(grid, QStringLiteral("Offset Distance"), 4.0));
    ASSERT_EQ(m_rebuilds.size(), 1u);
    EXPECT_EQ(m_rebuilds[0].value(QStringLiteral("distance")), 4.0);
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetFeatureParameters(id).value(QStringLiteral("distance")), 4.0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(FeatureRows, RefusedEditReloadsTheStoredValueOnlyWhenFilledForTheFeature)
{
    // The stored radius 2.0 is shown as "2", which is what a reload must restore.
    const int id = Record("Fillet", {{"sourceBrep", QStringLiteral("kept")}, {"radius", 2.0}});
    OvraPropertyGrid grid;
    grid.setFeatureObject(id, Shape());
    // A zero radius is refused before any rebuild, and the row returns to the stored value.
    EXPECT_FALSE(Edit(grid, QStringLiteral("Fillet Radius"), 0.0));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Fillet Radius")), QStringLiteral("2"));

    m_rebuildAnswer = false; // a failed rebuild reloads too
    // Edit returns true because the rebuild ran, but the callback answered false, so the row is
    // reloaded to "2" as well.
    EXPECT_TRUE(Edit(grid, QStringLiteral("Fillet Radius"), 3.0));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Fillet Radius")), QStringLiteral("2"));

    // After a fill for the shape rather than the feature, a refused value stays in the row.
    grid.setObject(Shape()); // filled for the shape: the edited value stays
    EXPECT_FALSE(Edit(grid, QStringLiteral("Fillet Radius"), 0.0));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Fillet Radius")), QStringLiteral("0"));

    // Slice rows never reload.
    const int slice = Record("Slice", {{"sourceBrep", QStringLiteral("kept")}});
    grid.setFeatureObject(slice, Shape());
    // The accepted normal remains shown as edited.
    EXPECT_TRUE(Edit(grid, QStringLiteral("Slice Normal"), V(1, 0, 0)));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Slice Normal")), V(1, 0, 0));
}

// With a shape shown, the extrusion length row displays the stored length of 4, but an edit of it
// does not rebuild the feature.
TEST_F(FeatureRows, ExtrusionRowsGoToThePrimitiveWhileAShapeIsShown)
{
    const int id = Record("Extrude", {{"length", 4.0}});
    OvraPropertyGrid grid;
    grid.setFeatureObject(id, Shape());
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Extrude Length")), QStringLiteral("4"));
    EXPECT_FALSE(Edit(grid, QStringLiteral("Extrude Length"), 6.0));
}

// For each in-place type, a blank stored source makes any edit of its first feature row fail
// without a rebuild and produce exactly one message, with level 2 and the text below.
TEST_F(FeatureRows, InPlaceFeatureWithoutItsSourceIsNotRebuilt)
{
    QSignalSpy messages(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage);
    for (const char* type : {"Slice", "Fillet", "Chamfer", "Shell", "Draft"}) {
        SCOPED_TRACE(type);
        const int id = Record(type, {{"sourceBrep", QString()}});
        OvraPropertyGrid grid;
        grid.setFeatureObject(id, Shape());
        // The first row after the common ones is the type's first feature row, for example Slice
        // Base or Fillet Radius.
        const QString row = RowNames(grid).at(kCommonRows.size());
        // Vector rows get a vector and the other rows get 0.5, so each row receives a value of its
        // own kind.
        const QVariant value = CellOf(grid, row)->propertyType() == OvraPropertyType::Vector3D ? V(1, 1, 1)
                                                                                                : QVariant(0.5);
        messages.clear();
        EXPECT_FALSE(Edit(grid, row, value));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages[0][0].toInt(), 2);
        EXPECT_EQ(messages[0][1].toString(),
                  QStringLiteral("This feature cannot be rebuilt: its source shape was not saved with the project."));
    }
}

TEST_F(FeatureRows, SelectionPaths)
{
    const int chamfer = Record("Chamfer", {{"sourceBrep", QStringLiteral("kept")}, {"edgeIndices", QVariantList{0}}});
    TopTools_IndexedMapOfShape edges, faces;
    // TopExp maps are 1-based, while the grid records 0-based indices: edges(5) is recorded as 4
    // and edges(2) as 1.
    TopExp::MapShapes(Shape(), TopAbs_EDGE, edges);
    TopExp::MapShapes(Shape(), TopAbs_FACE, faces);
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    OvraPropertyGrid grid;
    std::vector<QVariantMap> handed;
    // The runner is set once and survives later setFeatureObject calls, so `handed` accumulates
    // across the three features in this test.
    grid.setFeatureRebuildRunner([&handed](int, const QMap<QString, QVariant>& map) {
        handed.push_back(map);
        return true;
    });
    grid.setFeatureObject(chamfer, Shape());

    // Nothing matching selected: refused.
    selection->AddShapesToSelectionList({faces(1), BRepPrimAPI_MakeBox(1, 1, 1).Shape()});
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Use Selected Chamfer Edges"), QStringLiteral("Use Selection"));
    EXPECT_TRUE(handed.empty());

    // Edge 5, then edge 2 twice (once reversed): two records in selection order.
    selection->ClearSelList();
    // Edge 2 appears twice, once reversed, yet yields a single record, so orientation does not
    // make a second record.
    selection->AddShapesToSelectionList({edges(5), edges(2), edges(2).Reversed()});
    PastRepeatFilter();
    // Typing the selection keyword into the edges row takes the same path as the button.
    grid.updateProperty(QStringLiteral("Chamfer Edges"), QStringLiteral("  SELECTED "));
    ASSERT_EQ(handed.size(), 1u);
    // Selection-based records go to edgeRefs, which carry the edge index and midpoint keys, and
    // the plain index list is emptied.
    EXPECT_EQ(handed[0].value(QStringLiteral("edgeIndices")).toList(), QVariantList{});
    const QVariantList refs = handed[0].value(QStringLiteral("edgeRefs")).toList();
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(refs[0].toMap().value(QStringLiteral("edgeIndex")).toInt(), 4);
    EXPECT_EQ(refs[1].toMap().value(QStringLiteral("edgeIndex")).toInt(), 1);
    EXPECT_TRUE(refs[0].toMap().contains(QStringLiteral("midX")));

    // Faces for a shell, and the fillet's records carry the shown radius.
    const int shell = Record("Shell", {{"sourceBrep", QStringLiteral("kept")}});
    TopTools_IndexedMapOfShape shellFaces, shellEdges;
    TopExp::MapShapes(Shape(), TopAbs_FACE, shellFaces);
    TopExp::MapShapes(Shape(), TopAbs_EDGE, shellEdges);
    selection->ClearSelList();
    // Only the face counts toward the shell's faces. faces(3) is recorded as faceIndex 2 together
    // with an area key.
    selection->AddShapesToSelectionList({shellFaces(3), shellEdges(1)});
    grid.setFeatureObject(shell, Shape());
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Use Selected Shell Faces"), QStringLiteral("Use Selection"));
    ASSERT_EQ(handed.size(), 2u);
    const QVariantList faceRefs = handed[1].value(QStringLiteral("faceRefs")).toList();
    ASSERT_EQ(faceRefs.size(), 1);
    EXPECT_EQ(faceRefs[0].toMap().value(QStringLiteral("faceIndex")).toInt(), 2);
    EXPECT_TRUE(faceRefs[0].toMap().contains(QStringLiteral("area")));

    // The fillet's selected edge is recorded with the radius shown in the grid (1.25), and the map
    // radius is set to 0.0.
    const int fillet = Record("Fillet", {{"sourceBrep", QStringLiteral("kept")}, {"radius", 1.25}});
    TopTools_IndexedMapOfShape filletEdges;
    TopExp::MapShapes(Shape(), TopAbs_EDGE, filletEdges);
    selection->ClearSelList();
    selection->AddShapesToSelectionList({filletEdges(3)});
    grid.setFeatureObject(fillet, Shape());
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Use Selected Fillet Edges"), QStringLiteral("Use Selection"));
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[2].value(QStringLiteral("radius")), 0.0);
    const QVariantList specs = handed[2].value(QStringLiteral("edgeRadiusSpecs")).toList();
    ASSERT_EQ(specs.size(), 1);
    EXPECT_EQ(specs[0].toMap().value(QStringLiteral("edgeIndex")).toInt(), 2);
    EXPECT_EQ(specs[0].toMap().value(QStringLiteral("radius")), 1.25);
}

// When the given label has a feature of its own, that feature is returned even if another id is
// asked for. With a null label the requested id is looked up directly, and -1 finds nothing.
TEST_F(FeatureRows, FeatureOfAnotherLabelIsIgnoredForTheLabelsOwn)
{
    const int first = Record("Offset", {{"distance", 7.0}});
    const TDF_Label firstLabel = m_label;
    const int second = Record("Chamfer", {});
    EXPECT_EQ(findFeatureItem(firstLabel, second)->id, first);
    EXPECT_EQ(findFeatureItem(TDF_Label(), second)->id, second);
    EXPECT_EQ(findFeatureItem(TDF_Label(), -1), nullptr);
    EXPECT_FALSE(isFeatureParameterRow(QStringLiteral("Slice Base")));
    EXPECT_TRUE(isFeatureParameterRow(QStringLiteral("Sweep2 Continuity")));
}

} // namespace test_property_feature_rows_cpp
