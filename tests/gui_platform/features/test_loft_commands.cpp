// Loft and advanced loft through the command manager: the loft's candidate order and its
// fallback to a surface, the refusals in order, names, display mode, selection, the recorded
// features and their rebuilds (changed inputs, lost inputs, point sections, recorded counts),
// undo and redo on the same label, and failures that leave no open transaction.

#include "features/FeatureTestSupport.h"

#include "FeatureHistoryManager.h"
#include "LoftCommands.h"
#include "OvraSelectionMgr.h"
#include "SarnNameIndexMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_loft_commands_cpp {

using namespace feature_test;

namespace {

// Adds the shape to the document in a committed step, finds its label by the same shape, shows it
// and returns the label.
TDF_Label Add(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape)
{
    const TDF_Label label = edit_test::Committed(doc, [&] {
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
        return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    });
    edit_test::Show(label);
    return label;
}

TopoDS_Wire Circle(double z, double radius)
{
    // A circle centred on the z axis in the plane at height z, axis +z, made into a closed
    // one-edge wire.
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), radius);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
}

// An open polyline across the x axis at height z.
TopoDS_Wire OpenLine(double z, double halfWidth = 1.0)
{
    // Two segments through (-h, 0), (0, 0.5) and (h, 0). The wire is not closed, so lofts through
    // such sections yield surfaces only.
    return BRepBuilderAPI_MakePolygon(gp_Pnt(-halfWidth, 0, z), gp_Pnt(0, 0.5, z), gp_Pnt(halfWidth, 0, z)).Wire();
}

// The square [0, size]^2 at height z with a square hole in its middle.
TopoDS_Face SquareWithHole(double size, double z)
{
    BRepBuilderAPI_MakeFace face(
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, z), gp_Pnt(size, 0, z), gp_Pnt(size, size, z), gp_Pnt(0, size, z), true)
            .Wire());
    // For size 10 the hole spans 2.5 to 7.5. Seen from +z its wire runs clockwise, while the outer
    // wire runs counterclockwise.
    const double a = size / 4, b = 3 * size / 4;
    TopoDS_Wire hole =
        BRepBuilderAPI_MakePolygon(gp_Pnt(a, a, z), gp_Pnt(a, b, z), gp_Pnt(b, b, z), gp_Pnt(b, a, z), true).Wire();
    face.Add(hole);
    return face.Face();
}

TopoDS_Shape SquareFace(double size, double z)
{
    // A square face of the given side in the plane at height z, one corner at the origin, with no
    // hole.
    return BRepBuilderAPI_MakeFace(
               BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, z), gp_Pnt(size, 0, z), gp_Pnt(size, size, z),
                                          gp_Pnt(0, size, z), true)
                   .Wire())
        .Face();
}

double Area(const TopoDS_Shape& shape)
{
    // The summed area of all faces, used where a loft is a surface and has no volume.
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    // Counts every occurrence the explorer visits; the tests use it for faces and solids.
    int n = 0;
    for (TopExp_Explorer it(shape, kind); it.More(); it.Next())
        ++n;
    return n;
}

LoftCommand* Loft(const std::vector<TopoDS_Shape>& sections, bool solid = true, bool ruled = false,
                  bool compatible = true)
{
    // The defaults match what a plain loft records: a solid, not ruled, with compatibility
    // checked.
    auto* command = new LoftCommand();
    command->SetSections(sections);
    command->SetOptions(solid, ruled, compatible);
    return command;
}

AdvancedLoftCommand* AdvancedLoft(const std::vector<TopoDS_Shape>& profiles,
                                  const std::vector<TopoDS_Shape>& guides = {},
                                  const AdvancedLoftOptions& options = AdvancedLoftOptions())
{
    // Options left out take the AdvancedLoftOptions defaults.
    auto* command = new AdvancedLoftCommand();
    command->SetProfiles(profiles);
    command->SetGuideCurves(guides);
    command->SetOptions(options);
    return command;
}

// The label's shape replaced by another one in a transaction of its own.
void Replace(const Handle(TDocStd_Document)& doc, const TDF_Label& label, const TopoDS_Shape& shape)
{
    doc->NewCommand();
    // The label itself stays, so features that take it as input see the new shape when they
    // rebuild.
    SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(ShapeAt(label), shape);
    doc->CommitCommand();
}

void RemoveLabel(const Handle(TDocStd_Document)& doc, const TDF_Label& label)
{
    doc->NewCommand();
    // Removes the shape at the label in one committed step; features that took it as input lose
    // that input.
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(label, true);
    doc->CommitCommand();
}

// The number with which the default name ends, or -1.
int NameIndex(const std::string& name, const std::string& prefix)
{
    // rfind(prefix, 0) == 0 tests whether name starts with prefix. "Loft12" with prefix "Loft"
    // gives 12; "Loft" alone or "Box3" gives -1.
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size())
        return -1;
    return std::stoi(name.substr(prefix.size()));
}

