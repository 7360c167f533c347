// The property-object registry and its change announcements.
#include "CommandTestSupport.h"

#include "OvraPropertyManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_property_manager_cpp {

// A change notification for a name that is not registered emits nothing.
TEST(PropertyManager, AnnouncesRegisteredObjectsOnly)
{
    command_test::StartWithDocument();
    Ovra::OvraPropertyManager* manager = Ovra::OvraPropertyManager::Instance();
    QSignalSpy registered(manager, &Ovra::OvraPropertyManager::propertyObjectRegistered);
    QSignalSpy unregistered(manager, &Ovra::OvraPropertyManager::propertyObjectUnregistered);
    QSignalSpy changed(manager, &Ovra::OvraPropertyManager::propertyValueChanged);

    manager->NotifyPropertyObjectChanged(QStringLiteral("geometry_Box1"));
    EXPECT_EQ(changed.count(), 0);

    // Registration takes a shared pointer to the object and announces the name once.
    manager->RegisterPropertyObject(QStringLiteral("geometry_Box1"), QSharedPointer<QObject>(new QObject));
    ASSERT_EQ(registered.count(), 1);
    EXPECT_EQ(registered[0][0].toString(), QStringLiteral("geometry_Box1"));
    manager->NotifyPropertyObjectChanged(QStringLiteral("geometry_Box1"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("geometry_Box1"));
    // A bare change notification carries only the name; the other three arguments are two empty
    // strings and an invalid QVariant.
    EXPECT_TRUE(changed[0][1].toString().isEmpty());
    EXPECT_TRUE(changed[0][2].toString().isEmpty());
    EXPECT_FALSE(changed[0][3].value<QVariant>().isValid());

    manager->UnregisterPropertyObject(QStringLiteral("geometry_Box1"));
    // Unregistering twice announces only once.
    manager->UnregisterPropertyObject(QStringLiteral("geometry_Box1"));
    EXPECT_EQ(unregistered.count(), 1);
    manager->NotifyPropertyObjectChanged(QStringLiteral("geometry_Box1"));
    // After unregistration, notifications for the name are dropped again, so the count stays at 1.
    EXPECT_EQ(changed.count(), 1);
}

} // namespace test_property_manager_cpp
