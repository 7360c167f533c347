// The first forms of the trees, the property manager, the assembly store and the property
// grid that the commands reach.

#include "CommandTestSupport.h"

#include "AssemblyMvpStore.h"
#include "FeatureHistoryManager.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGroupDataMgr.h"
#include "OvraPropertyGrid.h"
#include "OvraPropertyManager.h"
#include "ProjectState.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_tree_standins_cpp {

using namespace command_test;

// A feature added to the history appears in the tree's shown ids and is gone again after its
// removal. The group tree lists the stored groups by name, so walls, stored before beams, still
// comes after it.
TEST(TreeStandIns, FeatureAndGroupTreesFollowTheirStores)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    OvraFeatureTreeMgr features;
    const int a = FeatureHistoryManager::GetInstance().AddFeature("Solid", "A", CommitBox(doc, 1.0), {});
    // The tree is only compared after a Refresh, so each change to the store here is followed by
    // one.
    features.Refresh();
    EXPECT_EQ(features.GetShownFeatureIds(), (std::set<int>{a}));
    FeatureHistoryManager::GetInstance().RemoveFeature(a);
    features.Refresh();
    EXPECT_TRUE(features.GetShownFeatureIds().empty());

    OvraGeometryGroupTreeMgr groups;
    OvraGroupDataMgr::GetInstance()->SetGroupData("walls", {});
    OvraGroupDataMgr::GetInstance()->SetGroupData("beams", {});
    groups.ReloadGroups();
    EXPECT_EQ(groups.GetShownGroups(), (std::vector<std::string>{"beams", "walls"}));
}

TEST(TreeStandIns, PropertyManagerSignalsOnlyRegisteredObjects)
{
    StartWithDocument();
    Ovra::OvraPropertyManager* manager = Ovra::OvraPropertyManager::Instance();
    // Instance returns the same object on each call, so the connection below is made to the one
    // manager the commands reach.
    EXPECT_EQ(manager, Ovra::OvraPropertyManager::Instance());
    QStringList seen;
    QObject::connect(manager, &Ovra::OvraPropertyManager::propertyObjectChanged,
                     [&seen](const QString& id) { seen << id; });
    manager->NotifyPropertyObjectChanged(QStringLiteral("geometry_Box1"));
    manager->RegisterPropertyObject(QStringLiteral("geometry_Box1"));
    manager->NotifyPropertyObjectChanged(QStringLiteral("geometry_Box1"));
    manager->UnregisterPropertyObject(QStringLiteral("geometry_Box1"));
    manager->NotifyPropertyObjectChanged(QStringLiteral("geometry_Box1"));
    // Of the three notifications, only the one between register and unregister is signalled, so
    // seen holds the id once.
    EXPECT_EQ(seen, QStringList{QStringLiteral("geometry_Box1")});
}

TEST(TreeStandIns, EmptyAssemblyStoreSucceedsAndClearsTheMessage)
{
    // A saved project without constraints: nothing to load, nothing to write, nothing to solve.
    ProjectState::SetCurrentProjectPath(QStringLiteral("model.xml"));
    AssemblyMvpStore& store = AssemblyMvpStore::Instance();
    // Each call gets the message preset to old, so an empty message afterwards shows that the call
    // cleared it rather than left it alone.
    QString message = QStringLiteral("old");
    EXPECT_TRUE(store.AutoLoadProjectSidecar(&message));
    EXPECT_TRUE(message.isEmpty());
    message = QStringLiteral("old");
    EXPECT_TRUE(store.SyncProjectSidecar(&message));
    EXPECT_TRUE(message.isEmpty());
    message = QStringLiteral("old");
    EXPECT_TRUE(store.AutoSolveAfterTransform(QStringLiteral("Move"), &message));
    EXPECT_TRUE(message.isEmpty());
    // A null message pointer is accepted, and the call still succeeds.
    EXPECT_TRUE(store.AutoSolveAfterTransform(QStringLiteral("Move"), nullptr));
    store.Clear();
    EXPECT_TRUE(store.IsEmpty());
}

TEST(TreeStandIns, PropertyGridClearsItsRows)
{
    StartWithDocument();
    OvraPropertyGrid grid;
    grid.addProperty(QStringLiteral("Name"), QStringLiteral("row"), OvraPropertyType::String);
    ASSERT_TRUE(grid.getPropertyValue(QStringLiteral("Name")).isValid());
    grid.clear();
    // After clear the row is gone, so reading its value gives an invalid QVariant instead of the
    // stored text.
    EXPECT_FALSE(grid.getPropertyValue(QStringLiteral("Name")).isValid());
}

} // namespace test_tree_standins_cpp