std::string NameOf(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);
}

std::string DisplayModeOf(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(ShapeAt(label));
}

int FeaturesOn(const TDF_Label& label)
{
    // Counts the history records on this exact label. The tests use it to show that undo and redo
    // leave exactly one.
    int n = 0;
    for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures())
        n += item.label.IsEqual(label) ? 1 : 0;
    return n;
}

std::string Texts(const MessageCapture& messages)
{
    // Writes one "level:text" line per message, for use in failure output.
    std::string all;
    for (const auto& m : messages.Messages())
        all += std::to_string(m.first) + ":" + m.second.toStdString() + "\n";
    return all;
}

// Either loft over the sections, with its options at their defaults.
IUICommand* MakeLoft(bool advanced, const std::vector<TopoDS_Shape>& sections)
{
    if (advanced)
        return AdvancedLoft(sections);
    return Loft(sections);
}

TDF_Label ResultOf(IUICommand* command)
{
    // Anything that is not a LoftCommand is taken to be an AdvancedLoftCommand.
    if (auto* loft = dynamic_cast<LoftCommand*>(command))
        return loft->GetResultLabel();
    return static_cast<AdvancedLoftCommand*>(command)->GetResultLabel();
}

} // namespace

// ---- candidates -----------------------------------------------------------------------------------

TEST(LoftCandidates, OrderAndDroppedRepeats)
{
    using C = LoftCandidate;
    // A candidate is {makeSolid, ruled, compatible}; fallback says whether surface candidates may
    // follow the solid ones. The requested candidate comes first, then the same with compatibility
    // off, then a ruled one without compatibility, and repeats are dropped. A solid request with
    // fallback then adds surfaces. A ruled request never tries a smooth loft.
    const struct
    {
        bool solid, ruled, compatible;
        std::size_t sections;
        bool fallback;
        std::vector<C> expected;
    } cases[] = {
        {true, false, true, 4, true, {{true, false, true}, {true, false, false}, {true, true, false}, {false, false, false}, {false, true, false}}},
        // Two or three sections: compatibility off from the start, so the first two are one.
        {true, false, true, 3, true, {{true, false, false}, {true, true, false}, {false, false, false}, {false, true, false}}},
        {true, false, true, 2, true, {{true, false, false}, {true, true, false}, {false, false, false}, {false, true, false}}},
        {true, false, false, 6, true, {{true, false, false}, {true, true, false}, {false, false, false}, {false, true, false}}},
        {true, true, true, 4, true, {{true, true, true}, {true, true, false}, {false, true, false}}},
        {true, true, true, 2, true, {{true, true, false}, {false, true, false}}},
        // A surface request has no fallback: at most three candidates, all surfaces.
        {false, false, true, 5, true, {{false, false, true}, {false, false, false}, {false, true, false}}},
        {false, true, false, 2, true, {{false, true, false}}},
        // The rebuild keeps a solid a solid.
        {true, false, true, 4, false, {{true, false, true}, {true, false, false}, {true, true, false}}},
    };
    for (const auto& c : cases) {
        const std::vector<C> got = LoftCandidates(c.solid, c.ruled, c.compatible, c.sections, c.fallback);
        // The size is checked first and stops the test, so the index loop never reads past either
        // list.
        ASSERT_EQ(got.size(), c.expected.size()) << c.solid << c.ruled << c.compatible << " n=" << c.sections;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i] == c.expected[i]) << "candidate " << i << " of " << c.solid << c.ruled << c.compatible
                                                 << " n=" << c.sections;
        }
    }

    std::vector<C> list;
    // A candidate equal to one already in the list is dropped and first appearances keep their
    // order, so the surface stays second.
    AddLoftCandidate(list, true, false, true);
    AddLoftCandidate(list, false, false, true);
    AddLoftCandidate(list, true, false, true);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[1].makeSolid);

    // The three flags come from the candidate; every other option takes a fixed value.
    const AdvancedLoftOptions options = LoftCandidateOptions({false, true, true});
    EXPECT_FALSE(options.makeSolid);
    EXPECT_TRUE(options.ruled);
    EXPECT_TRUE(options.checkCompatibility);
    EXPECT_EQ(options.tolerance, 1e-6);
    EXPECT_FALSE(options.smoothing);
    EXPECT_EQ(options.continuity, 0);
    EXPECT_EQ(options.maxDegree, 6);
    EXPECT_EQ(options.parametrization, 1);
    EXPECT_EQ(options.guideMode, 0);
}

// ---- loft -------------------------------------------------------------------------------------------

