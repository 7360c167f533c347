#pragma once
// The one process-wide counter that numbers default names of new shapes and features
// ("Box_" + number, "Line" + number, ...). Starts at 0 in every run and is never stored.

#include "ovra_core_geometry_export.h"

class OVRA_CORE_GEOMETRY_EXPORT SarnNameIndexMgr
{
public:
    SarnNameIndexMgr() = default;
    ~SarnNameIndexMgr() = default;
    SarnNameIndexMgr& operator=(const SarnNameIndexMgr&) = default;

    // Returns the current number and advances the counter by one.
    static int GetGlobeIndex();

private:
    static int m_gIndex;
};
