// The Python bridge against a probe object: conversions both ways, overloads and defaults,
// refused calls, signals into Python, a destroyed object, and exceptions that must not end
// the process.

#include "OvraPythonBridge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdlib>
#include <memory>

namespace test_python_bridge_cpp {

// Gives Python one object whose slots echo their argument or report what they received. This lets
// the tests check conversions, overload choice, refusals, signals and re-entry from a single
// published name.
class BridgeProbe : public QObject
{
    Q_OBJECT
public:
    // touch and takePoint add one each, so the count shows which calls actually reached C++.
    int m_voidCalls = 0;
    // Holds "ok", or the error text from the nested EvalFile in reenter.
    QString m_reentrantResult;

public Q_SLOTS:
    QString echoText(const QString& value) { return value; }
    int echoInt(int value) { return value; }
    qlonglong echoLong(qlonglong value) { return value; }
    qulonglong echoULong(qulonglong value) { return value; }
    double echoDouble(double value) { return value; }
    bool echoBool(bool value) { return value; }
    QStringList echoStrings(const QStringList& value) { return value; }
    QVariantList echoList(const QVariantList& value) { return value; }
    QVariantMap echoMap(const QVariantMap& value) { return value; }
    QVariant echoVariant(const QVariant& value) { return value; }
    // Reports which Qt type the bridge built from a Python value; for example 3 gives int, 2**40
    // gives qlonglong and 2**63 gives qulonglong.
    QString variantType(const QVariant& value) { return QString::fromLatin1(value.typeName()); }
    void touch() { ++m_voidCalls; }

    // The three pick overloads are told apart by argument count and type; 1.5 matches none of
    // them.
    QString pick(int) { return QStringLiteral("int"); }
    QString pick(const QString&) { return QStringLiteral("str"); }
    QString pick(int, int) { return QStringLiteral("int,int"); }
    // The default is visible to Python: withDefault(1) returns "1,7".
    QString withDefault(int a, int b = 7) { return QStringLiteral("%1,%2").arg(a).arg(b); }

    // QPointF has no Python form here, so point('a') raises TypeError.
    QPointF point(const QString&) { return QPointF(1, 2); }
    // takePoint(None) must be refused before it runs, because the count is expected to stay at 0.
    void takePoint(const QPointF&) { ++m_voidCalls; }

    // Emits changed, so Python callbacks connected to it receive the text and the number.
    void fire(const QString& text, int number) { Q_EMIT changed(text, number); }
    void fireBare() { Q_EMIT bare(); }
    // Comes back into the bridge while the call runs (the lock is let go for it).
    QString reenter(const QString& code)
    {
        const auto result = OvraPythonBridge::EvalFile(code);
        m_reentrantResult = result.ok ? QStringLiteral("ok") : result.error;
        // The nested code "inner = 40 + 2" binds inner in the main module, and reading it back
        // gives "42".
        return OvraPythonBridge::ReadVariable(QStringLiteral("inner")).toString();
    }

    // twice is invokable but not a slot, and it is still callable from Python.
    Q_INVOKABLE int twice(int value) { return 2 * value; }

Q_SIGNALS:
    void changed(const QString& text, int number);
    void bare();

protected Q_SLOTS:
    // This protected slot is expected to stay invisible to Python.
    void hidden() {}
};

namespace {

// Collects everything the interpreter writes, so tests can compare printed text.
struct Captured
{
    QString out;
    QString err;
};

class PythonBridgeTest : public ::testing::Test
{
protected:
    // Every test starts the interpreter, installs the output hooks and publishes a fresh probe
    // under the name "probe".
    void SetUp() override
    {
        ASSERT_TRUE(OvraPythonBridge::Initialize());
        m_captured = std::make_shared<Captured>();
        auto captured = m_captured;
        // Each hook holds its own shared_ptr copy, so the buffer stays valid for as long as the
        // hook does.
        OvraPythonBridge::SetStdoutHook([captured](const QString& text) { captured->out += text; });
        OvraPythonBridge::SetStderrHook([captured](const QString& text) { captured->err += text; });
        m_probe = new BridgeProbe;
        ASSERT_TRUE(OvraPythonBridge::PublishObject(QStringLiteral("probe"), m_probe));
    }