TEST(Loft, RefusalsInTheirOrder)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = Add(doc, Circle(0, 1));
    const TDF_Label high = Add(doc, Circle(10, 1));
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0)).Edge();
    const TDF_Label box = ShownBox(doc, 20, 0, 0);
    // Two edges on z = 5 with a gap from x = 1 to x = 3, collected in one compound.
    TopoDS_Compound apart;
    BRep_Builder builder;
    builder.MakeCompound(apart);
    builder.Add(apart, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 5), gp_Pnt(1, 0, 5)).Edge());
    builder.Add(apart, BRepBuilderAPI_MakeEdge(gp_Pnt(3, 0, 5), gp_Pnt(4, 0, 5)).Edge());
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 5)).Vertex();
    // An edge and its reversed copy share one underlying shape, so they count as repeated
    // sections. Each case must give status 3, exactly one level-2 message with the listed text,
    // and no transaction.
    const struct
    {
        std::vector<TopoDS_Shape> sections;
        const char* text;
    } cases[] = {
        {{}, "Loft needs at least two section profiles."},
        {{ShapeAt(low)}, "Loft needs at least two section profiles."},
        {{edge, edge.Reversed()}, "Loft sections must be distinct shapes."},
        // Every section is looked at in order, each through all three checks.
        {{ShapeAt(low), ShapeAt(box), vertex}, "Loft sections cannot be solid/shell."},
        {{ShapeAt(low), vertex, ShapeAt(box)}, "Loft sections must contain wire/edge geometry."},
        {{ShapeAt(low), apart, ShapeAt(high)}, "Loft sections must be wires, faces, or shapes containing edges."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        const int undos = doc->GetAvailableUndos();
        EXPECT_EQ(RunUICommand(Loft(c.sections)), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << Texts(messages);
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
    }
}

TEST(Loft, SolidThroughTwoCirclesNamedRecordedAndSelected)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = Add(doc, Circle(0, 1));
    const TDF_Label high = Add(doc, Circle(10, 1));
    const int undos = doc->GetAvailableUndos();
    // next is the global index after this run's increment; the default name is "Loft" followed by
    // it.
    const int next = SarnNameIndexMgr::GetGlobeIndex() + 1;
    MessageCapture messages;
    auto* command = Loft({ShapeAt(low), ShapeAt(high)});
    ASSERT_EQ(RunUICommand(command), 0) << Texts(messages);
    EXPECT_TRUE(messages.Messages().empty()) << Texts(messages);
    // The whole loft adds a single undo step.
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_FALSE(doc->HasOpenCommand());

    const TDF_Label result = command->GetResultLabel();
    ASSERT_FALSE(result.IsNull());
    // Two radius-1 circles 10 apart make a cylinder of volume π·1²·10 = 10π.
    EXPECT_NEAR(Facts(ShapeAt(result)).volume, 10 * M_PI, 1e-3);
    EXPECT_EQ(Count(ShapeAt(result), TopAbs_SOLID), 1);
    EXPECT_EQ(NameIndex(NameOf(result), "Loft"), next) << NameOf(result);
    // The display mode is "surface" even though the result is a solid.
    EXPECT_EQ(DisplayModeOf(result), "surface");
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].IsSame(ShapeAt(result)));
    // The sections stay as they were.
    EXPECT_FALSE(ShapeAt(low).IsNull());
    EXPECT_FALSE(ShapeAt(high).IsNull());

    const FeatureHistoryItem* feature = FeatureAt(result);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Loft");
    EXPECT_EQ(feature->name, "Loft");
    ASSERT_EQ(feature->inputs.size(), 2u);
    EXPECT_TRUE(feature->inputs[0].IsEqual(low));
    EXPECT_TRUE(feature->inputs[1].IsEqual(high));
    // The record holds exactly these three flags; the sections appear as inputs in the order
    // given.
    FeatureParams expected;
    expected.insert("makeSolid", true);
    expected.insert("ruled", false);
    expected.insert("checkCompatibility", true);
    EXPECT_EQ(feature->parameters, expected);
    EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));
}

TEST(Loft, SelectionReplacesFewerThanTwoSections)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Add(doc, Circle(0, 1));
    const TDF_Label b = Add(doc, Circle(5, 1));
    const TDF_Label c = Add(doc, Circle(10, 2));
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({ShapeAt(a), ShapeAt(b)});
    // One section given, two selected: the selection is lofted.
    auto* command = Loft({ShapeAt(c)});
    ASSERT_EQ(RunUICommand(command), 0);
    // Afterwards GetSections reports the two selected circles. The volume 5π is the radius-1
    // cylinder of height 5 between them, so c took no part.
    ASSERT_EQ(command->GetSections().size(), 2u);
    EXPECT_NEAR(Facts(ShapeAt(command->GetResultLabel())).volume, 5 * M_PI, 1e-3);

    // One selected shape is not enough to stand in for the sections.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({ShapeAt(a)});
    MessageCapture messages;
    // A single selected shape plus one given section is refused with status 3.
    EXPECT_EQ(RunUICommand(Loft({ShapeAt(c)})), 3);
    EXPECT_TRUE(messages.Contains("Loft needs at least two section profiles."));
}

