#pragma once
// Interactive draw operations (a box, a line, a circle drawn with the mouse) and the stack
// that runs them. The viewer hands its mouse events and Escape to the manager, which passes
// them to the operation on top of the stack.
//
// The manager owns every operation it is given: an operation that leaves the stack (ended,
// cancelled, or dropped by a later StartOp, which cancels it first) is deleted once no
// operation code is running any more, never inside the call that removed it, so an operation
// may still run its own code after its EndOp returns. GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include <QString>

#include <gp_Pnt.hxx>

#include <vector>

class SarnBasicViewer;

// The interface through which the viewer talks to a draw operation. Points are three
// doubles, the world coordinates under the cursor.
class OVRA_GRAPHICS_VIEWER_EXPORT IDrawOp
{
public:
    IDrawOp() = default;
    IDrawOp(const IDrawOp&) = default;
    IDrawOp& operator=(const IDrawOp&) = default;
    virtual ~IDrawOp() = default;

    virtual void InitAction(SarnBasicViewer* viewer) = 0;
    virtual void ActionCancelled(SarnBasicViewer* viewer) = 0;
    virtual bool LButtonDown(SarnBasicViewer* viewer, const double* point) = 0;
    virtual bool LButtonUp(SarnBasicViewer* viewer, const double* point) = 0;
    virtual bool LButtonDoubleClick(SarnBasicViewer* viewer, const double* point) = 0;
    virtual bool RButtonDown(SarnBasicViewer* viewer, const double* point) = 0;
    virtual bool RButtonUp(SarnBasicViewer* viewer, const double* point) = 0;
    virtual bool MovePoint(SarnBasicViewer* viewer, const double* point) = 0;
    virtual bool KeyDown(SarnBasicViewer* viewer, int key) = 0;
    // A child operation started on top of this one has ended.
    virtual void ChildActionFinished(SarnBasicViewer* viewer) = 0;
    virtual bool IsActionFinished() = 0;
    virtual void FinishCurrentOp(SarnBasicViewer* viewer) = 0;
};

class OVRA_GRAPHICS_VIEWER_EXPORT DrawOpMgr
{
public:
    // The viewer sends 1 on every move, 3 on a left release and 6 on a right release.
    enum EnMouseEventType
    {
        EnMouseMove = 1,
        EnLButtonDown = 2,
        EnLButtonUp = 3,
        EnLButtonDblClk = 4,
        EnRButtonDown = 5,
        EnRButtonUp = 6
    };

    // Created on first use, never destroyed.
    static DrawOpMgr* GetInstance();

    // Cancels and drops every running operation (ActionCancelled, then FinishCurrentOp, top
    // first), pushes the operation (now owned by the manager) and initialises it; an operation
    // finished right after InitAction is finished and dropped at once.
    void StartOp(IDrawOp* op, SarnBasicViewer* viewer);
    // As StartOp, on top of the running operation, which becomes its parent.
    void StartChildOp(IDrawOp* op, SarnBasicViewer* viewer);
    // Finishes and pops the top operation, tells its parent, and ends the parent too when it
    // then reports itself finished, on up the stack. Nothing for null.
    void EndOp(IDrawOp* op, SarnBasicViewer* viewer);
    // Finishes and pops the top operation without telling its parent. Nothing for null.
    void EndCurrentOp(IDrawOp* op, SarnBasicViewer* viewer);
    // The top of the stack, or null.
    IDrawOp* GetCurrentOp() const;

    // Routes the event to the top operation's slot and returns its answer; false with no
    // operation or an unknown event type.
    bool ProcessMouseEvent(SarnBasicViewer* viewer, EnMouseEventType type, const double* point);
    // Escape (Qt::Key_Escape) cancels, finishes and pops the top operation and tells its
    // parent; other keys do nothing.
    void ProcessKeyDown(SarnBasicViewer* viewer, int key);
    void ProcessKeyUp(SarnBasicViewer* viewer, int key);

    // The first point of the drawing in progress (read by the perpendicular snap).
    void SetFirstPoint(gp_Pnt point);
    // Copies the stored point (also when not valid); returns whether it is valid.
    bool GetFirstPoint(gp_Pnt& point) const;
    void ClearFirstPoint();

    // The status-bar text of the running operation.
    void SetOutputString(QString text);
    QString GetOutputString() const;

    // Deletes the operations that have left the stack, unless operation code is running.
    void DeleteFinishedOps();

private:
    DrawOpMgr() = default;
    DrawOpMgr(const DrawOpMgr&) = delete;
    DrawOpMgr& operator=(const DrawOpMgr&) = delete;

    // Pushes and initialises; the shared part of StartOp and StartChildOp.
    void PushAndInit(IDrawOp* op, SarnBasicViewer* viewer);
    // Removes the top entry, keeping it for deletion.
    void PopTop();
    // After the top was popped: tells the new top, and ends it when it reports finished.
    void NotifyParent(SarnBasicViewer* viewer);
    void Retire(IDrawOp* op);
    void ScheduleDeletion();

    // Counts calls into operations in progress; deletion waits until it is zero.
    struct CallScope;

    gp_Pnt m_firstPoint;
    bool m_bHasFirstPoint = false;
    IDrawOp* m_pCurrentOp = nullptr;
    std::vector<IDrawOp*> m_opStack;
    QString m_outputString;
    std::vector<IDrawOp*> m_retired;
    int m_callDepth = 0;
    bool m_deletionScheduled = false;

    static DrawOpMgr* m_Instance;
};
