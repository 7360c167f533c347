// Constraints on document shapes: adding from the selection, validation and solving.
#include "CommandTestSupport.h"

#include "AssemblyGeometryHelper.h"
#include "AssemblyMvpStore.h"
#include "AssemblySolveUiCommand.h"
#include "BoxShapeParaCreator.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QFile>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

namespace test_assembly_solve_cpp {

namespace {

class AssemblyDocument : public ::testing::Test
{
protected:
    // Each test gets a fresh document from the support helper, and the handle is kept for wrapping
    // changes in transactions and for counting the document's available undos.
    void SetUp() override { m_doc = command_test::StartWithDocument(); }

    // Every test reaches the same store through GetAssemblyMvpStore, so tests that load several
    // fixtures in turn call Clear between them.
    AssemblyMvpStore& Store() { return GetAssemblyMvpStore(); }

    // A named box with its corner at (x, y, z), in a transaction of its own.
    TDF_Label Box(const char* name, double x, double y, double z, double dx, double dy, double dz)
    {
        // NewCommand and CommitCommand make the box and its name one committed document
        // transaction, which later tests count on when they compare GetAvailableUndos.
        m_doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label = creator.CreateBox(gp_Pnt(x, y, z), gp_Dir(0, 0, 1), dx, dy, dz);
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        // Tests later find the shape only by this name, so a duplicate or the default name changes
        // what Shape and Centre return.
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
        m_doc->CommitCommand();
        return label;
    }
    // With the default size of 2 the centre sits one unit past the corner on each axis, e.g.
    // Cube("B", 10, 3, 0) is centred at (11, 4, 1), which the solve tests expect.
    TDF_Label Cube(const char* name, double x, double y, double z, double size = 2.0)
    {
        return Box(name, x, y, z, size, size, size);
    }

    // The face of the shape whose outward side looks along the direction, given a sub-shape
    // label so that it can be referenced.
    TopoDS_Shape Face(const TDF_Label& label, const gp_Dir& outward)
    {
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        // The shape centre comes from the store's resolver, so faces are judged from the same
        // centre the solver sees.
        const gp_Pnt centre = Centre(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label));
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            const gp_Pnt c = BoxCentreOf(it.Current());
            // The positive dot product keeps only the side facing the direction, and the near-zero
            // cross product requires the offset to be parallel to it. Example: box 10x10x2 at the
            // origin has centre (5, 5, 1); its top face centre (5, 5, 2) gives offset (0, 0, 1),
            // dot 1 and cross 0, while the +X face at (10, 5, 1) gives a non-zero cross with Z.
            if (gp_Vec(centre, c).Dot(gp_Vec(outward)) > 1e-6 && gp_Vec(centre, c).Crossed(gp_Vec(outward)).Magnitude() < 1e-6) {
                m_doc->NewCommand();
                // The face is registered as a sub-shape of the label in its own transaction; the
                // reference checks later read its sub-label tag through GetShapeLabelWithFace.
                XCAFDoc_DocumentTool::ShapeTool(m_doc->Main())->AddSubShape(label, it.Current());
                m_doc->CommitCommand();
                return it.Current();
            }
        }
        // ADD_FAILURE is non-fatal, so the test carries on with the returned null shape.
        ADD_FAILURE() << "no face";
        return TopoDS_Shape();
    }

    // Midpoint of the axis-aligned bounding box: Get yields xmin, ymin, zmin, xmax, ymax, zmax in
    // that order, so each coordinate is (min + max) / 2. For a box this is its centre and for a
    // planar face the face centre.
    static gp_Pnt BoxCentreOf(const TopoDS_Shape& shape)
    {
        Bnd_Box box;
        BRepBndLib::Add(shape, box, false);
        double a, b, c, d, e, f;
        box.Get(a, b, c, d, e, f);
        return gp_Pnt((a + d) / 2, (b + e) / 2, (c + f) / 2);
    }

    gp_Pnt Centre(const std::string& name)
    {
        AssemblyMvpResolvedShape resolved;
        // A name that does not resolve records a failure and yields the origin, so later
        // coordinate checks also fail rather than crash.
        if (!Store().ResolveShapeByName(name, resolved)) {
            ADD_FAILURE() << "cannot resolve " << name;
            return gp_Pnt();
        }
        return gp_Pnt(resolved.centerX, resolved.centerY, resolved.centerZ);
    }

