#pragma once
// The six snap switches the point picker and the snap manager read. One process-wide record;
// nothing in the program changes the defaults (end, middle and grid on).

#include "ovra_graphics_viewer_export.h"

class OVRA_GRAPHICS_VIEWER_EXPORT SarnPreference
{
public:
    // Created with the defaults on first use, never destroyed.
    static SarnPreference* GetInstance();

    void EnableSnapEnd(bool on) { m_bSnapEnd = on; }
    void EnableSnapMiddle(bool on) { m_bSnapMiddle = on; }
    void EnableSnapGrid(bool on) { m_bSnapGrid = on; }
    void EnableSnapNear(bool on) { m_bSnapNear = on; }
    void EnablePerPendicularGrid(bool on) { m_bPerpendicular = on; }
    // On: picked points stay where they are and middle and end snaps measure model units.
    void Enable3DSnap(bool on) { m_b3DSnap = on; }

    bool GetIsSnapEnd() const { return m_bSnapEnd; }
    bool GetIsSnapMiddle() const { return m_bSnapMiddle; }
    bool GetIsSnapGrid() const { return m_bSnapGrid; }
    bool GetIsSnapNear() const { return m_bSnapNear; }
    bool GetIsPerPendicularGrid() const { return m_bPerpendicular; }
    bool Get3DSnap() const { return m_b3DSnap; }

private:
    SarnPreference() = default;

    bool m_bSnapEnd = true;
    bool m_bSnapMiddle = true;
    bool m_bSnapGrid = true;
    bool m_bSnapNear = false;
    bool m_bPerpendicular = false;
    bool m_b3DSnap = false;

    static SarnPreference* m_Instance;
};