TEST(Loft, FacesLoftThroughTheirOuterWires)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = Add(doc, SquareWithHole(10, 0));
    const TDF_Label high = Add(doc, SquareFace(10, 10));
    auto* command = Loft({ShapeAt(low), ShapeAt(high)});
    // A hole of side 5 carried over height 10 would remove 250 and leave 750.
    ASSERT_EQ(RunUICommand(command), 0);
    // The hole is not carried: the box is full.
    EXPECT_NEAR(Facts(ShapeAt(command->GetResultLabel())).volume, 1000.0, 1e-6);
}

TEST(Loft, SolidRequestFallsBackToASurface)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = Add(doc, OpenLine(0));
    const TDF_Label high = Add(doc, OpenLine(10));
    MessageCapture messages;
    // A solid is asked for over two open sections.
    auto* command = Loft({ShapeAt(low), ShapeAt(high)}, true);
    ASSERT_EQ(RunUICommand(command), 0) << Texts(messages);
    ASSERT_EQ(messages.Messages().size(), 1u) << Texts(messages);
    // The fallback note is at level 1, not the level 2 used for refusals and failures.
    EXPECT_EQ(messages.Messages()[0].first, 1);
    EXPECT_EQ(messages.Messages()[0].second.toStdString(), "Loft solid build failed; fallback to surface loft.");
    const TDF_Label result = command->GetResultLabel();
    EXPECT_EQ(Count(ShapeAt(result), TopAbs_SOLID), 0);
    EXPECT_GE(Count(ShapeAt(result), TopAbs_FACE), 1);
    const FeatureHistoryItem* feature = FeatureAt(result);
    ASSERT_NE(feature, nullptr);
    // The record keeps what was built: makeSolid is false, and ruled false shows the smooth
    // surface candidate succeeded.
    EXPECT_EQ(feature->parameters.value("makeSolid"), QVariant(false));
    EXPECT_EQ(feature->parameters.value("ruled"), QVariant(false));

    // Asked as a surface, the same sections say nothing.
    MessageCapture quiet;
    ASSERT_EQ(RunUICommand(Loft({ShapeAt(low), ShapeAt(high)}, false)), 0);
    EXPECT_TRUE(quiet.Messages().empty()) << Texts(quiet);
}

TEST(Loft, RebuildFollowsItsSections)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = Add(doc, Circle(0, 1));
    const TDF_Label high = Add(doc, Circle(10, 1));
    auto* command = Loft({ShapeAt(low), ShapeAt(high)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    const FeatureParams params = FeatureAt(result)->parameters;
    const std::string name = NameOf(result);

    // A wider top section: a frustum, on the same label under the same name.
    Replace(doc, high, Circle(10, 2));
    const int undos = doc->GetAvailableUndos();
    // The rebuild adds exactly one undo step and keeps the label's name.
    ASSERT_TRUE(LoftCommand::RebuildFromParams(result, params));
    // A frustum of radii 1 and 2 and height 10 has volume π·10/3·(1 + 2 + 4) = 70π/3.
    EXPECT_NEAR(Facts(ShapeAt(result)).volume, 70 * M_PI / 3, 1e-3);
    EXPECT_EQ(NameOf(result), name);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);

    // A section that became a point closes the loft there: a cone.
    Replace(doc, high, BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 10)).Vertex());
    ASSERT_TRUE(LoftCommand::RebuildFromParams(result, params));
    // A cone of radius 1 and height 10 has volume 10π/3.
    EXPECT_NEAR(Facts(ShapeAt(result)).volume, 10 * M_PI / 3, 1e-3);
    EXPECT_EQ(Count(ShapeAt(result), TopAbs_SOLID), 1);

    // Open sections give no solid, and a solid feature never turns into a surface.
    const ShapeFacts cone = Facts(ShapeAt(result));
    Replace(doc, low, OpenLine(0));
    Replace(doc, high, OpenLine(10));
    // The rebuild returns false and keeps the cone, checked through Facts before and after.
    EXPECT_FALSE(LoftCommand::RebuildFromParams(result, params));
    EXPECT_TRUE(SameFacts(cone, Facts(ShapeAt(result))));
    // Recorded as a surface, the same sections rebuild.
    FeatureParams surface = params;
    surface.insert("makeSolid", false);
    ASSERT_TRUE(LoftCommand::RebuildFromParams(result, surface));
    EXPECT_EQ(Count(ShapeAt(result), TopAbs_SOLID), 0);

    // A lost section: false, nothing changed.
    const ShapeFacts kept = Facts(ShapeAt(result));
    // RemoveLabel commits its own transaction before the rebuild is attempted.
    RemoveLabel(doc, high);
    EXPECT_FALSE(LoftCommand::RebuildFromParams(result, surface));
    EXPECT_TRUE(SameFacts(kept, Facts(ShapeAt(result))));
    EXPECT_FALSE(doc->HasOpenCommand());
    // No feature at the label at all.
    EXPECT_FALSE(LoftCommand::RebuildFromParams(high, surface));
}

