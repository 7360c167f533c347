// The property grid: its fills, the common rows of a shape and how edits of them are written.

#include "BoxShapeParaCreator.h"
#include "DrawerOutput.h"
#include "FeatureHistoryManager.h"
#include "OvraObject.h"
#include "ParameterDisplayNames.h"
#include "PropertyGridTestSupport.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <Standard_Failure.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QVector3D>

#include <stdexcept>

namespace test_property_grid_cpp {

using namespace gui_common_test;

namespace {

class PropertyGrid : public GridFixture
{
protected:
    TDF_Label NewBox()
    {
        // The box is made with primitive parameters (start at the origin, normal +Z, sizes 1, 2,
        // 3), which give it the Length, Width, Height, StartPoint and Normal rows.
        return BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    }

    // A plain solid on a label of its own, without primitive parameters.
    TDF_Label NewPlainSolid()
    {
        // Unlike NewBox, this solid carries no primitive parameters, so it only ever shows common
        // and feature rows.
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    }

    static TopoDS_Shape Shape(const TDF_Label& label) { return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label); }
};

} // namespace

// A new grid has an empty model with "Property" and "Value" headers, alternating row colours,
// every edit trigger, 120-pixel sections and a first column the user can resize.
TEST_F(PropertyGrid, ConstructionGivesAnEmptyTwoColumnTree)
{
    OvraPropertyGrid grid;
    QStandardItemModel* model = ModelOf(grid);
    QTreeView* view = ViewOf(grid);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
    EXPECT_EQ(model->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    EXPECT_TRUE(view->alternatingRowColors());
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::AllEditTriggers);
    EXPECT_EQ(view->header()->defaultSectionSize(), 120);
    EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Interactive);
}

// Order of rows: the common rows, then the box's primitive rows, then the rows of the feature
// recorded on the same label. Unset visibility and display mode show as "True" and "surface".
TEST_F(PropertyGrid, ShapeFormShowsCommonPrimitiveAndFeatureRows)
{
    const TDF_Label box = NewBox();
    const TopoDS_Shape boxShape = Shape(box);
    ShapeLabelMgr::GetInstance()->SetShapeName(&boxShape, "Box1");
    FeatureHistoryManager::GetInstance().AddFeature("Offset", "Offset1", box, {},
                                                    QVariantMap{{QStringLiteral("distance"), 2.5}},
                                                    [](const TDF_Label&, const QVariantMap&) { return true; });
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    const QStringList rows = kCommonRows + QStringList{QStringLiteral("Length"),     QStringLiteral("Width"),
                                                       QStringLiteral("Height"),     QStringLiteral("StartPoint"),
                                                       QStringLiteral("Normal"),     QStringLiteral("Offset Distance")};
    EXPECT_EQ(RowNames(grid), rows);
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Name")), QStringLiteral("Box1"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Visible")), QStringLiteral("True"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Display Mode")), QStringLiteral("surface"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Length")), QStringLiteral("1"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Height")), QStringLiteral("3"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Normal")).value<QVector3D>(), QVector3D(0, 0, 1));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Offset Distance")), QStringLiteral("2.5"));
    EXPECT_EQ(CellOf(grid, QStringLiteral("Display Mode"))->options(),
              (QStringList{QStringLiteral("surface"), QStringLiteral("wireframe"), QStringLiteral("points")}));
    EXPECT_EQ(CellOf(grid, QStringLiteral("Transparent"))->propertyType(), OvraPropertyType::Double);
    EXPECT_EQ(CellOf(grid, QStringLiteral("Color"))->propertyType(), OvraPropertyType::Color);
    EXPECT_EQ(CellOf(grid, QStringLiteral("Enabled"))->propertyType(), OvraPropertyType::Bool);
}

