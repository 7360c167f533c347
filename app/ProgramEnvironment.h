#pragma once
// What the process needs before any Qt object exists: the program's folder and the Python
// variables of the embedded interpreter.

#include <QString>

#include <string>

// The folder of the running program (/proc/self/exe without its last component and without
// the separators that end the rest); empty when the link cannot be read.
std::string ExecutableDirectory();

// The first Python runtime folder near base: "Python310" or "python310" beside it, then
// "ThirdPart/Python310" one, two or three levels up. Empty when none exists.
QString FindPythonRuntimeHome(const QString& base);

// Sets PYTHONHOME and PYTHONPATH (home/Lib, home/DLLs, home) from the runtime folder near
// base, replacing inherited values; without one, warns and leaves the environment alone
// (the system's Python then serves).
void SetupPythonPathFrom(const QString& base);
// The same from the program's folder.
void SetupPythonPath();
