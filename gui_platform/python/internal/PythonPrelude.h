#pragma once
// The Python source of the shorthand helpers over CAD, bound into the main module by the
// environment set-up.

const char* CadHelperPrelude();