    // The hooks are cleared before the probe is deleted. If a test already deleted the probe, it
    // set the pointer to null, so this delete does nothing.
    void TearDown() override
    {
        OvraPythonBridge::SetStdoutHook({});
        OvraPythonBridge::SetStderrHook({});
        delete m_probe;
    }

    // Runs code that checks itself with assert.
    void ExpectPython(const QString& code)
    {
        // A failure prints the code and the interpreter's error text.
        const auto result = OvraPythonBridge::EvalFile(code);
        EXPECT_TRUE(result.ok) << code.toStdString() << "\n" << result.error.toStdString();
    }

    // The call must raise the exception named, with fragment in its text.
    void ExpectRaises(const QString& call, const QString& exception, const QString& fragment)
    {
        // Builds a try/except around the call. Expecting TypeError with fragment "echoInt()" adds
        // the line "assert 'echoInt()' in str(error)". If the call does not raise, the else branch
        // raises AssertionError; an exception of another type escapes. Either way ok comes back
        // false.
        ExpectPython(QStringLiteral("try:\n    %1\n"
                                    "except %2 as error:\n"
                                    "    assert %3 in str(error), str(error)\n"
                                    "else:\n"
                                    "    raise AssertionError('no %2')\n")
                         .arg(call, exception, QStringLiteral("'%1'").arg(fragment)));
    }

