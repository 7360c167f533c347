// Values between Python and Qt. The Qt side is a fixed set of types (texts, integers with
// their ranges, doubles, bools, string lists, variant lists and maps, variants); anything else
// is refused before a method runs rather than guessed at.

#include "PythonBridgeInternal.h"

#include <QMetaType>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <climits>

namespace OvraPython {

namespace {

// Deeper than any real argument; a list that contains itself would otherwise recurse forever.
constexpr int kMaxNesting = 64;

// Names the Python type of value for error messages, e.g. "float" or "list".
QString TypeName(py::handle value)
{
    return QString::fromUtf8(Py_TYPE(value.ptr())->tp_name);
}

// None is read as an empty text and succeeds; otherwise only a str converts. Callers that need a
// real str, such as dict keys and string-list items, test PyUnicode_Check first to keep None out.
bool ToText(py::handle value, QString& out)
{
    if (value.is_none()) {
        out.clear();
        return true;
    }
    if (!PyUnicode_Check(value.ptr()))
        return false;
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (!utf8) {
        PyErr_Clear(); // lone surrogates have no UTF-8 form
        return false;
    }
    out = QString::fromUtf8(utf8, static_cast<qsizetype>(size));
    return true;
}

// The overflow flag catches ints beyond the signed 64-bit range, and the -1 test catches any other
// raised error. The Python error is cleared on failure so no exception stays pending.
bool ToLongLong(py::handle value, long long& out)
{
    if (!PyLong_Check(value.ptr()))
        return false;
    int overflow = 0;
    out = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || (out == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return false;
    }
    return true;
}

// Takes non-negative ints up to 2**64-1; a negative or larger int makes the call raise, and the
// error is cleared.
bool ToULongLong(py::handle value, unsigned long long& out)
{
    if (!PyLong_Check(value.ptr()))
        return false;
    out = PyLong_AsUnsignedLongLong(value.ptr());
    if (out == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear(); // negative or too large
        return false;
    }
    return true;
}

// Only list and tuple count; sets, generators and other iterables are refused.
bool IsSequence(py::handle value)
{
    return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr());
}

// Declared ahead because lists and dicts convert their items through it.
bool ToVariant(py::handle value, QVariant& out, QString* why, int depth);

// The container keeps the caller's depth and its items get depth + 1. out is cleared first and may
// still hold the items converted before a failure.
bool ToVariantList(py::handle value, QVariantList& out, QString* why, int depth)
{
    // The message names the type actually given, e.g. "expected a list or tuple, got set".
    if (!IsSequence(value)) {
        if (why)
            *why = QStringLiteral("expected a list or tuple, got %1").arg(TypeName(value));
        return false;
    }
    out.clear();
    for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
        QVariant converted;
        if (!ToVariant(item, converted, why, depth + 1))
            return false;
        out.append(converted);
    }
    return true;
}

bool ToVariantMap(py::handle value, QVariantMap& out, QString* why, int depth)
{
    if (!PyDict_Check(value.ptr())) {
        if (why)
            *why = QStringLiteral("expected a dict, got %1").arg(TypeName(value));
        return false;
    }
    out.clear();
    PyObject* key = nullptr;
    PyObject* item = nullptr;
    Py_ssize_t position = 0;
    // PyDict_Next hands out borrowed key and value references, so nothing here is released.
    while (PyDict_Next(value.ptr(), &position, &key, &item)) {
        QString name;
        // PyUnicode_Check comes first because ToText would accept a None key.
        if (!PyUnicode_Check(key) || !ToText(key, name)) {
            if (why)
                *why = QStringLiteral("dict keys must be str, got %1").arg(TypeName(key));
            return false;
        }
        QVariant converted;
        if (!ToVariant(item, converted, why, depth + 1))
            return false;
        out.insert(name, converted);
    }
    return true;
}

bool ToVariant(py::handle value, QVariant& out, QString* why, int depth)
{
    // The top value has depth 0 and each list or dict adds one, so an item inside more than 64
    // containers is refused.
    if (depth > kMaxNesting) {
        if (why)
            *why = QStringLiteral("value nested too deeply");
        return false;
    }
    PyObject* object = value.ptr();
    if (value.is_none()) {
        out = QVariant();
        return true;
    }
    // Tested before ints because Python's bool is a subclass of int; otherwise True would arrive
    // as the int 1.
    if (PyBool_Check(object)) {
        out = QVariant(object == Py_True);
        return true;
    }
    if (PyLong_Check(object)) {
        long long number = 0;
        unsigned long long unsignedNumber = 0;
        // Worked cases: 5 becomes an int, 2**40 a qlonglong and 2**63 a qulonglong. 2**64 or
        // -2**63 - 1 fail both readers and give "int out of range".
        if (ToLongLong(value, number)) {
            if (number >= INT_MIN && number <= INT_MAX)
                out = QVariant(static_cast<int>(number));
            else
                out = QVariant(static_cast<qlonglong>(number));
            return true;
        }
        if (ToULongLong(value, unsignedNumber)) {
            out = QVariant(static_cast<qulonglong>(unsignedNumber));
            return true;
        }
        if (why)
            *why = QStringLiteral("int out of range");
        return false;
    }
    if (PyFloat_Check(object)) {
        out = QVariant(PyFloat_AsDouble(object));
        return true;
    }
    if (PyUnicode_Check(object)) {
        QString text;
        if (!ToText(value, text)) {
            if (why)
                *why = QStringLiteral("str without a UTF-8 form");
            return false;
        }
        out = QVariant(text);
        return true;
    }
    if (IsSequence(value)) {
        QVariantList list;
        if (!ToVariantList(value, list, why, depth))
            return false;
        out = QVariant(list);
        return true;
    }
    if (PyDict_Check(object)) {
        QVariantMap map;
        if (!ToVariantMap(value, map, why, depth))
            return false;
        out = QVariant(map);
        return true;
    }
    if (why)
        *why = QStringLiteral("unsupported type %1").arg(TypeName(value));
    return false;
}