// ---- advanced loft ----------------------------------------------------------------------------------

TEST(AdvancedLoft, RefusalsInTheirOrder)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Add(doc, Circle(0, 1));
    const TDF_Label b = Add(doc, Circle(10, 1));
    const TopoDS_Shape p = ShapeAt(a), q = ShapeAt(b);
    const TopoDS_Shape guide = BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(1, 0, 10)).Edge();
    const TopoDS_Shape box = ShapeAt(ShownBox(doc, 20, 0, 0));
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 5)).Vertex();
    // The checks run in this order: profile count, profile repeats, guide repeats, then each
    // profile through the solid and wire checks, then each guide. So {p, box} with a vertex guide
    // reports the box, and repeated profiles are named before repeated guides.
    const struct
    {
        std::vector<TopoDS_Shape> profiles, guides;
        const char* text;
    } cases[] = {
        {{p}, {}, "Advanced loft needs at least two profiles."},
        {{p, q, p.Reversed()}, {guide, guide}, "Advanced loft profiles must be distinct shapes."},
        {{p, q}, {guide, guide.Reversed()}, "Advanced loft guides must be distinct shapes."},
        {{p, box}, {vertex}, "Advanced loft profiles cannot be solid/shell."},
        {{p, vertex, box}, {}, "Advanced loft profiles must contain wire/edge geometry."},
        {{p, q}, {guide, box}, "Advanced loft guides cannot be solid/shell."},
        {{p, q}, {vertex}, "Advanced loft guides must contain wire/edge geometry."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // Each case ends with status 3 and exactly one level-2 message with the listed text.
        EXPECT_EQ(RunUICommand(AdvancedLoft(c.profiles, c.guides)), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << Texts(messages);
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
    }
}

TEST(AdvancedLoft, DefaultNameSanitizedRecordAndKeptOptions)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Add(doc, Circle(0, 1));
    const TDF_Label b = Add(doc, Circle(10, 1));
    const int undos = doc->GetAvailableUndos();
    const int next = SarnNameIndexMgr::GetGlobeIndex() + 1;
    MessageCapture messages;
    auto* command = AdvancedLoft({ShapeAt(a), ShapeAt(b)});
    ASSERT_EQ(RunUICommand(command), 0) << Texts(messages);
    // No guides: the guide mode is switched off, and the command says so.
    ASSERT_EQ(messages.Messages().size(), 1u) << Texts(messages);
    EXPECT_EQ(messages.Messages()[0].first, 1);
    EXPECT_EQ(messages.Messages()[0].second.toStdString(),
              "Advanced loft parameters normalized to stability-safe values.");
    // The options kept by the command now carry guideMode 0.
    EXPECT_EQ(command->GetOptions().guideMode, 0);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_FALSE(doc->HasOpenCommand());

    const TDF_Label result = command->GetResultLabel();
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(NameIndex(NameOf(result), "AdvancedLoft"), next) << NameOf(result);
    EXPECT_EQ(DisplayModeOf(result), "surface");
    // A surface by default: the side of a cylinder.
    EXPECT_EQ(Count(ShapeAt(result), TopAbs_SOLID), 0);
    // A cylinder's side of radius 1 and height 10 has area 2π·1·10 = 20π; the default builds a
    // surface, so there is no solid.
    EXPECT_NEAR(Area(ShapeAt(result)), 20 * M_PI, 1e-2);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].IsSame(ShapeAt(result)));

    // One record on the label: the plain one became the loft.
    EXPECT_EQ(FeaturesOn(result), 1);
    const FeatureHistoryItem* feature = FeatureAt(result);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "AdvancedLoft");
    EXPECT_EQ(feature->name, "AdvancedLoft");
    ASSERT_EQ(feature->inputs.size(), 2u);
    EXPECT_TRUE(feature->inputs[0].IsEqual(a));
    EXPECT_TRUE(feature->inputs[1].IsEqual(b));
    EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));
    AdvancedLoftOptions recorded;
    recorded.guideMode = 0;
    // The recorded parameters equal MakeAdvancedLoftParams for default options with guideMode 0,
    // two profiles and no guides.
    EXPECT_EQ(feature->parameters, MakeAdvancedLoftParams(recorded, 2, 0));
    EXPECT_EQ(feature->parameters.value("profileCount"), QVariant(2));
    EXPECT_EQ(feature->parameters.value("guideCount"), QVariant(0));
    EXPECT_EQ(feature->parameters.value("tolerance"), QVariant(1e-6));

    // The same command run again builds with the options it kept: nothing to say now.
    MessageCapture again;
    // ResetStatus clears the last run's status before executing again. With the normalized options
    // kept, no message is raised.
    command->ResetStatus();
    ASSERT_TRUE(command->CanExecute());
    command->Execute();
    EXPECT_EQ(command->GetStatusCode(), 0);
    EXPECT_TRUE(again.Messages().empty()) << Texts(again);
}