    BridgeProbe* m_probe = nullptr;
    // Shared with the hook lambdas installed in SetUp.
    std::shared_ptr<Captured> m_captured;
};

// Python None becomes an empty string, True is accepted as 1, an int passed to a double comes back
// as float, and tuples are accepted where lists are expected.
TEST_F(PythonBridgeTest, ConvertsEachTypeBothWays)
{
    const QStringList checks = {
        "assert probe.echoText('héllo ✓') == 'héllo ✓'",
        "assert probe.echoText(None) == ''",
        "assert probe.echoInt(-2147483648) == -2147483648 and type(probe.echoInt(1)) is int",
        "assert probe.echoInt(True) == 1",
        "assert probe.echoLong(-2**63) == -2**63",
        "assert probe.echoULong(2**64 - 1) == 2**64 - 1",
        "assert probe.echoDouble(2.5) == 2.5 and type(probe.echoDouble(3)) is float",
        "assert probe.echoBool(True) is True and probe.echoBool(0) is False",
        "assert probe.echoStrings(['a', 'b']) == ['a', 'b']",
        "assert probe.echoStrings(('x',)) == ['x'] and probe.echoStrings([]) == []",
        "assert probe.echoList([1, 'a', 2.5, None, True]) == [1, 'a', 2.5, None, True]",
        "assert probe.echoList((1, [2, {'k': [3]}])) == [1, [2, {'k': [3]}]]",
        "assert probe.echoMap({'a': 1, 'b': {'c': [1, 2]}}) == {'a': 1, 'b': {'c': [1, 2]}}",
        "assert probe.echoVariant(None) is None",
        "assert probe.echoVariant(True) is True",
        "assert probe.echoVariant(3) == 3 and probe.echoVariant(2**40) == 2**40",
        "assert probe.echoVariant(1.25) == 1.25 and probe.echoVariant('s') == 's'",
        "assert probe.echoVariant([1, 'x']) == [1, 'x'] and probe.echoVariant({'k': 'v'}) == {'k': 'v'}",
        "assert probe.variantType(3) == 'int' and probe.variantType(2**40) == 'qlonglong'",
        "assert probe.variantType(2**63) == 'qulonglong' and probe.variantType('s') == 'QString'",
        "assert probe.variantType([1]) == 'QVariantList' and probe.variantType({}) == 'QVariantMap'",
        "assert probe.touch() is None",
        "assert probe.twice(21) == 42",
    };
    // Each check runs separately, so a failure names its own line.
    for (const QString& check : checks)
        ExpectPython(check);
    // Among these checks only touch() reaches a counting method.
    EXPECT_EQ(m_probe->m_voidCalls, 1);
}

TEST_F(PythonBridgeTest, PicksOverloadsAndDefaultsInDeclarationOrder)
{
    ExpectPython("assert probe.pick(1) == 'int'");
    ExpectPython("assert probe.pick('a') == 'str'");
    ExpectPython("assert probe.pick(1, 2) == 'int,int'");
    ExpectPython("assert probe.withDefault(1) == '1,7'");
    ExpectPython("assert probe.withDefault(1, 2) == '1,2'");
}

// Out-of-range integers are refused rather than wrapped: 2**31 for int, 2**63 for qlonglong, and
// -1 for the unsigned type. Floats are not truncated, numeric strings are not parsed, a bare
// string is not a string list, and map keys must be strings. Each message names the method.
TEST_F(PythonBridgeTest, RefusesWhatDoesNotConvertWithTypeErrorNamingTheMethod)
{
    const struct
    {
        const char* call;
        const char* fragment;
    } cases[] = {
        {"probe.echoInt(1.5)", "echoInt()"},
        {"probe.echoInt('1')", "echoInt()"},
        {"probe.echoInt(2**31)", "echoInt()"},
        {"probe.echoLong(2**63)", "echoLong()"},
        {"probe.echoULong(-1)", "echoULong()"},
        {"probe.echoDouble('x')", "echoDouble()"},
        {"probe.echoDouble(10**400)", "echoDouble()"},
        {"probe.echoText(3)", "echoText()"},
        {"probe.echoStrings('ab')", "echoStrings()"},
        {"probe.echoStrings(['a', 1])", "echoStrings()"},
        {"probe.echoMap({1: 'a'})", "echoMap()"},
        {"probe.echoMap([1])", "echoMap()"},
        {"probe.echoList(object())", "echoList()"},
        {"probe.echoVariant(object())", "echoVariant()"},
        {"probe.echoVariant(2**70)", "echoVariant()"},
        {"probe.echoInt()", "echoInt() takes 1 positional arguments (0 given)"},
        {"probe.withDefault(1, 2, 3)", "withDefault() takes 1 or 2 positional arguments (3 given)"},
        {"probe.echoInt(value=1)", "echoInt() takes no keyword arguments"},
        {"probe.pick(1.5)", "pick()"},
        {"probe.point('a')", "point()"},
        {"probe.takePoint(None)", "takePoint()"},
    };
    for (const auto& c : cases)
        ExpectRaises(QString::fromUtf8(c.call), QStringLiteral("TypeError"), QString::fromUtf8(c.fragment));
    // An unconvertible result is refused before the method runs.
    EXPECT_EQ(m_probe->m_voidCalls, 0);
    // A list that holds itself is refused, not followed forever.
    ExpectRaises("l = []; l.append(l); probe.echoList(l)", "TypeError", "nested too deeply");
}

// Slots, signals and invokables of the probe's own class are exposed. QObject's members
// (deleteLater, destroyed, objectName) and protected slots are not.
TEST_F(PythonBridgeTest, ExposesTheClassMembersButNotQObjectsOwn)
{
    ExpectPython("assert hasattr(probe, 'echoText') and hasattr(probe, 'twice')");
    ExpectPython("assert hasattr(probe, 'changed')");
    ExpectPython("assert not hasattr(probe, 'deleteLater') and not hasattr(probe, 'destroyed')");
    ExpectPython("assert not hasattr(probe, 'objectName') and not hasattr(probe, 'hidden')");
    ExpectPython("names = dir(probe)\n"
                 "assert 'echoMap' in names and 'pick' in names and 'bare' in names, names\n"
                 "assert 'deleteLater' not in names and 'hidden' not in names, names");
    ExpectRaises("probe.nothingHere", "AttributeError", "nothingHere");
}

// connect returns true. disconnect returns true the first time and false once the callback is
// gone, and after that emissions no longer reach it.
TEST_F(PythonBridgeTest, SignalsCallPythonAndDisconnect)
{
    ExpectPython("seen = []\n"
                 "def on_changed(text, number):\n"
                 "    seen.append((text, number))\n"
                 "assert probe.changed.connect(on_changed)\n"
                 "probe.fire('a', 1)\n"
                 "assert seen == [('a', 1)], seen\n"
                 "assert probe.changed.disconnect(on_changed)\n"
                 "assert not probe.changed.disconnect(on_changed)\n"
                 "probe.fire('b', 2)\n"
                 "assert seen == [('a', 1)], seen");
    // A signal emitted from C++ reaches Python outside any bridge call.
    ExpectPython("bare_calls = []\nprobe.bare.connect(lambda: bare_calls.append(1))");
    // These emissions come straight from C++, not from inside any Python call.
    m_probe->fireBare();
    m_probe->fireBare();
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("bare_calls")).toList().size(), 2);
    // A callback may disconnect itself while it runs.
    ExpectPython("once = []\n"
                 "def only_once():\n"
                 "    once.append(1)\n"
                 "    probe.bare.disconnect(only_once)\n"
                 "probe.bare.connect(only_once)");
    // The callback disconnected itself on the first emission, so this second one finds no
    // callback.
    m_probe->fireBare();
    m_probe->fireBare();
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("once")).toList().size(), 1);
    ExpectRaises("probe.bare.connect(3)", "TypeError", "callable");
}

