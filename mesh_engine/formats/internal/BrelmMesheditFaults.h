#pragma once
// The Medit fault sections and the element attribute each one is kept in, shared by the
// reader and the writer so that a read followed by a write gives the same sections back.

namespace brelm_medit {

inline constexpr const char* kFaultSections[][2] = {
    {"Fault_SmallTri", "meshedit_fault_smalltri"},
    {"Fault_BadShape", "meshedit_fault_badshape"},
    {"Fault_Overlap", "meshedit_fault_overlap"},
    {"Fault_FreeEdge", "meshedit_fault_freeedge"},
    {"Fault_MultipleEdge", "meshedit_fault_multipleedge"},
    {"Fault_Inter", "meshedit_fault_inter"},
    {"Fault_NearTri", "meshedit_fault_neartri"},
};

} // namespace brelm_medit
