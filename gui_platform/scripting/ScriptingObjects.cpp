/*
 * Keeps a process-wide list of weak pointers to scripting objects, adding each object at most once
 * and dropping destroyed ones. Callers can reach every live object, for example to clear each
 * one's command history before a document goes away.
 */
#include "ScriptingObjects.h"

#include <QMetaObject>
#include <QPointer>

namespace ScriptingObjects {

namespace {

// GUI thread only, like the objects themselves.
QList<QPointer<QObject>>& registry()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

} // namespace

void Register(QObject* scriptingObject)
{
    if (!scriptingObject)
        return;
    QList<QPointer<QObject>>& objects = registry();
    // Prunes the entries whose objects were destroyed, so the list does not fill with null
    // pointers.
    objects.removeAll(QPointer<QObject>());
    for (const QPointer<QObject>& object : objects) {
        if (object == scriptingObject)
            return;
    }
    objects.append(QPointer<QObject>(scriptingObject));
}

QList<QObject*> Live()
{
    QList<QObject*> alive;
    for (const QPointer<QObject>& object : registry()) {
        if (object)
            alive.append(object.data());
    }
    return alive;
}

void ForgetDocument(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return;
    // The slot is called by name and synchronously; the result of invokeMethod is not checked.
    for (QObject* object : Live())
        QMetaObject::invokeMethod(object, "resetCommandHistory", Qt::DirectConnection);
}

} // namespace ScriptingObjects
