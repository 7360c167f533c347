#pragma once
// The simplest viewer operation: it sits on the draw-operation stack while the user picks an
// object, announces its start and end, and consumes left releases and moves unchanged.

#include "DrawOpCommon.h"

class OVRA_GRAPHICS_VIEWER_EXPORT PickPointGeneral : public DrawOpCommon
{
public:
    PickPointGeneral() : DrawOpCommon(false) {}
    PickPointGeneral(const PickPointGeneral&) = default;
    PickPointGeneral& operator=(const PickPointGeneral&) = default;

    // "Pick Object:" at level 0.
    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    // "Pick Done:" at level 0.
    void FinishCurrentOp(SarnBasicViewer* viewer) override;
};