    void Select(std::vector<TopoDS_Shape> shapes)
    {
        // Clearing first makes the list exactly the given shapes; their order is the pick order,
        // which decides shape A and shape B in the pair adds.
        OvraSelectionMgr::GetInstance()->ClearSelList();
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
    }
    TopoDS_Shape Shape(const char* name) { return ShapeLabelMgr::GetInstance()->GetShapeByName(name); }

    // Writes {"constraints": ...} around the given array to fixture.json in the working directory
    // and loads it through the store.
    void Load(const char* constraintsJson)
    {
        QFile file(QStringLiteral("fixture.json"));
        // A fatal assertion here returns only from this helper, not from the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("{\"constraints\":") + constraintsJson + "}");
        file.close();
        QString message;
        // On failure the store's message is printed with the assertion.
        ASSERT_TRUE(Store().LoadFromFile(QStringLiteral("fixture.json"), &message)) << message.toStdString();
    }

    Handle(TDocStd_Document) m_doc;
};

// The point expression is evaluated once into at_, and each coordinate is compared within 1e-6;
// the do/while wrapper makes the macro a single statement.
#define EXPECT_AT(point, x, y, z)                                                                                      \
    do {                                                                                                               \
        const gp_Pnt at_ = (point);                                                                                    \
        EXPECT_NEAR(at_.X(), x, 1e-6);                                                                                 \
        EXPECT_NEAR(at_.Y(), y, 1e-6);                                                                                 \
        EXPECT_NEAR(at_.Z(), z, 1e-6);                                                                                 \
    } while (0)

} // namespace

// ---- from the selection -------------------------------------------------------------------------

