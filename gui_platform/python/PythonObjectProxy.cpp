// The Python face of a published QObject: attribute lookup over the meta-object, calls that
// pick an overload by argument count and convertibility, and signals that call Python.

#include "PythonBridgeInternal.h"

#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace OvraPython {

namespace {

// The first method index past QObject's own (destroyed, deleteLater, ...), which Python
// does not see.
int FirstExposedIndex()
{
    // SignalReceiver has no moc of its own, so this same index is also the one its connections
    // target and its qt_metacall answers.
    return QObject::staticMetaObject.methodCount();
}

// Signals and Q_INVOKABLE methods are exposed whatever their access, but slots only when public,
// so a protected slot is neither listed by __dir__ nor callable. Constructors are never exposed.
bool IsExposed(const QMetaMethod& method)
{
    switch (method.methodType()) {
    case QMetaMethod::Signal:
    case QMetaMethod::Method:
        return true;
    case QMetaMethod::Slot:
        return method.access() == QMetaMethod::Public;
    default:
        return false;
    }
}

// Method indices run across the whole class hierarchy, so inherited members are found too.
// Overloads come back in index order, base class first, and the list holds only signals or only
// non-signals, as the flag asks.
std::vector<QMetaMethod> MembersNamed(const QMetaObject* meta, const QByteArray& name,
                                      bool signals)
{
    std::vector<QMetaMethod> found;
    for (int i = FirstExposedIndex(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (!IsExposed(method) || method.name() != name)
            continue;
        if ((method.methodType() == QMetaMethod::Signal) == signals)
            found.push_back(method);
    }
    return found;
}

QString ClassName(const QMetaObject* meta)
{
    return QString::fromLatin1(meta->className());
}

// Storage for one call's arguments and result, each created for its exact Qt type.
class CallFrame
{
public:
    // Each value is destroyed with the type it was created with, kept in parallel in m_types. Void
    // slots were never allocated and are left alone.
    ~CallFrame()
    {
        for (size_t i = 0; i < m_values.size(); ++i)
            if (m_values[i])
                QMetaType(m_types[i]).destroy(m_values[i]);
    }

    void* Add(int typeId)
    {
        m_types.push_back(typeId);
        // Index 0 must be the result slot in QMetaObject's calling convention, and a null result
        // slot tells the callee to drop the return value. Callers therefore add the result before
        // any argument.
        m_values.push_back(typeId == QMetaType::Void ? nullptr : QMetaType(typeId).create());
        return m_values.back();
    }

    void** Arguments() { return m_values.data(); }
    void* At(size_t index) const { return m_values[index]; }

private:
    std::vector<int> m_types;
    std::vector<void*> m_values;
};

struct ObjectProxy
{
    QPointer<QObject> object;
    const QMetaObject* meta = nullptr; // kept so that a gone object still lists its members
    QString name;
};

struct MethodProxy
{
    QPointer<QObject> object;
    const QMetaObject* meta = nullptr;
    QByteArray name;
};

struct SignalProxy
{
    QPointer<QObject> object;
    QMetaMethod signal;
};

QString DestroyedText(const QMetaObject* meta, const QByteArray& member)
{
    return QStringLiteral("%1.%2(): the %1 object has been destroyed")
        .arg(ClassName(meta), QString::fromLatin1(member));
}

[[noreturn]] void RaiseType(const QString& text)
{
    throw py::type_error(text.toStdString());
}

// The distinct counts come in ascending set order: {1} gives "1", and {0, 2, 3} gives "0, 2 or 3".
QString CountText(const std::set<int>& counts)
{
    QStringList parts;
    for (int count : counts)
        parts << QString::number(count);
    if (parts.size() == 1)
        return parts.front();
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Tries the overloads of the name on the object's current class in index order. It calls the first
// one whose parameter count equals the number of Python arguments and whose arguments all convert.
// The counts seen and the last conversion failure decide the TypeError when no overload fits.
py::object CallMethod(const MethodProxy& proxy, const py::args& args, const py::kwargs& kwargs)
{
    const QString label = QString::fromLatin1(proxy.name) + QStringLiteral("()");
    if (kwargs && py::len(kwargs) > 0)
        RaiseType(QStringLiteral("%1 takes no keyword arguments").arg(label));
    QObject* object = proxy.object.data();
    if (!object)
        throw std::runtime_error(DestroyedText(proxy.meta, proxy.name).toStdString());

    const int given = static_cast<int>(py::len(args));
    std::set<int> counts;
    QString reason;
    for (const QMetaMethod& method : MembersNamed(object->metaObject(), proxy.name, false)) {
        counts.insert(method.parameterCount());
        if (method.parameterCount() != given)
            continue;
        auto frame = std::make_unique<CallFrame>();
        const int resultType = method.returnMetaType().id();
        // A result type that Python cannot represent is stored as Void so the frame can still be
        // built. Such an overload is refused once its arguments have converted, before any call is
        // made.
        frame->Add(resultType == QMetaType::Void || IsConvertibleType(resultType)
                       ? resultType
                       : static_cast<int>(QMetaType::Void));
        bool converted = true;
        // Arguments are added after the result, so argument i sits at frame index i + 1. A failure
        // records its reason and the outer loop moves on to the next overload.
        for (int i = 0; i < given && converted; ++i) {
            const int typeId = method.parameterMetaType(i).id();
            if (!IsConvertibleType(typeId)) {
                reason = QStringLiteral("parameter %1 has the type %2, which Python cannot give")
                             .arg(i + 1)
                             .arg(QString::fromLatin1(method.parameterTypeName(i)));
                converted = false;
                break;
            }
            QString why;
            if (!PythonToValue(args[static_cast<size_t>(i)], typeId, frame->Add(typeId), &why)) {
                reason = QStringLiteral("argument %1: %2").arg(i + 1).arg(why);
                converted = false;
            }
        }
        if (!converted)
            continue;
        // This raises instead of trying further overloads, because an overload whose arguments all
        // fit has already been chosen.
        if (resultType != QMetaType::Void && !IsConvertibleType(resultType))
            RaiseType(QStringLiteral("%1 returns %2, which has no Python form")
                          .arg(label, QString::fromLatin1(method.typeName())));
        {
            // The method may run for long or come back into Python: let the lock go.
            py::gil_scoped_release release;
            QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, method.methodIndex(),
                                  frame->Arguments());
        }
        return ValueToPython(resultType, frame->At(0));
    }
    // Example: with overloads taking 1 and 3 parameters, a call with 2 arguments raises "f() takes
    // 1 or 3 positional arguments (2 given)". If a 2-parameter overload exists but its arguments
    // fail to convert, the last conversion reason is raised instead.
    if (counts.find(given) == counts.end())
        RaiseType(QStringLiteral("%1 takes %2 positional arguments (%3 given)")
                      .arg(label, CountText(counts))
                      .arg(given));
    RaiseType(QStringLiteral("%1: %2").arg(label, reason));
}

// Carries one signal to one Python callable. It has no moc of its own: the connection names
// the first method index past QObject's, which qt_metacall below answers.
class SignalReceiver : public QObject
{
public:
    SignalReceiver(QObject* sender, const QMetaMethod& signal, py::object callable)
        : m_sender(sender), m_signal(signal), m_callable(std::move(callable))
    {
    }

    ~SignalReceiver() override
    {
        // Once the interpreter has shut down, the reference is abandoned without a decrement.
        // Otherwise the GIL is taken so that the reference can be dropped.
        if (Py_IsInitialized()) {
            py::gil_scoped_acquire lock;
            m_callable = py::object();
        } else {
            m_callable.release();
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        // QObject::qt_metacall consumes QObject's own indices and returns the rest relative to
        // this class. Remainder 0 is the connection's target, and id - 1 reports that index as
        // consumed.
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id == 0)
            Deliver(arguments);
        return id - 1;
    }

    bool Matches(QObject* sender, int signalIndex, const py::handle callable) const
    {
        if (m_sender.data() != sender || m_signal.methodIndex() != signalIndex)
            return false;
        // A null callable matches every receiver for this sender and signal, which is how
        // disconnect() with no argument drops them all.
        if (!callable)
            return true;
        // Equality is Python ==, and a comparison that raises counts as no match, with the error
        // cleared.
        const int equal = PyObject_RichCompareBool(m_callable.ptr(), callable.ptr(), Py_EQ);
        if (equal < 0)
            PyErr_Clear();
        return equal == 1;
    }

    // Ends the connection now; the receiver goes at once, or after the call it is delivering.
    void Retire()
    {
        QMetaObject::disconnect(m_sender.data(), m_signal.methodIndex(), this, FirstExposedIndex());
        m_retired = true;
        // While Deliver is still running on this object it cannot be freed, so deletion waits for
        // the event loop. m_retired keeps a delivery that is already queued from calling Python in
        // the meantime.
        if (m_delivering > 0)
            deleteLater();
        else
            delete this;
    }

    bool IsRetired() const { return m_retired; }

private:
    void Deliver(void** arguments)
    {
        if (!Py_IsInitialized() || m_retired)
            return;
        py::gil_scoped_acquire lock;
        // Held here, as the callback may disconnect itself and so retire this receiver.
        const py::object callable = m_callable;
        ++m_delivering;
        try {
            // arguments[0] is the signal's return slot, so parameter i is read from arguments[i +
            // 1].
            py::tuple values(m_signal.parameterCount());
            for (int i = 0; i < m_signal.parameterCount(); ++i)
                values[static_cast<size_t>(i)] =
                    ValueToPython(m_signal.parameterMetaType(i).id(), arguments[i + 1]);
            callable(*values);
        } catch (py::error_already_set& error) {
            // A callback's failure is reported and stays there: the emitter goes on.
            WriteStderr(ErrorText(error));
        } catch (const std::exception& error) {
            WriteStderr(QString::fromUtf8(error.what()) + QLatin1Char('\n'));
        }
        --m_delivering;
    }

    int m_delivering = 0;
    bool m_retired = false;

    QPointer<QObject> m_sender;
    QMetaMethod m_signal;
    py::object m_callable;
};

std::vector<QPointer<SignalReceiver>>& Receivers()
{
    // Receivers are watched through QPointer, so one deleted after its sender's destroyed signal
    // shows up here as null.
    static std::vector<QPointer<SignalReceiver>> receivers;
    return receivers;
}

void DropDeadReceivers()
{
    auto& receivers = Receivers();
    // Drops deleted receivers and also retired ones that are still waiting for deleteLater.
    receivers.erase(std::remove_if(receivers.begin(), receivers.end(),
                                   [](const QPointer<SignalReceiver>& r) {
                                       return r.isNull() || r->IsRetired();
                                   }),
                    receivers.end());
}

bool ConnectSignal(const SignalProxy& proxy, py::object callable)
{
    QObject* sender = proxy.object.data();
    const QByteArray name = proxy.signal.name();
    if (!sender)
        throw std::runtime_error(DestroyedText(proxy.signal.enclosingMetaObject(), name).toStdString());
    if (!PyCallable_Check(callable.ptr()))
        RaiseType(QStringLiteral("%1.connect(): the argument must be callable")
                      .arg(QString::fromLatin1(name)));
    // Every parameter is checked at connect time, so a signal that Python could not receive fails
    // here rather than on each emission.
    for (int i = 0; i < proxy.signal.parameterCount(); ++i)
        if (!IsConvertibleType(proxy.signal.parameterMetaType(i).id()))
            RaiseType(QStringLiteral("%1 carries a %2, which has no Python form")
                          .arg(QString::fromLatin1(name),
                               QString::fromLatin1(proxy.signal.parameterTypeName(i))));
    DropDeadReceivers();
    auto* receiver = new SignalReceiver(sender, proxy.signal, std::move(callable));
    // The receiver lives on this (the GUI) thread, so a signal from elsewhere is queued here.
    if (!QMetaObject::connect(sender, proxy.signal.methodIndex(), receiver, FirstExposedIndex(),
                              Qt::AutoConnection)) {
        delete receiver;
        return false;
    }
    // When the sender dies its receiver follows through deleteLater, and its entry then turns null
    // and is pruned.
    QObject::connect(sender, &QObject::destroyed, receiver, &QObject::deleteLater);
    Receivers().emplace_back(receiver);
    return true;
}

bool DisconnectSignal(const SignalProxy& proxy, const py::handle callable)
{
    QObject* sender = proxy.object.data();
    if (!sender)
        return false;
    DropDeadReceivers();
    // Matches are collected first and retired afterwards, so no receiver is deleted while the list
    // is being walked. Their entries go on a later DropDeadReceivers.
    std::vector<SignalReceiver*> doomed;
    for (const auto& receiver : Receivers())
        if (!receiver->IsRetired() && receiver->Matches(sender, proxy.signal.methodIndex(), callable))
            doomed.push_back(receiver.data());
    DropDeadReceivers();
    for (SignalReceiver* receiver : doomed)
        receiver->Retire();
    // The result is false when nothing matched, and also when the sender is already gone.
    return !doomed.empty();
}

QStringList MemberNames(const QMetaObject* meta)
{
    QSet<QString> names;
    // A name shared by several overloads, or by a signal and a method, collapses to one entry. The
    // sorted list feeds __dir__.
    for (int i = FirstExposedIndex(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (IsExposed(method))
            names.insert(QString::fromLatin1(method.name()));
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

py::object GetAttribute(const ObjectProxy& proxy, const std::string& attribute)
{
    const QByteArray name = QByteArray::fromStdString(attribute);
    // Double-underscore names are never looked up as members, so Python's own protocol lookups
    // fall through to AttributeError. The stored meta-object is used, so lookup still works after
    // the object is gone, and only the proxy's call raises.
    if (!name.startsWith("__")) {
        const std::vector<QMetaMethod> signals = MembersNamed(proxy.meta, name, true);
        // A signal takes precedence over a method of the same name. Of several signal overloads,
        // only the first in index order is used.
        if (!signals.empty())
            return py::cast(SignalProxy{proxy.object, signals.front()});
        if (!MembersNamed(proxy.meta, name, false).empty())
            return py::cast(MethodProxy{proxy.object, proxy.meta, name});
    }
    throw py::attribute_error(QStringLiteral("'%1' object has no attribute '%2'")
                                  .arg(ClassName(proxy.meta), QString::fromStdString(attribute))
                                  .toStdString());
}

} // namespace

void RegisterBridgeTypes(py::module_& module)
{
    py::class_<ObjectProxy>(module, "QObjectProxy")
        .def("__getattr__", &GetAttribute)
        .def("__dir__",
             [](const ObjectProxy& proxy) {
                 py::list names;
                 for (const QString& name : MemberNames(proxy.meta))
                     names.append(py::str(name.toStdString()));
                 return names;
             })
        .def("__repr__", [](const ObjectProxy& proxy) {
            return QStringLiteral("<%1 %2 '%3'>")
                .arg(ClassName(proxy.meta),
                     proxy.object ? QStringLiteral("object") : QStringLiteral("object (destroyed)"),
                     proxy.name)
                .toStdString();
        });

    py::class_<MethodProxy>(module, "QMethodProxy")
        .def("__call__", &CallMethod)
        .def("__repr__", [](const MethodProxy& proxy) {
            return QStringLiteral("<method %1.%2>")
                .arg(ClassName(proxy.meta), QString::fromLatin1(proxy.name))
                .toStdString();
        });

    py::class_<SignalProxy>(module, "QSignalProxy")
        .def("connect", &ConnectSignal, py::arg("callable"))
        .def(
            "disconnect",
            [](const SignalProxy& proxy, py::object callable) {
                // None becomes a null handle, which Matches treats as every callable.
                return DisconnectSignal(proxy, callable.is_none() ? py::handle() : callable);
            },
            py::arg("callable") = py::none())
        .def("__repr__", [](const SignalProxy& proxy) {
            return QStringLiteral("<signal %1>")
                .arg(QString::fromLatin1(proxy.signal.methodSignature()))
                .toStdString();
        });
}

py::object MakeObjectProxy(QObject* object, const QString& name)
{
    // object must not be null. The meta-object is taken now so that __dir__, __repr__ and
    // attribute lookup keep working after the object is destroyed.
    return py::cast(ObjectProxy{object, object->metaObject(), name});
}

} // namespace OvraPython