TEST_F(PropertyGrid, LabelAndFeatureForms)
{
    const TDF_Label solid = NewPlainSolid();
    const int id = FeatureHistoryManager::GetInstance().AddFeature(
        "Offset", "Offset1", solid, {}, QVariantMap{}, [](const TDF_Label&, const QVariantMap&) { return true; });
    OvraPropertyGrid grid;

    // A null label gives no rows even though a shape is passed.
    grid.setObjectFromLabel(TDF_Label(), Shape(solid));
    EXPECT_TRUE(RowNames(grid).isEmpty());
    // A label with a null shape shows only Name and the feature rows. The empty parameter map
    // shows the default distance "1".
    grid.setObjectFromLabel(solid, TopoDS_Shape());
    EXPECT_EQ(RowNames(grid), (QStringList{QStringLiteral("Name"), QStringLiteral("Offset Distance")}));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Offset Distance")), QStringLiteral("1"));

    // A shape on no label gives no rows, even for a known feature.
    grid.setFeatureObject(id, BRepPrimAPI_MakeBox(1, 1, 1).Shape()); // no label
    EXPECT_TRUE(RowNames(grid).isEmpty());
    grid.setFeatureObject(id, Shape(solid));
    EXPECT_EQ(RowNames(grid), (kCommonRows + QStringList{QStringLiteral("Offset Distance")}));

    // A box recorded as a feature shows its primitive rows only for the feature the history
    // associates with its label.
    const TDF_Label box = NewBox();
    // This box feature is recorded without a parameter map or rebuild function.
    const int boxFeature = FeatureHistoryManager::GetInstance().AddFeature("Box", "Box1", box, {});
    grid.setFeatureObject(boxFeature, Shape(box));
    EXPECT_EQ(RowNames(grid).size(), 12);
    // id belongs to the plain solid's label, so the box shows only the common rows, without its
    // primitive rows.
    grid.setFeatureObject(id, Shape(box)); // another label's feature
    EXPECT_EQ(RowNames(grid), kCommonRows);
}

// A plain object shows Name and then its properties in key order (a, b, c, though inserted b, a,
// c). Colours become Color cells and booleans Bool cells, but a double becomes a String cell.
TEST_F(PropertyGrid, ObjectFormShowsTypedRowsWithNoShapeBehindThem)
{
    const TDF_Label box = NewBox();
    const std::string before = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box);
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    OvraObject object;
    object.name = QStringLiteral("Record");
    object.properties.insert(QStringLiteral("b"), true);
    object.properties.insert(QStringLiteral("a"), QColor(1, 2, 3));
    object.properties.insert(QStringLiteral("c"), 4.5);
    grid.setObject(&object);
    EXPECT_EQ(RowNames(grid), (QStringList{QStringLiteral("Name"), QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("c")}));
    EXPECT_EQ(CellOf(grid, QStringLiteral("a"))->propertyType(), OvraPropertyType::Color);
    EXPECT_EQ(CellOf(grid, QStringLiteral("b"))->propertyType(), OvraPropertyType::Bool);
    EXPECT_EQ(CellOf(grid, QStringLiteral("c"))->propertyType(), OvraPropertyType::String);

    // An edit of the record's "Name" does not rename the box shown before.
    QSignalSpy changed(&grid, &OvraPropertyGrid::propertyChanged);
    // Neither the object's Name edit nor propertyChanged reaches the box that the grid showed
    // before.
    grid.updateProperty(QStringLiteral("Name"), QStringLiteral("Renamed"));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box), before);
    EXPECT_EQ(changed.count(), 0);

    // A null object empties the grid.
    grid.setObject(static_cast<OvraObject*>(nullptr));
    EXPECT_TRUE(RowNames(grid).isEmpty());
}

TEST_F(PropertyGrid, ClearForgetsTheShownShape)
{
    const TDF_Label box = NewBox();
    const std::string before = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box);
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    // clear removes the rows but keeps the headers, and it also drops the link to the box: a Name
    // row added by hand afterwards renames nothing.
    grid.clear();
    EXPECT_TRUE(RowNames(grid).isEmpty());
    EXPECT_EQ(ModelOf(grid)->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    grid.addProperty(QStringLiteral("Name"), QStringLiteral("old"), OvraPropertyType::String);
    grid.updateProperty(QStringLiteral("Name"), QStringLiteral("Renamed"));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box), before);
}

TEST_F(PropertyGrid, AddPropertyTwiceIndexesTheNewerRow)
{
    OvraPropertyGrid grid;
    // A second row of the same name is added rather than replacing the first, lookups find the
    // newer one, and options given for a String row are dropped.
    grid.addProperty(QStringLiteral("X"), QStringLiteral("first"), OvraPropertyType::String);
    grid.addProperty(QStringLiteral("X"), QStringLiteral("second"), OvraPropertyType::String,
                     {QStringLiteral("ignored")});
    EXPECT_EQ(RowNames(grid), (QStringList{QStringLiteral("X"), QStringLiteral("X")}));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("X")), QStringLiteral("second"));
    EXPECT_TRUE(CellOf(grid, QStringLiteral("X"))->options().isEmpty());
    EXPECT_FALSE(grid.getPropertyValue(QStringLiteral("missing")).isValid());
    // Updating an unknown row adds nothing.
    grid.updateProperty(QStringLiteral("missing"), 1); // nothing happens
    EXPECT_EQ(RowNames(grid).size(), 2);
}