TEST_F(AssemblyDocument, PairsTakeTheFirstTwoSelectedShapes)
{
    // Three 2-unit cubes centred at x = 1, 6 and 10, so a third pick can be told apart from the
    // first two.
    Cube("P", 0, 0, 0);
    Cube("Q", 5, 0, 0);
    Cube("R", 9, 0, 0);
    QString message;
    Select({});
    // An empty selection is reported before any count check.
    EXPECT_FALSE(Store().AddCoincidentFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: no shapes selected."));

    // With three shapes picked, every pair add takes P and Q in pick order and ignores R.
    Select({Shape("P"), Shape("Q"), Shape("R")});
    ASSERT_TRUE(Store().AddCoincidentFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Coincident: P -> Q"));
    ASSERT_TRUE(Store().AddDistanceFromSelection(12.5, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Distance(12.5): P -> Q"));
    // A negative angle is accepted, unlike a negative distance.
    ASSERT_TRUE(Store().AddAngleFromSelection(-30, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Angle(-30 deg): P -> Q"));
    ASSERT_TRUE(Store().AddParallelFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Parallel: P -> Q"));
    // The summary is a count line followed by one line per record: id, type, shape A with its [on]
    // marker, shape B and any value, with ids numbered mvp_1 upward in add order.
    EXPECT_EQ(Store().ConstraintSummary(), QStringLiteral("Assembly MVP constraints: 4\n"
                                                          "[mvp_1] Coincident P [on] -> Q\n"
                                                          "[mvp_2] Distance P [on] -> Q = 12.5\n"
                                                          "[mvp_3] Angle P [on] -> Q = -30 deg\n"
                                                          "[mvp_4] Parallel P [on] -> Q"));

    // Undo gives the id back; the add emptied the redo history.
    ASSERT_TRUE(Store().Undo(nullptr));
    // Fix needs exactly one picked shape, so with three selected it is refused and adds nothing.
    ASSERT_TRUE(Store().AddFixFromSelection(&message) == false);
    EXPECT_EQ(message, QStringLiteral("Assembly MVP Fix requires exactly one selected shape."));
    ASSERT_TRUE(Store().AddParallelFromSelection(&message));
    // The undone record's number is handed out again, so the new Parallel takes mvp_4.
    EXPECT_EQ(Store().Constraints().back().id, "mvp_4");
    // The successful add after the undo cleared the redo history, so there is nothing to redo.
    EXPECT_FALSE(Store().Redo(&message));
}

TEST_F(AssemblyDocument, SelectionFailuresAndCountsComeBeforeTypeChecks)
{
    Cube("P", 0, 0, 0);
    Cube("Q", 5, 0, 0);
    // The cube is created as x and then renamed to Default_Name, which the store rejects as not a
    // stable name.
    const TDF_Label unnamed = Cube("x", 9, 0, 0);
    const TopoDS_Shape unnamedShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(unnamed);
    ShapeLabelMgr::GetInstance()->SetShapeName(&unnamedShape, "Default_Name");
    QString message;

    Select({Shape("Default_Name")});
    // The name check comes before the count check: one picked shape still gets the name message,
    // not the pair-count one.
    EXPECT_FALSE(Store().AddCoincidentFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: selected shapes do not have stable names."));
    EXPECT_FALSE(Store().AddFixesFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: selected shapes do not have stable names."));

    Select({Shape("P")});
    // With one shape, Distance reports the count before looking at the negative value.
    EXPECT_FALSE(Store().AddDistanceFromSelection(-1, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP Distance requires at least two selected shapes."));
    // Table of pointers to the parameterless pair adds, each paired with the count message naming
    // its own type.
    const struct
    {
        bool (AssemblyMvpStore::*add)(QString*);
        const char* text;
    } pairs[] = {
        {&AssemblyMvpStore::AddCoincidentFromSelection, "Assembly MVP Coincident requires at least two selected shapes."},
        {&AssemblyMvpStore::AddConcentricFromSelection, "Assembly MVP Concentric requires at least two selected shapes."},
        {&AssemblyMvpStore::AddParallelFromSelection, "Assembly MVP Parallel requires at least two selected shapes."},
    };
    for (const auto& pair : pairs) {
        // Each add is called through its member pointer on the shared store.
        EXPECT_FALSE((Store().*pair.add)(&message));
        EXPECT_EQ(message.toStdString(), pair.text);
    }
    EXPECT_FALSE(Store().AddAngleFromSelection(10, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP Angle requires at least two selected shapes."));

    Select({Shape("P"), Shape("Q")});
    // With two shapes the count passes, so the sign check on the distance is now the one that
    // fails.
    EXPECT_FALSE(Store().AddDistanceFromSelection(-1, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP Distance must be non-negative."));
    EXPECT_FALSE(Store().AddFixFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP Fix requires exactly one selected shape."));
    // None of the refused adds left an undo step or a record.
    EXPECT_EQ(Store().UndoDepth(), 0);
    EXPECT_TRUE(Store().IsEmpty());
}

TEST_F(AssemblyDocument, FacesGiveReferencesAndTheFirstPickOfAShapeDecides)
{
    const TDF_Label p = Cube("P", 0, 0, 0);
    Cube("Q", 5, 0, 0);
    // Both faces belong to P and are registered as its sub-shapes.
    const TopoDS_Shape top = Face(p, gp_Dir(0, 0, 1));
    const TopoDS_Shape side = Face(p, gp_Dir(1, 0, 0));
    QString message;

    // Two faces of one shape are one entry.
    Select({top, side});
    // The two faces are merged into one P entry, so Parallel still sees only one shape.
    EXPECT_FALSE(Store().AddParallelFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP Parallel requires at least two selected shapes."));

    // P's face comes first, so that pick decides P's reference and the later whole-P pick adds
    // nothing. Q is picked whole and gets no face reference.
    Select({top, Shape("P"), Shape("Q")});
    ASSERT_TRUE(Store().AddCoincidentFromSelection(&message));
    const AssemblyMvpConstraint record = Store().Constraints().back();
    EXPECT_EQ(record.shapeA, "P");
    EXPECT_EQ(record.shapeB, "Q");
    // A reference is the shape label's tag, a colon, then the face sub-label's tag.
    EXPECT_EQ(record.refGeomA, std::to_string(p.Tag()) + ":" +
                                   std::to_string(ShapeLabelMgr::GetInstance()->GetShapeLabelWithFace(top).Tag()));
    EXPECT_TRUE(record.refGeomB.empty());

}

TEST_F(AssemblyDocument, ConcentricTakesTheLongestBoxSideTiesToY)
{
    // Flat is 10x10x4 with X and Y tied; Tall is 2x3x8 with Z longest; Long is 9x3x8 with X
    // longest.
    Box("Flat", 0, 0, 0, 10, 10, 4);
    Box("Tall", 20, 0, 0, 2, 3, 8);
    Box("Long", 40, 0, 0, 9, 3, 8);
    QString message;
    Select({Shape("Flat"), Shape("Tall")});
    ASSERT_TRUE(Store().AddConcentricFromSelection(&message));
    // The axis comes from shape A, the first pick: Flat's tie between X and Y resolves to Y.
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Concentric(Y): Flat -> Tall"));
    Select({Shape("Tall"), Shape("Flat")});
    ASSERT_TRUE(Store().AddConcentricFromSelection(&message));
    // Reversing the picks makes Tall shape A, so its Z side decides.
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Concentric(Z): Tall -> Flat"));
    Select({Shape("Long"), Shape("Flat")});
    ASSERT_TRUE(Store().AddConcentricFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Concentric(X): Long -> Flat"));
    // Y is stored as axis hint 1; the loaded records below use 2 for Z.
    EXPECT_EQ(Store().Constraints()[0].axisHint, 1);
}

TEST_F(AssemblyDocument, FixesSkipShapesThatDoNotResolveInOneUndoStep)
{
    Cube("A", 0, 0, 0);
    Cube("B", 4, 0, 0);
    // A named empty compound has no box, so it never resolves.
    TopoDS_Compound empty;
    // MakeCompound with no children gives a shape with an empty bounding box, so its name exists
    // but never resolves to a centre.
    BRep_Builder().MakeCompound(empty);
    m_doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(m_doc, empty);
    ShapeLabelMgr::GetInstance()->SetShapeName(&empty, "Void");
    m_doc->CommitCommand();

    QString message;
    Select({Shape("Void")});
    // A single unresolvable pick makes Fix fail outright.
    EXPECT_FALSE(Store().AddFixFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: failed to resolve selected shape."));
    // When every pick is skipped the batch add fails with its own generic message and leaves no
    // undo step.
    EXPECT_FALSE(Store().AddFixesFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: failed to add Fix constraints for the current selection."));
    EXPECT_EQ(Store().UndoDepth(), 0);

    Select({Shape("A"), Shape("Void"), Shape("B")});
    // Void is skipped and takes no id, so A and B become mvp_1 and mvp_2.
    ASSERT_TRUE(Store().AddFixesFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added 2 Fix constraints."));
    const std::vector<AssemblyMvpConstraint> records = Store().Constraints();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id, "mvp_2");
    EXPECT_EQ(records[1].shapeA, "B");
    // The anchor is B's centre at add time: corner (4, 0, 0) plus 1 gives (5, 1, 1).
    EXPECT_NEAR(records[1].anchorX, 5.0, 1e-6);
    EXPECT_NEAR(records[1].anchorY, 1.0, 1e-6);
    // A single Undo removes both records, so the batch was one undo step.
    ASSERT_TRUE(Store().Undo(nullptr));
    EXPECT_TRUE(Store().IsEmpty());

    Select({Shape("B")});
    ASSERT_TRUE(Store().AddFixFromSelection(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP added Fix: B"));
}

TEST_F(AssemblyDocument, RefreshFixAnchorsReadsWhereShapesAreNow)
{
    Cube("A", 0, 0, 0);
    Cube("B", 4, 0, 0);
    // f1 and f2 are Fix records on live shapes, f2 disabled; f3 names a missing shape, and c is
    // not a Fix at all.
    Load(R"([{"id":"f1","type":"fix","shapeA":"A"},{"id":"f2","type":"fix","shapeA":"B","enabled":false},
             {"id":"f3","type":"fix","shapeA":"Gone"},{"id":"c","type":"coincident","shapeA":"A","shapeB":"B"}])");
    QString message;
    // An empty id list means every Fix: f1 and f2 are refreshed, disabled or not, f3 does not
    // resolve and c is not counted.
    ASSERT_TRUE(Store().RefreshFixAnchors({}, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP refreshed 2 Fix anchors."));
    // f2's anchor now holds B's current centre x of 5.
    EXPECT_NEAR(Store().Constraints()[1].anchorX, 5.0, 1e-6);
    // Ids are trimmed, so " f1 " matches; c is not a Fix, leaving a count of 1.
    ASSERT_TRUE(Store().RefreshFixAnchors({QStringLiteral(" f1 "), QStringLiteral("c")}, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP refreshed 1 Fix anchors."));
    // When no selected Fix could be refreshed the call fails.
    EXPECT_FALSE(Store().RefreshFixAnchors({QStringLiteral("f3")}, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: selected Fix constraints were not refreshed."));
}

// ---- validation ---------------------------------------------------------------------------------

TEST_F(AssemblyDocument, ValidationReportsByteForByte)
{
    // Centres are A (1, 1, 1), B (6, 1, 1) and C (1, 1, 8): A and B lie 5 apart on X, A and C 7
    // apart on Z.
    Cube("A", 0, 0, 0);
    Cube("B", 5, 0, 0);
    Cube("C", 0, 0, 7);
    struct Case
    {
        const char* what;
        const char* records;
        const char* report;
    };
    // Each case pairs a loaded array with the exact report. Per-record issues come first in record
    // order, pair warnings last, and the count covers both. In the negative-distance case, -2
    // against a real gap of 5 yields both an issue and an unsatisfied warning, while a value of 5
    // is met. A and C share x and y, so concentric along Z holds and along Y does not. In the
    // empty-names case, e2 and e3 both pair A with an empty name, shown as " <-> A (2)", giving 5
    // issues, 1 unsatisfied warning and 1 pair warning, 7 in all.
    const std::vector<Case> cases = {
        {"empty", "[]", "Assembly MVP validation: no issues found."},
        {"only disabled", R"([{"id":"d","type":"distance","shapeA":"A","shapeB":"B","value":-2,"enabled":false}])",
         "Assembly MVP validation: no issues found."},
        {"fix of a deleted shape", R"([{"id":"mvp_1","type":"fix","shapeA":"Gone"}])",
         "Assembly MVP validation found 1 issues/warnings.\n[Issue] mvp_1 cannot resolve Gone."},
        {"negative distance 5 apart", R"([{"id":"d","type":"distance","shapeA":"A","shapeB":"B","value":-2}])",
         "Assembly MVP validation found 2 issues/warnings.\n[Issue] d has negative distance.\n"
         "[Warn] d is currently unsatisfied."},
        {"distance met", R"([{"id":"d","type":"distance","shapeA":"A","shapeB":"B","value":5}])",
         "Assembly MVP validation: no issues found."},
        {"pair both ways, disabled third not counted",
         R"([{"id":"x","type":"distance","shapeA":"B","shapeB":"A","value":5},
             {"id":"y","type":"distance","shapeA":"A","shapeB":"B","value":5},
             {"id":"z","type":"coincident","shapeA":"A","shapeB":"B","enabled":false}])",
         "Assembly MVP validation found 1 issues/warnings.\n[Warn] Multiple active constraints exist on pair A <-> B (2)."},
        {"concentric along Z", R"([{"id":"k","type":"concentric","shapeA":"A","shapeB":"C","axisHint":2}])",
         "Assembly MVP validation: no issues found."},
        {"concentric along Y", R"([{"id":"k","type":"concentric","shapeA":"A","shapeB":"C","axisHint":1}])",
         "Assembly MVP validation found 1 issues/warnings.\n[Warn] k is currently unsatisfied."},
        {"angle without faces", R"([{"id":"g","type":"angle","shapeA":"A","shapeB":"B","value":30}])",
         "Assembly MVP validation found 1 issues/warnings.\n[Warn] g has no face references (refGeom) \u2014 "
         "constraint will not be solvable."},
        {"empty names, pair lines last",
         R"([{"id":"e1","type":"coincident","shapeB":"B"},{"id":"e2","type":"parallel","shapeA":"A"},
             {"id":"e3","type":"parallel","shapeA":"A"},{"id":"e4","type":"fix"},
             {"id":"e5","type":"coincident","shapeA":"A","shapeB":"Gone"},{"id":"e6","type":"coincident","shapeA":"A","shapeB":"B"}])",
         "Assembly MVP validation found 7 issues/warnings.\n[Issue] e1 has empty Shape A.\n[Issue] e2 has empty Shape B.\n"
         "[Issue] e3 has empty Shape B.\n[Issue] e4 has empty Shape A.\n[Issue] e5 cannot resolve Gone.\n"
         "[Warn] e6 is currently unsatisfied.\n[Warn] Multiple active constraints exist on pair  <-> A (2)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clear runs before each Load so records from the previous case do not carry over.
        Store().Clear();
        Load(c.records);
        // The expected text goes through fromUtf8 so the em dash in the angle warning compares as
        // the same UTF-8 bytes the store produces.
        EXPECT_EQ(Store().ValidateConstraints().toStdString(), QString::fromUtf8(c.report).toStdString());
    }
}

// ---- solving ------------------------------------------------------------------------------------

TEST_F(AssemblyDocument, FixHoldsItsShapeAndTheOtherComesOnto)
{
    // A is centred at (1, 1, 1) and B at (11, 4, 1).
    Cube("A", 0, 0, 0);
    Cube("B", 10, 3, 0);
    Select({Shape("A")});
    // The Fix anchors A where it is now, at (1, 1, 1).
    ASSERT_TRUE(Store().AddFixFromSelection(nullptr));
    Select({Shape("A"), Shape("B")});
    ASSERT_TRUE(Store().AddCoincidentFromSelection(nullptr));
    // The selection is emptied so the check after solving sees only what the solve selected.
    Select({});
    QString message;
    ASSERT_TRUE(Store().RunSolveCommand(&message)) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("Assembly MVP solved 2 constraints."));
    // The fixed shape stays put and B is moved onto A's centre.
    EXPECT_AT(Centre("A"), 1, 1, 1);
    EXPECT_AT(Centre("B"), 1, 1, 1);
    // The moved shape is selected.
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(Shape("B")));
    // Once solved, the same records validate with no issues.
    EXPECT_EQ(Store().ValidateConstraints(), QStringLiteral("Assembly MVP validation: no issues found."));

    // Undo through the command manager restores B and selects it.
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    // B is back at its original centre (11, 4, 1).
    EXPECT_AT(Centre("B"), 11, 4, 1);
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(Shape("B")));
    ASSERT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_AT(Centre("B"), 1, 1, 1);
    // The constraints themselves are not part of the document's undo.
    EXPECT_EQ(Store().ConstraintCount(), 2);
}

TEST_F(AssemblyDocument, FixOnBOnlyMovesA)
{
    Cube("A", 0, 0, 0);
    Cube("B", 10, 3, 0);
    // The Fix is on B at B's current centre, so the coincident is met by moving A instead.
    Load(R"([{"id":"c","type":"coincident","shapeA":"A","shapeB":"B"},
             {"id":"f","type":"fix","shapeA":"B","anchorX":11,"anchorY":4,"anchorZ":1}])");
    QString message;
    QStringList moved;
    // moved receives the names of the shapes the solve changed.
    ASSERT_TRUE(Store().Solve(&message, &moved)) << message.toStdString();
    EXPECT_AT(Centre("A"), 11, 4, 1);
    EXPECT_AT(Centre("B"), 11, 4, 1);
    EXPECT_EQ(moved, QStringList{QStringLiteral("A")});
}

TEST_F(AssemblyDocument, TwoFixesOverConstrainedLeaveTheDocumentUnchanged)
{
    Cube("A", 0, 0, 0);
    // A is centred at (1, 1, 1) and B at (1.5, 1, 1).
    Cube("B", 0.5, 0, 0);
    // A's anchor is elsewhere, so the first passes move it before the third fails.
    Load(R"([{"id":"fa","type":"fix","shapeA":"A","anchorX":1,"anchorY":1,"anchorZ":3},
             {"id":"fb","type":"fix","shapeA":"B","anchorX":1.5,"anchorY":1,"anchorZ":1},
             {"id":"c","type":"coincident","shapeA":"A","shapeB":"B"}])");
    // The document's undo count is taken before solving, to show that a failed solve leaves no
    // transaction behind.
    const int undos = m_doc->GetAvailableUndos();
    Select({Shape("B")});
    QString message;
    // Both shapes are held by a Fix, so the coincident between them cannot be met.
    EXPECT_FALSE(Store().RunSolveCommand(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: coincident constraint is over-constrained."));
    // A is back at (1, 1, 1) even though its anchor pass had moved it to z = 3.
    EXPECT_AT(Centre("A"), 1, 1, 1);
    EXPECT_AT(Centre("B"), 1.5, 1, 1);
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
    // No command-manager step is recorded for the failed solve.
    EXPECT_TRUE(OvraCommandManager::GetInstance()->GetUndoStack().empty());
    // The selection is left as it was.
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
}

TEST_F(AssemblyDocument, DistanceAndConcentricMoveByTheirRules)
{
    // A, B and M are all centred at (1, 1, 1); R is centred at (4, 5, 6).
    Cube("A", 0, 0, 0);
    Cube("B", 0, 0, 0);
    Cube("R", 3, 4, 5);
    Cube("M", 0, 0, 0);
    Load(R"([{"id":"d","type":"distance","shapeA":"A","shapeB":"B","value":10},
             {"id":"k","type":"concentric","shapeA":"R","shapeB":"M","axisHint":2}])");
    QString message;
    QStringList moved;
    // Distance 10 moves B from the shared centre to (11, 1, 1). Concentric along Z takes R's x and
    // y (4, 5) for M and keeps M's z of 1.
    ASSERT_TRUE(Store().Solve(&message, &moved)) << message.toStdString();
    EXPECT_AT(Centre("A"), 1, 1, 1);
    EXPECT_AT(Centre("B"), 11, 1, 1);
    EXPECT_AT(Centre("M"), 4, 5, 1);
    // Moved names come in record order: B from d, then M from k.
    EXPECT_EQ(moved, (QStringList{QStringLiteral("B"), QStringLiteral("M")}));
}

TEST_F(AssemblyDocument, AngleAndParallelNeedFaces)
{
    Cube("A", 0, 0, 0);
    Cube("B", 5, 0, 0);
    Load(R"([{"id":"g","type":"angle","shapeA":"A","shapeB":"B","value":30}])");
    QString message;
    // Without face references an Angle cannot be solved, and the message asks for faces.
    EXPECT_FALSE(Store().RunSolveCommand(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: Angle constraint requires planar face references (select faces "
                                      "when adding constraint)."));
    Store().Clear();
    Load(R"([{"id":"p","type":"parallel","shapeA":"A","shapeB":"B"}])");
    EXPECT_FALSE(Store().RunSolveCommand(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: Parallel constraint requires planar face references (select "
                                      "faces when adding constraint)."));
    // B is still at its original centre (6, 1, 1), so the failed solves moved nothing.
    EXPECT_AT(Centre("B"), 6, 1, 1);

    // A failure after a transform names the operation.
    Store().Clear();
    Load(R"([{"id":"f","type":"fix","shapeA":"Gone"}])");
    // After a transform, a failed solve is reported with the operation name in front of the
    // solver's message.
    EXPECT_FALSE(Store().AutoSolveAfterTransform(QStringLiteral("rotate"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP auto-solve failed after rotate: Assembly MVP: Fix target missing 'Gone'."));
    // A blank operation name drops the prefix, leaving the solver's message alone.
    EXPECT_FALSE(Store().AutoSolveAfterTransform(QStringLiteral(" "), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: Fix target missing 'Gone'."));
}

TEST_F(AssemblyDocument, SolveWithoutMovesKeepsAnEarlierChangeOnUndo)
{
    Cube("A", 0, 0, 0);
    QString message;
    // With no records the solve fails before touching the document.
    EXPECT_FALSE(Store().Solve(&message, nullptr));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: no constraints to solve."));

    // d is disabled and names B before B exists; f anchors A where A already sits, so nothing has
    // to move.
    Load(R"([{"id":"d","type":"distance","shapeA":"A","shapeB":"B","value":10,"enabled":false},
             {"id":"f","type":"fix","shapeA":"A","anchorX":1,"anchorY":1,"anchorZ":1}])");
    // An earlier, committed change: B made after A.
    Cube("B", 5, 0, 0);
    // The undo count includes B's transaction, made after the records were loaded.
    const int undos = m_doc->GetAvailableUndos();
    Select({Shape("A")});
    ASSERT_TRUE(Store().RunSolveCommand(&message));
    // Both records are counted, though d is disabled and nothing moved.
    EXPECT_EQ(message, QStringLiteral("Assembly MVP solved 2 constraints."));
    // A solve that moves nothing opens no document transaction, yet the command manager still
    // records one step.
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
    ASSERT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), 1u);
    // Undoing and redoing that step keeps B, so the earlier committed change survives.
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_FALSE(Shape("B").IsNull());
    ASSERT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_FALSE(Shape("B").IsNull());
    // The selection was not touched.
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(Shape("A")));

    // With the active document cleared, Solve reports that there is no document.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_FALSE(Store().Solve(&message, nullptr));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: no active document."));
}

TEST_F(AssemblyDocument, FaceCoincidentMatesTheFacesAndValidatesClean)
{
    // A is 10x10x2 centred at (5, 5, 1) with its top face at z = 2; B is 4x4x4 centred at (22, 7,
    // 9) with its bottom face centred at (22, 7, 7).
    const TDF_Label a = Box("A", 0, 0, 0, 10, 10, 2);
    const TDF_Label b = Box("B", 20, 5, 7, 4, 4, 4);
    const TopoDS_Shape top = Face(a, gp_Dir(0, 0, 1));
    const TopoDS_Shape bottom = Face(b, gp_Dir(0, 0, -1));
    Select({top, bottom});
    QString message;
    // Faces from two different shapes give both references.
    ASSERT_TRUE(Store().AddCoincidentFromSelection(&message)) << message.toStdString();
    // Before solving, the two faces are apart, so the new record is unsatisfied.
    EXPECT_EQ(Store().ValidateConstraints(),
              QStringLiteral("Assembly MVP validation found 1 issues/warnings.\n[Warn] mvp_1 is currently unsatisfied."));
    ASSERT_TRUE(Store().RunSolveCommand(&message)) << message.toStdString();
    // The picked faces are mated: B's face now lies centred on A's top face, and its
    // reference follows B's move.
    const AssemblyMvpConstraint record = Store().Constraints().front();
    // Both face centres now meet at (5, 5, 2), the centre of A's top face.
    EXPECT_AT(AssemblyGeometryHelper::GetFaceCenter(record.refGeomB), 5, 5, 2);
    EXPECT_AT(AssemblyGeometryHelper::GetFaceCenter(record.refGeomA), 5, 5, 2);
    // B's bottom face rests at z = 2 and B is 4 tall, so its centre is at (5, 5, 4).
    EXPECT_NEAR(Centre("B").X(), 5, 1e-6);
    EXPECT_NEAR(Centre("B").Y(), 5, 1e-6);
    // On A, not turned over into it.
    EXPECT_NEAR(Centre("B").Z(), 4, 1e-6);
    // Box centres differ, so judging by them would flag the contact.
    EXPECT_GT(Centre("B").Distance(Centre("A")), 0.5);
    // Validation judges face records by the faces, so the mated pair reports no issues.
    EXPECT_EQ(Store().ValidateConstraints(), QStringLiteral("Assembly MVP validation: no issues found."));
}

TEST_F(AssemblyDocument, FacesAlreadyStackedAreACoincidentMateMet)
{
    // A's top face and B's bottom face both lie at z = 10, centred at x = y = 5.
    const TDF_Label a = Box("A", 0, 0, 0, 10, 10, 10);
    const TDF_Label b = Box("B", 0, 0, 10, 10, 10, 10);
    Select({Face(a, gp_Dir(0, 0, 1)), Face(b, gp_Dir(0, 0, -1))});
    QString message;
    ASSERT_TRUE(Store().AddCoincidentFromSelection(&message)) << message.toStdString();
    // The faces are already mated, so the record is met before any solve.
    EXPECT_EQ(Store().ValidateConstraints(), QStringLiteral("Assembly MVP validation: no issues found."));
    ASSERT_TRUE(Store().RunSolveCommand(&message)) << message.toStdString();
    // Solving leaves B where it was, centred at (5, 5, 15).
    EXPECT_AT(Centre("B"), 5, 5, 15);
}

TEST_F(AssemblyDocument, NewIdsFollowTheLoadedOnes)
{
    Cube("A", 0, 0, 0);
    // Only mvp_7 has the form mvp_ followed by a number, so the next id is mvp_8; mvp_x2 and foo
    // do not count.
    Load(R"([{"id":"mvp_7"},{"id":"mvp_x2"},{"id":"foo"}])");
    Select({Shape("A")});
    ASSERT_TRUE(Store().AddFixFromSelection(nullptr));
    EXPECT_EQ(Store().Constraints().back().id, "mvp_8");
    // Undo gives the number back; redo brings the same record.
    ASSERT_TRUE(Store().Undo(nullptr));
    ASSERT_TRUE(Store().Redo(nullptr));
    // Redo brings back the same record with the same id.
    EXPECT_EQ(Store().Constraints().back().id, "mvp_8");
    ASSERT_TRUE(Store().Undo(nullptr));
    ASSERT_TRUE(Store().AddFixFromSelection(nullptr));
    // After an undo, the number is given out again to the next add.
    EXPECT_EQ(Store().Constraints().back().id, "mvp_8");
}

} // namespace test_assembly_solve_cpp
