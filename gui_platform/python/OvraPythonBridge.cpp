// Starting the interpreter, running code in __main__ and the stdout/stderr hooks.

#include "PythonBridgeInternal.h"

#include <pybind11/embed.h>

#include "OvraPythonBridge.h"

#include <QByteArray>
#include <QObject>

#include <cstdio>
#include <utility>

namespace py = pybind11;

namespace {

// Lives in one function-local static; initialized turns true only through Initialize, and an empty
// hook means the process's own stream.
struct BridgeState
{
    bool initialized = false;
    OvraPythonBridge::OutputHook stdoutHook;
    OvraPythonBridge::OutputHook stderrHook;
};

BridgeState& State()
{
    static BridgeState state;
    return state;
}

// Encodes as UTF-8 and flushes at once, so each piece Python writes appears when written rather
// than when the C buffer fills.
void WriteProcessStream(FILE* stream, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
    std::fflush(stream);
}

void WriteStream(bool error, const QString& text)
{
    // Copied so that a hook may replace itself while it runs.
    const OvraPythonBridge::OutputHook hook = error ? State().stderrHook : State().stdoutHook;
    if (hook)
        hook(text);
    else
        WriteProcessStream(error ? stderr : stdout, text);
}

// What sys.stdout and sys.stderr are: a text stream whose writes go to the hooks.
struct HookStream
{
    // Chooses the stream in WriteStream: true for the sys.stderr instance, false for sys.stdout.
    bool error = false;
};

// The dictionary is borrowed, so callers neither release it nor keep it past the lock they must
// hold; null when __main__ is absent from sys.modules or is not a module.
PyObject* MainDict()
{
    PyObject* modules = PyImport_GetModuleDict();
    PyObject* main = modules ? PyDict_GetItemString(modules, "__main__") : nullptr;
    return main && PyModule_Check(main) ? PyModule_GetDict(main) : nullptr;
}

// The interpreter starts, the bridge module is built and entered in sys.modules, sys.stdout and
// sys.stderr are replaced and __main__ is made sure of, and only then is the lock let go. A
// failure after the start is printed, but the result is still true because the interpreter runs.
bool StartInterpreter()
{
    PyConfig config;
    // The full configuration, unlike pybind11's isolated default, reads PYTHONHOME and
    // PYTHONPATH, which the application sets for its bundled Python.
    PyConfig_InitPythonConfig(&config);
    config.site_import = 0;
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    try {
        // The program's folder is not put on sys.path: nothing there is meant to be imported.
        py::initialize_interpreter(&config, 0, nullptr, false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Python could not start: %s\n", error.what());
        return false;
    }

    try {
        // PyModule_New gives a new reference, which the module object takes over; entering it in
        // sys.modules lets scripts import _ovra_bridge although no file backs it.
        py::module_ bridge = py::reinterpret_steal<py::module_>(PyModule_New("_ovra_bridge"));
        py::class_<HookStream>(bridge, "HookStream")
            .def("write",
                 [](const HookStream& stream, py::object text) {
                     // Behaves like a text stream's write: anything but str raises TypeError, and
                     // the count returned is the string's length.
                     if (!py::isinstance<py::str>(text))
                         throw py::type_error("write() argument must be str");
                     WriteStream(stream.error, OvraPython::PythonText(text));
                     return py::len(text);
                 })
            .def("flush", [](const HookStream&) {})
            .def("isatty", [](const HookStream&) { return false; })
            .def("writable", [](const HookStream&) { return true; })
            .def_property_readonly("encoding", [](const HookStream&) { return "utf-8"; });
        OvraPython::RegisterBridgeTypes(bridge);
        py::module_::import("sys").attr("modules")["_ovra_bridge"] = bridge;

        py::module_ sys = py::module_::import("sys");
        sys.attr("stdout") = py::cast(HookStream{false});
        sys.attr("stderr") = py::cast(HookStream{true});
        // Makes sure __main__ exists, so MainDict finds it in later calls.
        PyImport_AddModule("__main__");
    } catch (py::error_already_set& error) {
        std::fprintf(stderr, "Python could not be prepared: %s\n", error.what());
    }
    // From here on the lock is taken by each bridge call.
    PyEval_SaveThread();
    return true;
}

} // namespace

namespace OvraPython {

// Empty when no exception is pending; otherwise the exception is taken out of the interpreter,
// leaving the error indicator clear, and formatted as format_exception prints it.
QString TakePendingError()
{
    if (!PyErr_Occurred())
        return QString();
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // Normalizing makes the value an exception instance even when only a type was raised.
    PyErr_NormalizeException(&type, &value, &traceback);
    py::object typeObject = py::reinterpret_steal<py::object>(type);
    py::object valueObject = py::reinterpret_steal<py::object>(value);
    py::object tracebackObject = py::reinterpret_steal<py::object>(traceback);
    // format_exception is handed objects, so missing parts become None rather than null handles.
    if (!tracebackObject)
        tracebackObject = py::none();
    if (!valueObject)
        valueObject = py::none();
    QString text;
    try {
        py::object lines = py::module_::import("traceback")
                               .attr("format_exception")(typeObject, valueObject, tracebackObject);
        text = PythonText(py::str("").attr("join")(lines));
    } catch (py::error_already_set&) {
        // When formatting fails, the value's str is used, and when that fails too, a fixed text;
        // each fallback first clears the error it caused.
        PyErr_Clear();
        try {
            text = PythonText(py::str(valueObject));
        } catch (py::error_already_set&) {
            PyErr_Clear();
            text = QStringLiteral("Python error");
        }
    }
    return text;
}

// restore hands the exception back to the interpreter, so TakePendingError formats and clears it
// like any pending one.
QString ErrorText(py::error_already_set& error)
{
    error.restore();
    return TakePendingError();
}

void WriteStderr(const QString& text)
{
    WriteStream(true, text);
}

} // namespace OvraPython

bool OvraPythonBridge::Initialize()
{
    // Only a successful start returns early; after a failure the checks run again on the next
    // call.
    if (State().initialized)
        return true;
    if (Py_IsInitialized())
        return false; // someone else's interpreter: not ours to configure
    State().initialized = StartInterpreter();
    return State().initialized;
}

bool OvraPythonBridge::IsInitialized()
{
    return State().initialized;
}

OvraPythonBridge::EvalResult OvraPythonBridge::EvalFile(const QString& code)
{
    EvalResult result;
    if (!IsInitialized()) {
        result.error = QStringLiteral("Python environment not initialized");
        return result;
    }
    py::gil_scoped_acquire lock;
    PyObject* globals = MainDict();
    if (!globals) {
        result.error = QStringLiteral("Python has no main module");
        return result;
    }
    const QByteArray source = code.toUtf8();
    // An embedded null byte would end the C string early and run only part of the code, so such
    // source is refused with a message in Python's wording, also sent to the stderr hook.
    if (source.contains('\0')) {
        result.error = QStringLiteral("ValueError: source code string cannot contain null bytes\n");
        OvraPython::WriteStderr(result.error);
        return result;
    }
    // Globals and locals are both __main__'s dictionary, so names a run defines stay for later
    // runs and for every other user of the interpreter; success gives a new reference to None.
    PyObject* value = PyRun_StringFlags(source.constData(), Py_file_input, globals, globals, nullptr);
    if (!value) {
        // SystemExit is only one more exception here: it is formatted, never acted on.
        result.error = OvraPython::TakePendingError();
        OvraPython::WriteStderr(result.error);
        return result;
    }
    Py_DECREF(value);
    result.ok = true;
    return result;
}

bool OvraPythonBridge::HasMainModule()
{
    if (!IsInitialized())
        return false;
    py::gil_scoped_acquire lock;
    return MainDict() != nullptr;
}

QVariant OvraPythonBridge::ReadVariable(const QString& name)
{
    if (!IsInitialized())
        return QVariant();
    py::gil_scoped_acquire lock;
    PyObject* globals = MainDict();
    if (!globals)
        return QVariant();
    const QByteArray key = name.toUtf8();
    // Converted before the lock goes, since the borrowed value may be dropped once other Python
    // code runs.
    PyObject* value = PyDict_GetItemString(globals, key.constData()); // borrowed
    if (!value)
        return QVariant();
    QVariant converted;
    if (!OvraPython::PythonToVariant(py::handle(value), converted, nullptr))
        return QVariant();
    return converted;
}

bool OvraPythonBridge::PublishObject(const QString& name, QObject* object)
{
    if (!IsInitialized() || !object || name.isEmpty())
        return false;
    py::gil_scoped_acquire lock;
    PyObject* globals = MainDict();
    if (!globals)
        return false;
    try {
        py::object proxy = OvraPython::MakeObjectProxy(object, name);
        const QByteArray key = name.toUtf8();
        // The dictionary takes its own reference, so the proxy outlives this scope; a name already
        // bound is replaced.
        return PyDict_SetItemString(globals, key.constData(), proxy.ptr()) == 0;
    } catch (py::error_already_set& error) {
        OvraPython::WriteStderr(OvraPython::ErrorText(error));
        return false;
    }
}

void OvraPythonBridge::SetStdoutHook(OutputHook hook)
{
    // Hooks are swapped without the lock; a write already running keeps the copy it took.
    State().stdoutHook = std::move(hook);
}

void OvraPythonBridge::SetStderrHook(OutputHook hook)
{
    State().stderrHook = std::move(hook);
}
