// The shape property trace.

#include "CoreGeometryTestSupport.h"
#include "DrawerOutput.h"
#include "GuiCommonTestSupport.h"
#include "BaseShapeParaCreator.h"
#include "OvraDebugger.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_debugger_cpp {

namespace {

using gui_common_test::SetSwitch;

// Fixture that gives each test a document, a spy on the drawer output's message signal and both
// debug switches on, so DumpShapeProperty's output can be captured.
class ShapePropertyDump : public core_geometry_test::DocumentFixture
{
protected:
    void SetUp() override
    {
        gui_common_test::Application();
        DocumentFixture::SetUp();
        // The spy is created after the document setup, so it records only messages emitted from
        // here on.
        m_spy = std::make_unique<QSignalSpy>(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage);
        // DumpShapeProperty emits only when both switches are set, as
        // SilentUnlessBothSwitchesAreSet checks.
        SetSwitch("OVRA_DEBUG_OUTPUT_SHAPE_PROPERTY", true);
        SetSwitch("OVRA_DUMP_MESSAGE", true);
    }

    // A box in the document with the given name, colour, material and visibility.
    TopoDS_Shape AddBox(const std::string& name, double r, double g, double b, const std::string& material,
        bool visible)
    {
        // A 1 by 2 by 3 box; its size plays no part in the dump.
        TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        TDF_Label label = labels->AddNewShapeToDocAndGetLabel(m_doc, box);
        BaseShapeParaCreator().AddCommonAttribute(label); // the children a primitive has
        labels->SetShapeName(&box, name);
        labels->SetShapeColor(box, r, g, b);
        labels->SetShapeMaterial(box, material);
        labels->SetShapeVisibilty(box, visible);
        return box;
    }

    // Each emission as (level, text); property dumps are expected at level 1 and failure traces at
    // level 2.
    std::vector<std::pair<int, QString>> Emitted() const
    {
        std::vector<std::pair<int, QString>> messages;
        for (const QList<QVariant>& args : *m_spy)
            messages.emplace_back(args.at(0).toInt(), args.at(1).toString());
        return messages;
    }

    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(ShapePropertyDump, ListsNameColourMaterialAndVisibility)
{
    struct Case
    {
        const char* name;
        bool visible;
        const char* expected;
    };
    // The second name contains printf-style markers to check they come out unchanged in the trace,
    // and its box is hidden so visibility prints 0.
    const Case cases[] = {
        {"Box_1", true,
            "Shape Name: Box_1\r\n;Shape color: (0.700000, 0.200000, 0.800000)\n\n;Shape material: Steel\r\n;"
            "Shape visibility: 1\r\n"},
        {"Load 100%d %s", false,
            "Shape Name: Load 100%d %s\r\n;Shape color: (0.700000, 0.200000, 0.800000)\n\n;Shape material: Steel\r\n;"
            "Shape visibility: 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape box = AddBox(c.name, 0.7, 0.2, 0.8, "Steel", c.visible);
        // Cleared after AddBox so only the dump's own message is counted.
        m_spy->clear();
        OvraDebugger::DumpShapeProperty(box);
        ASSERT_EQ(Emitted().size(), 1u);
        EXPECT_EQ(Emitted()[0].first, 1);
        // The whole dump is one message, with entries separated by ";" and colour components
        // printed with six decimals.
        EXPECT_EQ(Emitted()[0].second, QString::fromUtf8(c.expected));
    }
}

TEST_F(ShapePropertyDump, NullShapeAndShapeOutsideTheDocumentGiveTheirFailureTrace)
{
    OvraDebugger::DumpShapeProperty(TopoDS_Shape());
    // A box never added to the document fails at the colour lookup rather than at the null check.
    OvraDebugger::DumpShapeProperty(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
    ASSERT_EQ(Emitted().size(), 2u);
    EXPECT_EQ(Emitted()[0], std::make_pair(2, QStringLiteral("OvraDebugger: DumpShapeProperty: Shape is null")));
    EXPECT_EQ(Emitted()[1], std::make_pair(2, QStringLiteral("OvraDebugger: DumpShapeProperty: GetShapeColor failed")));
}

TEST_F(ShapePropertyDump, SilentUnlessBothSwitchesAreSet)
{
    const TopoDS_Shape box = AddBox("Box_1", 0.7, 0.2, 0.8, "Steel", true);
    // Three switch pairs, each with at least one switch off; none of the six dumps, including the
    // null shape's failure trace, may emit anything.
    for (const auto& [property, dump] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        SetSwitch("OVRA_DEBUG_OUTPUT_SHAPE_PROPERTY", property);
        SetSwitch("OVRA_DUMP_MESSAGE", dump);
        OvraDebugger::DumpShapeProperty(box);
        OvraDebugger::DumpShapeProperty(TopoDS_Shape());
    }
    EXPECT_TRUE(Emitted().empty());
}

} // namespace

} // namespace test_debugger_cpp
