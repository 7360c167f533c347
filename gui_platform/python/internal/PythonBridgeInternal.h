#pragma once
// What the bridge's translation units share: the Python/Qt value conversions, the object
// proxies and the error text of a failed Python call. Include before any Qt header, so that
// Python's headers come first.

#include <pybind11/pybind11.h>

#include <QString>
#include <QVariant>

namespace OvraPython {

namespace py = pybind11;

// Types a published method may take or return; void only as a result.
bool IsConvertibleType(int typeId);

// Python value -> Qt value of typeId, written into storage created for that type. False with
// a reason when the value has no such form (a lone str for a string list, an int out of
// range, a dict with a non-str key...).
bool PythonToValue(py::handle value, int typeId, void* storage, QString* why);
bool PythonToVariant(py::handle value, QVariant& out, QString* why);

py::object ValueToPython(int typeId, const void* storage);
// The text of a Python str (unencodable characters replaced); empty for anything else.
QString PythonText(py::handle value);
py::object VariantToPython(const QVariant& value);

// Formats the pending Python exception as a traceback and clears it.
QString TakePendingError();
// The traceback of a caught exception (pybind11 fetched it off the interpreter).
QString ErrorText(py::error_already_set& error);

// Writes to the stderr hook (or the process's stream), with the lock held.
void WriteStderr(const QString& text);

// Registers the proxy and stream types in module (called once while starting).
void RegisterBridgeTypes(py::module_& module);
py::object MakeObjectProxy(QObject* object, const QString& name);

} // namespace OvraPython