// storage must point at a live object of type T; callers pick T from the same typeId they were
// given.
template <typename T> T& As(void* storage)
{
    return *static_cast<T*>(storage);
}

template <typename T> const T& As(const void* storage)
{
    return *static_cast<const T*>(storage);
}

} // namespace

// Exactly the ten types that PythonToValue converts; any other id reaches its default branch.
bool IsConvertibleType(int typeId)
{
    switch (typeId) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariant:
        return true;
    default:
        return false;
    }
}

// Unlike ToText, this never fails on a str: the "replace" handler turns characters with no UTF-8
// form, such as lone surrogates, into '?'. A null handle or a non-str gives an empty text.
QString PythonText(py::handle value)
{
    if (!value || !PyUnicode_Check(value.ptr()))
        return QString();
    py::object bytes = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(value.ptr(), "utf-8", "replace"));
    if (!bytes) {
        PyErr_Clear();
        return QString();
    }
    return QString::fromUtf8(PyBytes_AS_STRING(bytes.ptr()), PyBytes_GET_SIZE(bytes.ptr()));
}

bool PythonToVariant(py::handle value, QVariant& out, QString* why)
{
    return ToVariant(value, out, why, 0);
}

bool PythonToValue(py::handle value, int typeId, void* storage, QString* why)
{
    // Writes the expected-versus-got message and returns false, so a conversion can end with "||
    // fail(...)".
    auto fail = [&](const QString& expected) {
        if (why)
            *why = QStringLiteral("expected %1, got %2").arg(expected, TypeName(value));
        return false;
    };
    PyObject* object = value.ptr();
    switch (typeId) {
    case QMetaType::QString:
        // None is accepted here and stored as an empty text.
        return ToText(value, As<QString>(storage)) || fail(QStringLiteral("str"));
    case QMetaType::Int: {
        long long number = 0;
        if (!PyLong_Check(object))
            return fail(QStringLiteral("int"));
        // An int that fits 64 bits but not 32, such as 2**31, gets the same range message as one
        // beyond 64 bits.
        if (!ToLongLong(value, number) || number < INT_MIN || number > INT_MAX) {
            if (why)
                *why = QStringLiteral("int out of range for a 32-bit integer");
            return false;
        }
        As<int>(storage) = static_cast<int>(number);
        return true;
    }
    case QMetaType::LongLong: {
        long long number = 0;
        if (!PyLong_Check(object))
            return fail(QStringLiteral("int"));
        if (!ToLongLong(value, number)) {
            if (why)
                *why = QStringLiteral("int out of range for a 64-bit integer");
            return false;
        }
        As<qlonglong>(storage) = number;
        return true;
    }
    case QMetaType::ULongLong: {
        unsigned long long number = 0;
        if (!PyLong_Check(object))
            return fail(QStringLiteral("int"));
        if (!ToULongLong(value, number)) {
            if (why)
                *why = QStringLiteral("int out of range for an unsigned 64-bit integer");
            return false;
        }
        As<qulonglong>(storage) = number;
        return true;
    }
    case QMetaType::Double: {
        if (PyFloat_Check(object)) {
            As<double>(storage) = PyFloat_AsDouble(object);
            return true;
        }
        if (!PyLong_Check(object))
            return fail(QStringLiteral("float"));
        // An int is widened to a float. One too big for a double, such as 10**400, makes
        // PyLong_AsDouble raise, and the error is cleared.
        const double number = PyLong_AsDouble(object);
        if (number == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            if (why)
                *why = QStringLiteral("int too large for a float");
            return false;
        }
        As<double>(storage) = number;
        return true;
    }
    case QMetaType::Bool:
        // An int stands for its truth value, as Python itself reads it.
        if (!PyLong_Check(object))
            return fail(QStringLiteral("bool"));
        // PyObject_IsTrue gives 1 for True and any non-zero int, and 0 for False and 0; a float or
        // str is refused above.
        As<bool>(storage) = PyObject_IsTrue(object) == 1;
        return true;
    case QMetaType::QStringList: {
        if (!IsSequence(value))
            return fail(QStringLiteral("a list or tuple of str"));
        QStringList list;
        for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
            QString text;
            // The str test keeps None out, which ToText alone would turn into an empty item.
            if (!PyUnicode_Check(item.ptr()) || !ToText(item, text)) {
                if (why)
                    *why = QStringLiteral("expected a list or tuple of str, got an item of type %1")
                               .arg(TypeName(item));
                return false;
            }
            list.append(text);
        }
        As<QStringList>(storage) = list;
        return true;
    }
    case QMetaType::QVariantList:
        // Containers given directly as parameters start at depth 0.
        return ToVariantList(value, As<QVariantList>(storage), why, 0);
    case QMetaType::QVariantMap:
        return ToVariantMap(value, As<QVariantMap>(storage), why, 0);
    case QMetaType::QVariant:
        return ToVariant(value, As<QVariant>(storage), why, 0);
    default:
        // Reached only for ids that IsConvertibleType rejects; the message names the Qt type.
        if (why)
            *why = QStringLiteral("a parameter of type %1 cannot be given from Python")
                       .arg(QString::fromLatin1(QMetaType(typeId).name()));
        return false;
    }
}