TEST(AdvancedLoft, RequestedNameGuidesAndUnconvertedProfiles)
{
    const auto doc = StartFeatureDocument();
    // A face, a wire and a lone edge as profiles, as the caller gave them.
    const TDF_Label face = Add(doc, SquareFace(10, 0));
    const TDF_Label wire = Add(doc, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 10), gp_Pnt(10, 0, 10),
                                                               gp_Pnt(10, 10, 10), gp_Pnt(0, 10, 10), true)
                                        .Wire());
    const TDF_Label guide = Add(doc, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10)).Edge());
    AdvancedLoftOptions options;
    // A solid with guide mode 1 and exactly one guide.
    options.makeSolid = true;
    options.guideMode = 1;
    auto* command = AdvancedLoft({ShapeAt(face), ShapeAt(wire)}, {ShapeAt(guide)}, options);
    command->SetRequestedName("Duct");
    // The global index still advances by one across this run, although the requested name is used
    // as given.
    const int counter = SarnNameIndexMgr::GetGlobeIndex();
    MessageCapture messages;
    ASSERT_EQ(RunUICommand(command), 0) << Texts(messages);
    // A guide and sound options: nothing changed, nothing said.
    EXPECT_TRUE(messages.Messages().empty()) << Texts(messages);
    // The requested name as it stands; the counter did not move.
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), counter + 1);
    const TDF_Label result = command->GetResultLabel();
    EXPECT_EQ(NameOf(result), "Duct");
    // A square face at z = 0 and a square wire at z = 10, both of side 10, loft into a 1000 box.
    EXPECT_NEAR(Facts(ShapeAt(result)).volume, 1000.0, 1e-6);
    const FeatureHistoryItem* feature = FeatureAt(result);
    ASSERT_NE(feature, nullptr);
    // The inputs list the profiles first and the guides after them, so the guide is third.
    ASSERT_EQ(feature->inputs.size(), 3u);
    EXPECT_TRUE(feature->inputs[2].IsEqual(guide));
    EXPECT_EQ(feature->parameters.value("profileCount"), QVariant(2));
    EXPECT_EQ(feature->parameters.value("guideCount"), QVariant(1));
    EXPECT_EQ(feature->parameters.value("makeSolid"), QVariant(true));
    EXPECT_EQ(feature->parameters.value("guideMode"), QVariant(1));
}

TEST(AdvancedLoft, OptionsOutOfRangeAreRecordedClamped)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Add(doc, Circle(0, 1));
    const TDF_Label b = Add(doc, Circle(10, 2));
    AdvancedLoftOptions options;
    // Every option below lies out of range.
    options.tolerance = -1.0;
    options.continuity = 5;
    options.maxDegree = 40;
    options.parametrization = -3;
    options.guideMode = 9;
    auto* command = AdvancedLoft({ShapeAt(a), ShapeAt(b)}, {}, options);
    ASSERT_EQ(RunUICommand(command), 0);
    const FeatureParams params = FeatureAt(command->GetResultLabel())->parameters;
    // Each value is clamped: tolerance to 1e-6, continuity to 2, maxDegree to 14 and
    // parametrization to 0. guideMode becomes 0 because there are no guides.
    EXPECT_EQ(params.value("tolerance"), QVariant(1e-6));
    EXPECT_EQ(params.value("continuity"), QVariant(2));
    EXPECT_EQ(params.value("maxDegree"), QVariant(14));
    EXPECT_EQ(params.value("parametrization"), QVariant(0));
    EXPECT_EQ(params.value("guideMode"), QVariant(0));
    // The command keeps what it built with.
    EXPECT_EQ(command->GetOptions().maxDegree, 14);
    EXPECT_EQ(command->GetOptions().tolerance, 1e-6);
}

TEST(AdvancedLoft, ManyProfilesAreHighRisk)
{
    const auto doc = StartFeatureDocument();
    std::vector<TopoDS_Shape> profiles;
    // Eight circles at z = 0..7 with radii 1.0 to 1.7.
    for (int i = 0; i < 8; ++i)
        profiles.push_back(ShapeAt(Add(doc, Circle(i, 1 + 0.1 * i))));
    AdvancedLoftOptions options;
    options.makeSolid = true;
    MessageCapture messages;
    auto* command = AdvancedLoft(profiles, {}, options);
    ASSERT_EQ(RunUICommand(command), 0) << Texts(messages);
    // Only the level-1 high-risk note is given. Smoothing off and continuity 0 are both kept and
    // recorded.
    ASSERT_EQ(messages.Messages().size(), 1u) << Texts(messages);
    EXPECT_EQ(messages.Messages()[0].first, 1);
    EXPECT_EQ(messages.Messages()[0].second.toStdString(),
              "Advanced loft high-risk input detected; switched to stability-safe parameters.");
    EXPECT_FALSE(command->GetOptions().smoothing);
    EXPECT_EQ(command->GetOptions().continuity, 0);
    EXPECT_EQ(FeatureAt(command->GetResultLabel())->parameters.value("smoothing"), QVariant(false));
}