// A raising callback has its traceback written to the stderr hook. The next connected callback
// still runs, and the bridge stays usable afterwards.
TEST_F(PythonBridgeTest, RaisingCallbackIsReportedAndTheEmitterGoesOn)
{
    ExpectPython("after = []\n"
                 "def broken(text, number):\n"
                 "    raise ValueError('callback broke')\n"
                 "probe.changed.connect(broken)\n"
                 "probe.changed.connect(lambda t, n: after.append(t))");
    m_probe->fire(QStringLiteral("x"), 1);
    EXPECT_TRUE(m_captured->err.contains("ValueError: callback broke")) << m_captured->err.toStdString();
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("after")).toStringList(),
              QStringList{QStringLiteral("x")});
    ExpectPython("assert probe.twice(2) == 4");
}

TEST_F(PythonBridgeTest, DestroyedObjectRaisesRuntimeError)
{
    // The pointer is cleared so TearDown's delete does nothing. Python's handle survives:
    // attributes are still listed, and repr shows the object is destroyed.
    delete m_probe;
    m_probe = nullptr;
    ExpectRaises("probe.echoInt(1)", "RuntimeError", "destroyed");
    ExpectRaises("probe.changed.connect(print)", "RuntimeError", "destroyed");
    ExpectPython("assert hasattr(probe, 'echoInt') and 'destroyed' in repr(probe)");
}

// SystemExit is turned into error text instead of ending the process.
TEST_F(PythonBridgeTest, SystemExitAndErrorsComeBackAsErrorText)
{
    auto result = OvraPythonBridge::EvalFile("raise SystemExit(3)");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("SystemExit: 3")) << result.error.toStdString();
    result = OvraPythonBridge::EvalFile("import sys\nsys.exit()");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("SystemExit")) << result.error.toStdString();

    m_captured->err.clear();
    result = OvraPythonBridge::EvalFile("x = 1\ndef f():\n    return 1 / 0\nf()\n");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith("Traceback (most recent call last):")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("line 4")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("ZeroDivisionError: division by zero"));
    // stderr was cleared just before, so the whole error text also reached the stderr hook exactly
    // once.
    EXPECT_EQ(m_captured->err, result.error);

    result = OvraPythonBridge::EvalFile("def broken(:\n");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("SyntaxError")) << result.error.toStdString();
    // Source with an embedded NUL character is refused.
    result = OvraPythonBridge::EvalFile(QString("a = 1") + QChar(0) + "b = 2");
    EXPECT_FALSE(result.ok);

    // The process lives on, and the variable bound before the raise stays.
    EXPECT_EQ(OvraPythonBridge::ReadVariable("x").toInt(), 1);
    EXPECT_TRUE(OvraPythonBridge::EvalFile("y = 2").ok);
}

