#pragma once
// The embedded Python interpreter: one per process, used from the GUI thread. Everything that
// runs Python (console, script editor, start-up scripts) goes through these calls and shares
// the interpreter's one main module. The global interpreter lock is held only inside these
// calls and is let go while a published object's C++ method runs, so that method may come
// back into the bridge.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

class OVRA_GUI_PLATFORM_EXPORT OvraPythonBridge
{
public:
    struct EvalResult
    {
        bool ok = false;
        QString error; // the traceback of the exception that ended the code
    };

    // Receives what Python writes to sys.stdout or sys.stderr, piece by piece as written.
    using OutputHook = std::function<void(const QString& text)>;

    OvraPythonBridge() = delete;

    // Starts the interpreter once; later calls only report whether it runs. The interpreter
    // honours PYTHONHOME and PYTHONPATH, imports no site module and leaves the process's
    // signal handlers alone.
    static bool Initialize();
    static bool IsInitialized();

    // Runs code as the body of a module in __main__. Never throws: a Python exception
    // (SystemExit included) gives ok false with its traceback, which is also written to the
    // stderr hook.
    static EvalResult EvalFile(const QString& code);

    static bool HasMainModule();

    // The value of a name of __main__; invalid when the name is absent, bound to None or to
    // a value that has no Qt form.
    static QVariant ReadVariable(const QString& name);

    // Binds name in __main__ to a proxy of object. The proxy offers the object's public slots,
    // invokable methods and signals (not those QObject itself declares), holds the object
    // weakly and raises RuntimeError on a call once the object is gone.
    static bool PublishObject(const QString& name, QObject* object);

    // An empty hook restores the default, the process's own stream.
    static void SetStdoutHook(OutputHook hook);
    static void SetStderrHook(OutputHook hook);
};