TEST(AdvancedLoft, SelectionGivesProfilesOnly)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Add(doc, Circle(0, 1));
    const TDF_Label b = Add(doc, Circle(10, 1));
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({ShapeAt(a), ShapeAt(b)});
    // With no profiles set, the two selected circles become profiles and none become guides.
    auto* command = new AdvancedLoftCommand();
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_EQ(command->GetProfiles().size(), 2u);
    EXPECT_EQ(FeatureAt(command->GetResultLabel())->parameters.value("guideCount"), QVariant(0));
}

TEST(AdvancedLoft, RebuildSplitsItsInputsByTheRecordedCounts)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Add(doc, Circle(0, 1));
    const TDF_Label b = Add(doc, Circle(10, 1));
    auto* command = AdvancedLoft({ShapeAt(a), ShapeAt(b)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    const FeatureParams params = FeatureAt(result)->parameters;

    Replace(doc, b, Circle(10, 2));
    ASSERT_TRUE(AdvancedLoftCommand::RebuildFromParams(result, params));
    // The side of a frustum of radii 1 and 2 and height 10.
    const double slant = std::sqrt(100.0 + 1.0);
    // A frustum's side has area π(r1 + r2)·slant, here π·3·√(10² + 1²).
    EXPECT_NEAR(Area(ShapeAt(result)), M_PI * 3 * slant, 1e-2);

    // The counts split the recorded inputs into profiles, then guides. The result has two inputs,
    // so guideCount 4 is cut to 0 and the loft still rebuilds, while profileCount 3 asks for more
    // inputs than exist and fails.
    const struct
    {
        const char* what;
        QVariant profileCount, guideCount;
        bool rebuilt;
    } cases[] = {
        {"no counts: every input a profile", QVariant(), QVariant(), true},
        {"guides cut down to the labels left", QVariant(2), QVariant(4), true},
        {"more profiles than labels", QVariant(3), QVariant(0), false},
    };
    for (const auto& c : cases) {
        FeatureParams changed = params;
        changed.remove("profileCount");
        changed.remove("guideCount");
        if (c.profileCount.isValid())
            changed.insert("profileCount", c.profileCount);
        if (c.guideCount.isValid())
            changed.insert("guideCount", c.guideCount);
        EXPECT_EQ(AdvancedLoftCommand::RebuildFromParams(result, changed), c.rebuilt) << c.what;
        // Whatever a case returns, no transaction may be left open.
        EXPECT_FALSE(doc->HasOpenCommand());
    }

    const ShapeFacts kept = Facts(ShapeAt(result));
    RemoveLabel(doc, a);
    // With a profile's label removed, the rebuild fails and leaves the shape as it was.
    EXPECT_FALSE(AdvancedLoftCommand::RebuildFromParams(result, params));
    EXPECT_TRUE(SameFacts(kept, Facts(ShapeAt(result))));
}

// ---- both lofts -------------------------------------------------------------------------------------

TEST(Lofts, FailuresLeaveTheDocumentAsItWas)
{
    // Each loft kind runs against a new document of its own.
    for (const bool advanced : {false, true}) {
        const auto doc = StartFeatureDocument();
        // Two distinct sections in the same place make no loft of any kind.
        const TDF_Label first = Add(doc, Circle(0, 1));
        // Two labels hold identical circles at z = 0; they pass the repeat check but span no
        // height.
        const TDF_Label second = Add(doc, Circle(0, 1));
        const int undos = doc->GetAvailableUndos();
        const int shapes = command_test::ShapeCount();
        {
            MessageCapture messages;
            // The failure gives status 1 with a level-2 message last; the undo count and the shape
            // count do not change.
            EXPECT_EQ(RunUICommand(MakeLoft(advanced, {ShapeAt(first), ShapeAt(second)})), 1);
            ASSERT_FALSE(messages.Messages().empty());
            EXPECT_EQ(messages.Messages().back().second.toStdString(),
                      advanced ? "Advanced loft failed." : "Loft failed to build.");
            EXPECT_EQ(messages.Messages().back().first, 2);
        }
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_EQ(command_test::ShapeCount(), shapes);

        // No document: said, nothing built.
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        {
            MessageCapture messages;
            // These sections are built directly, not taken from a document, and Execute is called
            // without the manager.
            IUICommand* command = MakeLoft(advanced, {Circle(0, 1), Circle(5, 1)});
            command->Execute();
            EXPECT_EQ(command->GetStatusCode(), 1);
            ASSERT_EQ(messages.Messages().size(), 1u) << Texts(messages);
            EXPECT_EQ(messages.Messages()[0].second.toStdString(),
                      advanced ? "No active document for advanced loft." : "No active document for loft.");
            // The new-result undo and redo refuse a command without a result.
            EXPECT_FALSE(command->Undo());
            EXPECT_FALSE(command->Redo());
            delete command;
        }
        // The document is put back before the next pass.
        ShapeDocMgr::GetInstance()->SetDoc(doc);
    }
}

TEST(Lofts, UndoAndRedoKeepTheResultLabelAndItsFeature)
{
    for (const bool advanced : {false, true}) {
        const auto doc = StartFeatureDocument();
        const TDF_Label low = Add(doc, Circle(0, 1));
        const TDF_Label high = Add(doc, Circle(10, 1));
        // The snapshots from before and after the run are compared with the state after each undo
        // and redo; an empty string means no difference.
        const auto before = Snapshot();
        IUICommand* command = MakeLoft(advanced, {ShapeAt(low), ShapeAt(high)});
        ASSERT_EQ(RunUICommand(command), 0);
        const TDF_Label result = ResultOf(command);
        const auto after = Snapshot();
        const FeatureParams params = FeatureAt(result)->parameters;

        // Two round trips: the second one over the record that the first redo brought back.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLast(), eStatusCode::Success);
            EXPECT_EQ(CompareSnapshots(before, Snapshot()), "") << advanced << round;
            // Undo empties the result label and removes its record; redo must restore both.
            EXPECT_TRUE(ShapeAt(result).IsNull());
            EXPECT_EQ(FeatureAt(result), nullptr);
            ASSERT_EQ(RedoLast(), eStatusCode::Success);
            EXPECT_EQ(CompareSnapshots(after, Snapshot()), "") << advanced << round;
        }
        // The command keeps the same result label, which holds one record with unchanged
        // parameters and a rebuild function.
        EXPECT_TRUE(ResultOf(command).IsEqual(result));
        EXPECT_EQ(FeaturesOn(result), 1);
        const FeatureHistoryItem* feature = FeatureAt(result);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, advanced ? "AdvancedLoft" : "Loft");
        EXPECT_EQ(feature->parameters, params);
        EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));

        // The redone feature still rebuilds: a wider top section.
        Replace(doc, high, Circle(10, 2));
        // For the plain loft the rebuild gives the frustum volume 70π/3. The advanced loft, a
        // surface by default, gives the side area π·3·√101.
        ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(result, params));
        if (advanced)
            EXPECT_NEAR(Area(ShapeAt(result)), M_PI * 3 * std::sqrt(101.0), 1e-2); // a frustum's side
        else
            EXPECT_NEAR(Facts(ShapeAt(result)).volume, 70 * M_PI / 3, 1e-3);

        // Without a document the step skips the document and still answers.
        ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
        // Undo still answers true while no document is set.
        EXPECT_TRUE(command->Undo());
        ShapeDocMgr::GetInstance()->SetDoc(doc);
        // The command manager drops this document before the next pass starts another.
        OvraCommandManager::GetInstance()->ForgetDocument(doc);
    }
}