TEST_F(PythonBridgeTest, OutputGoesToTheHooks)
{
    ExpectPython("print('out line')\nimport sys\nprint('err line', file=sys.stderr)");
    EXPECT_EQ(m_captured->out, QStringLiteral("out line\n"));
    EXPECT_EQ(m_captured->err, QStringLiteral("err line\n"));
}

// None, a function, and a name that is not bound all come back as an invalid QVariant.
TEST_F(PythonBridgeTest, ReadsVariablesAsQtValues)
{
    ExpectPython("n = 5\nf = 2.5\ns = 'text'\nl = [1, 'a']\nd = {'k': [1, 2]}\nnone = None\nfn = len");
    EXPECT_EQ(OvraPythonBridge::ReadVariable("n"), QVariant(5));
    EXPECT_EQ(OvraPythonBridge::ReadVariable("f"), QVariant(2.5));
    EXPECT_EQ(OvraPythonBridge::ReadVariable("s"), QVariant(QStringLiteral("text")));
    EXPECT_EQ(OvraPythonBridge::ReadVariable("l").toList(), (QVariantList{1, QStringLiteral("a")}));
    EXPECT_EQ(OvraPythonBridge::ReadVariable("d").toMap().value("k").toList(), (QVariantList{1, 2}));
    EXPECT_FALSE(OvraPythonBridge::ReadVariable("none").isValid());
    EXPECT_FALSE(OvraPythonBridge::ReadVariable("fn").isValid());
    EXPECT_FALSE(OvraPythonBridge::ReadVariable("absent").isValid());
    EXPECT_TRUE(OvraPythonBridge::HasMainModule());
}

TEST_F(PythonBridgeTest, MethodMayComeBackIntoTheBridge)
{
    ExpectPython("r = probe.reenter('inner = 40 + 2')\nassert r == '42', r");
    EXPECT_EQ(m_probe->m_reentrantResult, QStringLiteral("ok"));
}

// PYTHONPATH is set before Initialize, so the interpreter finds the module written below. A second
// Initialize also returns true, and site is not imported.
TEST(PythonBridgeStart, ReadsPythonPathAndSkipsSite)
{
    // Each case runs in its own process and folder, so the interpreter starts here.
    QDir().mkpath("pymods");
    QFile module("pymods/ovra_probe_module.py");
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("VALUE = 'from PYTHONPATH'\n");
    module.close();
    ::setenv("PYTHONPATH", QDir("pymods").absolutePath().toUtf8().constData(), 1);
    ASSERT_TRUE(OvraPythonBridge::Initialize());
    // Starting again after a successful start also reports success.
    EXPECT_TRUE(OvraPythonBridge::Initialize());
    auto result = OvraPythonBridge::EvalFile("import sys, ovra_probe_module\n"
                                             "value = ovra_probe_module.VALUE\n"
                                             "has_site = 'site' in sys.modules\n");
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(OvraPythonBridge::ReadVariable("value").toString(), QStringLiteral("from PYTHONPATH"));
    EXPECT_FALSE(OvraPythonBridge::ReadVariable("has_site").toBool());
}

// This case relies on running in a process where Initialize was never called, so every operation
// fails and publishing is refused.
TEST(PythonBridgeStart, RefusesWorkBeforeStart)
{
    EXPECT_FALSE(OvraPythonBridge::HasMainModule());
    EXPECT_FALSE(OvraPythonBridge::EvalFile("x = 1").ok);
    EXPECT_FALSE(OvraPythonBridge::ReadVariable("x").isValid());
    QObject object;
    EXPECT_FALSE(OvraPythonBridge::PublishObject("o", &object));
}

} // namespace

} // namespace test_python_bridge_cpp

#include "test_python_bridge.moc"
