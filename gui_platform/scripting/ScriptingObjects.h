#pragma once
// The scripting objects alive in the process (the console's, each automation service's), so
// that whoever replaces the document can reach every one of their histories.

#include "ovra_gui_platform_export.h"

#include <QList>
#include <QObject>

#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>

namespace ScriptingObjects {

// Adds the object once; it leaves the list when it is destroyed.
OVRA_GUI_PLATFORM_EXPORT void Register(QObject* scriptingObject);
// The registered objects still alive, oldest first.
OVRA_GUI_PLATFORM_EXPORT QList<QObject*> Live();
// Before the document closes: every live object's history goes (its commands hold the
// document's transactions, which cannot be released once it is closed).
OVRA_GUI_PLATFORM_EXPORT void ForgetDocument(const Handle(TDocStd_Document)& doc);

} // namespace ScriptingObjects