TEST(Lofts, RecordsReadBackFromTheDocumentRebuildAgain)
{
    for (const bool advanced : {false, true}) {
        const auto doc = StartFeatureDocument();
        const TDF_Label low = Add(doc, Circle(0, 1));
        const TDF_Label high = Add(doc, Circle(10, 1));
        IUICommand* command = MakeLoft(advanced, {ShapeAt(low), ShapeAt(high)});
        ASSERT_EQ(RunUICommand(command), 0);
        const TDF_Label result = ResultOf(command);
        const FeatureParams params = FeatureAt(result)->parameters;

        // The history read again from the document's records, as for a reopened project.
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        history.RebuildFromLabels({});
        history.ReconcileWithLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
        // After the two calls, the record at the result must match the earlier one: same type,
        // same parameters, two inputs and a rebuild function.
        const FeatureHistoryItem* feature = FeatureAt(result);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, advanced ? "AdvancedLoft" : "Loft");
        EXPECT_EQ(feature->parameters, params);
        ASSERT_EQ(feature->inputs.size(), 2u);
        ASSERT_TRUE(static_cast<bool>(feature->rebuildFunc));

        Replace(doc, high, Circle(10, 2));
        ASSERT_TRUE(history.RebuildFeature(result, params)) << advanced;
        // With top radius 1 no part of the loft lies beyond x = 1. The new radius-2 section
        // reaches x = 2, so a value above 1.5 shows the rebuild used the replaced input.
        EXPECT_GT(Facts(ShapeAt(result)).high.X(), 1.5) << advanced;
        OvraCommandManager::GetInstance()->ForgetDocument(doc);
    }
}

} // namespace test_loft_commands_cpp