TEST_F(PropertyGrid, CommonRowWrites)
{
    const TDF_Label box = NewBox();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    QSignalSpy changed(&grid, &OvraPropertyGrid::propertyChanged);

    struct Transparency
    {
        QVariant typed;
        double stored;
        bool signalled;
    };
    // Values above 1 are read as percentages and capped (50 → 0.5, 150 → 1.0). Values up to 1 are
    // fractions (1 → 1.0, 0.25 → 0.25), negatives become 0. Text writes nothing and emits no
    // signal, so the earlier 0.0 stays.
    const std::vector<Transparency> transparencies = {{50, 0.5, true},
                                                      {150, 1.0, true},
                                                      {1, 1.0, true},
                                                      {0.25, 0.25, true},
                                                      {-3, 0.0, true},
                                                      {QStringLiteral("abc"), 0.0, false}};
    for (const Transparency& t : transparencies) {
        SCOPED_TRACE(t.typed.toString().toStdString());
        changed.clear();
        PastRepeatFilter();
        grid.updateProperty(QStringLiteral("Transparent"), t.typed);
        EXPECT_DOUBLE_EQ(labels->GetShapeTransparent(Shape(box)), t.stored);
        EXPECT_EQ(changed.count(), t.signalled ? 1 : 0);
    }

    // Mode names are matched case-blind, and an unknown mode ("cube") is stored as "surface".
    const std::vector<std::pair<QString, std::string>> modes = {{QStringLiteral("WireFrame"), "wireframe"},
                                                                {QStringLiteral("points"), "points"},
                                                                {QStringLiteral("cube"), "surface"}};
    for (const auto& mode : modes) {
        PastRepeatFilter();
        grid.updateProperty(QStringLiteral("Display Mode"), mode.first);
        EXPECT_EQ(labels->GetShapeDisplayMode(Shape(box)), mode.second);
    }

    // Each row below is a different cell, so no wait is needed. A channel of 51 is stored as
    // 51/255 = 0.2.
    grid.updateProperty(QStringLiteral("Color"), QColor(255, 0, 51));
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(labels->GetShapeColor(Shape(box), r, g, b));
    EXPECT_NEAR(r, 1.0, 1e-9);
    EXPECT_NEAR(g, 0.0, 1e-9);
    EXPECT_NEAR(b, 0.2, 1e-9);

    grid.updateProperty(QStringLiteral("Name"), QStringLiteral("Renamed"));
    EXPECT_EQ(labels->GetShapeNameByLabel(box), std::string("Renamed"));
    grid.updateProperty(QStringLiteral("Visible"), false);
    EXPECT_FALSE(labels->GetShapeVisibilty(Shape(box)));
    grid.updateProperty(QStringLiteral("Enabled"), false);
    EXPECT_FALSE(labels->GetIsShapeEnabled(Shape(box)));
    grid.updateProperty(QStringLiteral("Material"), QStringLiteral("Steel"));
    EXPECT_EQ(labels->GetShapeMaterial(Shape(box)), std::string("Steel"));
}

TEST_F(PropertyGrid, RepeatFilterDropsASecondReportOfOneCellWithin50Ms)
{
    const TDF_Label box = NewBox();
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    QSignalSpy changed(&grid, &OvraPropertyGrid::propertyChanged);
    // The second Name report comes within the repeat window and is dropped. A report for Material
    // is a different cell and goes through, so two signals are emitted.
    grid.updateProperty(QStringLiteral("Name"), QStringLiteral("First"));
    grid.updateProperty(QStringLiteral("Name"), QStringLiteral("Second"));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box), std::string("First"));
    grid.updateProperty(QStringLiteral("Material"), QStringLiteral("Steel")); // another cell
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeMaterial(Shape(box)), std::string("Steel"));
    EXPECT_EQ(changed.count(), 2);
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Name"), QStringLiteral("Third"));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box), std::string("Third"));
}

TEST_F(PropertyGrid, AChangeInTheNameColumnWritesNothing)
{
    const TDF_Label box = NewBox();
    const std::string before = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box);
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    QSignalSpy changed(&grid, &OvraPropertyGrid::propertyChanged);
    // Editing the text of the first column is not taken as a value edit.
    ModelOf(grid)->item(0, 0)->setText(QStringLiteral("Name2"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box), before);
}