// An invalid variant becomes None. All signed integer kinds widen to long long and unsigned ones
// to unsigned long long before becoming a Python int.
py::object VariantToPython(const QVariant& value)
{
    if (!value.isValid())
        return py::none();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return py::bool_(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return py::int_(static_cast<long long>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return py::int_(static_cast<unsigned long long>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return py::float_(value.toDouble());
    case QMetaType::QString:
        // constData points at the stored object, so these cases reuse ValueToPython's typed
        // conversions.
        return ValueToPython(QMetaType::QString, value.constData());
    case QMetaType::QStringList:
        return ValueToPython(QMetaType::QStringList, value.constData());
    case QMetaType::QVariantList:
        return ValueToPython(QMetaType::QVariantList, value.constData());
    case QMetaType::QVariantMap:
        return ValueToPython(QMetaType::QVariantMap, value.constData());
    // Hash keys become str keys, and values convert recursively.
    case QMetaType::QVariantHash: {
        py::dict dict;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            dict[ValueToPython(QMetaType::QString, &it.key())] = VariantToPython(it.value());
        // std::move hands the dict over as the returned py::object.
        return std::move(dict);
    }
    default:
        // Other values (dates, byte arrays...) go over as their text when they have one.
        if (value.canConvert<QString>()) {
            const QString text = value.toString();
            return ValueToPython(QMetaType::QString, &text);
        }
        return py::none();
    }
}

// typeId must name the type stored at storage. Void gives None, and so does any id not listed.
py::object ValueToPython(int typeId, const void* storage)
{
    switch (typeId) {
    case QMetaType::Void:
        return py::none();
    case QMetaType::QString: {
        // Decoding with "replace" turns bytes that are not valid UTF-8 into U+FFFD instead of
        // failing.
        const QByteArray utf8 = As<QString>(storage).toUtf8();
        return py::reinterpret_steal<py::object>(
            PyUnicode_DecodeUTF8(utf8.constData(), utf8.size(), "replace"));
    }
    case QMetaType::Int:
        return py::int_(As<int>(storage));
    case QMetaType::LongLong:
        return py::int_(static_cast<long long>(As<qlonglong>(storage)));
    case QMetaType::ULongLong:
        return py::int_(static_cast<unsigned long long>(As<qulonglong>(storage)));
    case QMetaType::Double:
        return py::float_(As<double>(storage));
    case QMetaType::Bool:
        return py::bool_(As<bool>(storage));
    case QMetaType::QStringList: {
        py::list list;
        for (const QString& text : As<QStringList>(storage))
            list.append(ValueToPython(QMetaType::QString, &text));
        return std::move(list);
    }
    case QMetaType::QVariantList: {
        py::list list;
        // Each item is converted by its own stored type, recursing into nested lists and maps.
        for (const QVariant& item : As<QVariantList>(storage))
            list.append(VariantToPython(item));
        return std::move(list);
    }
    case QMetaType::QVariantMap: {
        py::dict dict;
        // QMap iterates in key order, so the dict's keys come out sorted: {"b": 1, "a": 2} arrives
        // as a then b.
        const QVariantMap& map = As<QVariantMap>(storage);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            dict[ValueToPython(QMetaType::QString, &it.key())] = VariantToPython(it.value());
        return std::move(dict);
    }
    case QMetaType::QVariant:
        // A QVariant parameter or result passes through VariantToPython, which picks the Python
        // type from what the variant holds.
        return VariantToPython(As<QVariant>(storage));
    default:
        return py::none();
    }
}

} // namespace OvraPython
