#pragma once
// A CAD stand-in written in Python for the prelude and console tests: every method call is
// logged in CAD.calls and answers with CAD.results[name] (a new shape name when absent), or
// raises when the name is in CAD.failing. Names listed in CAD.missing do not exist.

#include "OvraPythonBridge.h"

#include <gtest/gtest.h>

#include <QString>

namespace ovra_test {

inline const char* PythonCadStandIn()
{
    return R"py(
class _StandInCad:
    def __init__(self):
        self.calls = []
        self.results = {}
        self.failing = set()
        self.missing = set()
    def __getattr__(self, name):
        if name.startswith('_') or name in self.missing:
            raise AttributeError(name)
        def method(*args):
            self.calls.append((name,) + args)
            if name in self.failing:
                raise RuntimeError(name + ' failed')
            return self.results.get(name, 'shape_%d' % len(self.calls))
        return method
CAD = _StandInCad()
)py";
}

inline void RunPythonOrFail(const QString& code)
{
    const auto result = OvraPythonBridge::EvalFile(code);
    ASSERT_TRUE(result.ok) << code.toStdString() << "\n" << result.error.toStdString();
}

} // namespace ovra_test