TEST_F(PropertyGrid, ColourOfAShapeWithoutLabelIsTheDocumentDefault)
{
    OvraPropertyGrid grid;
    grid.setObject(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_EQ(RowNames(grid), kCommonRows);
    // A shape with no label still shows the common rows, and its colour is the document's default.
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Color")), QColor(178, 51, 204).name());
}

TEST_F(PropertyGrid, ExceptionsOfAnEditStayInTheGrid)
{
    // The switch is turned on before the spy is attached, and warning messages are then read from
    // the spy.
    gui_common_test::SetSwitch("OVRA_DUMP_MESSAGE", true);
    QSignalSpy dumped(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage);
    const TDF_Label solid = NewPlainSolid();
    FeatureHistoryManager::GetInstance().AddFeature("Offset", "Offset1", solid, {}, QVariantMap{},
                                                    [](const TDF_Label&, const QVariantMap&) { return true; });
    OvraPropertyGrid grid;
    grid.setObject(Shape(solid));
    QSignalSpy changed(&grid, &OvraPropertyGrid::propertyChanged);
    // Each kind of throw must be caught inside updateProperty. The warning text is the exception's
    // message, the thrown string, or "unknown exception" for anything else. No propertyChanged is
    // emitted.
    const std::vector<std::function<void()>> throwers = {
        [] { throw std::runtime_error("runner failed"); },
        [] { throw Standard_Failure("kernel failed"); },
        [] { throw std::string("text failure"); },
        [] { throw 7; },
    };
    for (const auto& thrower : throwers) {
        // The runner captures the vector element by reference, which stays valid for the whole
        // loop.
        grid.setFeatureRebuildRunner([&thrower](int, const QMap<QString, QVariant>&) -> bool {
            thrower();
            return true;
        });
        PastRepeatFilter();
        grid.updateProperty(QStringLiteral("Offset Distance"), 3.0);
    }
    EXPECT_EQ(changed.count(), 0);
    QStringList warnings;
    for (const QList<QVariant>& message : dumped) {
        if (message[0].toInt() == 2)
            warnings << message[1].toString();
    }
    EXPECT_TRUE(warnings.contains(QStringLiteral("runner failed"))) << warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("text failure")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("unknown exception")));
    // The kernel failure's text must appear in exactly one warning.
    EXPECT_EQ(warnings.filter(QStringLiteral("kernel failed")).size(), 1);
}

TEST_F(PropertyGrid, GrabShowsTheColourAndTheCheckBoxState)
{
    const TDF_Label box = NewBox();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Green 0.5 is expected to be drawn as 127, not 128.
    double r = 0.0, g = 0.5, b = 1.0;
    labels->SetShapeColor(Shape(box), r, g, b);
    OvraPropertyGrid grid;
    grid.resize(400, 400);
    grid.setObject(Shape(box));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTreeView* view = ViewOf(grid);
    const auto cellImage = [&](const QString& name) {
        const QRect rect = view->visualRect(ModelOf(grid)->indexFromItem(CellOf(grid, name)));
        return view->viewport()->grab(rect).toImage();
    };
    const QImage colour = cellImage(QStringLiteral("Color"));
    EXPECT_EQ(colour.pixelColor(colour.width() / 2, colour.height() / 2), QColor(0, 127, 255));

    const QImage ticked = cellImage(QStringLiteral("Visible"));
    // The first Visible edit needs no wait. The second one does, and the ticked image must then
    // come back pixel for pixel.
    grid.updateProperty(QStringLiteral("Visible"), false);
    const QImage unticked = cellImage(QStringLiteral("Visible"));
    EXPECT_NE(ticked, unticked);
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Visible"), true);
    EXPECT_EQ(cellImage(QStringLiteral("Visible")), ticked);
}

// Display names are whole, case-sensitive texts: "Start Point" and "name" do not match the
// constants, and the cone and cylinder bottom-centre names are the same text.
TEST(ParameterDisplayNamesTable, TextsAreComparedWhole)
{
    EXPECT_EQ(ParameterDisplayNames::ConeBottomCenter, QStringLiteral("Bottom Center"));
    EXPECT_EQ(ParameterDisplayNames::ConeBottomCenter, ParameterDisplayNames::CylinderBottomCenter);
    EXPECT_NE(QStringLiteral("Start Point"), ParameterDisplayNames::BoxStartPoint);
    EXPECT_NE(QStringLiteral("name"), ParameterDisplayNames::Name);
    EXPECT_EQ(ParameterDisplayNames::Sweep2Continuity, QStringLiteral("Sweep2 Continuity"));
}

} // namespace test_property_grid_cpp
