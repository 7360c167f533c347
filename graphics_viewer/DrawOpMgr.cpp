/*
 * Runs the draw-operation stack. Each entry point first deletes retired operations when no
 * operation code is running, then calls the top operation inside a CallScope. Anything popped
 * during that call is only moved to m_retired. PopTop and StartOp's drop path pass operations to
 * Retire, which queues each one once and posts a zero-delay timer. DeleteFinishedOps later frees
 * the queue and refreshes m_pCurrentOp. EndOp and NotifyParent walk up the stack, ending each
 * parent that reports itself finished after ChildActionFinished.
 */
#include "DrawOpMgr.h"

#include <QCoreApplication>
#include <QTimer>
#include <qnamespace.h>

#include <algorithm>

DrawOpMgr* DrawOpMgr::m_Instance = nullptr;

// Raises m_callDepth for its lifetime, so a DeleteFinishedOps reached from inside operation code
// keeps retired operations alive until the outermost scope has unwound.
struct DrawOpMgr::CallScope
{
    explicit CallScope(DrawOpMgr& mgr) : m_mgr(mgr) { ++m_mgr.m_callDepth; }
    ~CallScope() { --m_mgr.m_callDepth; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    DrawOpMgr& m_mgr;
};

DrawOpMgr* DrawOpMgr::GetInstance()
{
    if (!m_Instance)
        m_Instance = new DrawOpMgr;
    return m_Instance;
}

void DrawOpMgr::StartOp(IDrawOp* op, SarnBasicViewer* viewer)
{
    DeleteFinishedOps();
    // Takes a top-first copy and empties the stack before any callback runs, so a cancelled
    // operation that calls GetCurrentOp or EndOp sees an empty stack.
    const std::vector<IDrawOp*> dropped(m_opStack.rbegin(), m_opStack.rend());
    m_opStack.clear();
    {
        CallScope scope(*this);
        for (IDrawOp* running : dropped) {
            // An operation passed in while it is already on the stack is neither cancelled nor
            // finished. Retire queues it, and the erase in PushAndInit takes it back out of the
            // queue.
            if (running && running != op) {
                running->ActionCancelled(viewer);
                running->FinishCurrentOp(viewer);
            }
        }
    }
    // Runs after the scope has closed, yet nothing is deleted here: the timer or the next entry
    // point frees the queue.
    for (IDrawOp* running : dropped)
        Retire(running);
    PushAndInit(op, viewer);
}

void DrawOpMgr::StartChildOp(IDrawOp* op, SarnBasicViewer* viewer)
{
    DeleteFinishedOps();
    PushAndInit(op, viewer);
}

void DrawOpMgr::PushAndInit(IDrawOp* op, SarnBasicViewer* viewer)
{
    if (!op)
        return;
    // A restarted operation may still be queued for deletion. Removing it here keeps
    // DeleteFinishedOps from freeing an operation that is back on the stack.
    m_retired.erase(std::remove(m_retired.begin(), m_retired.end(), op), m_retired.end());
    m_opStack.push_back(op);
    m_pCurrentOp = op;
    CallScope scope(*this);
    op->InitAction(viewer);
    // An operation already done during InitAction is popped at once, and a parent below it is told
    // as after any other end.
    if (op->IsActionFinished()) {
        op->FinishCurrentOp(viewer);
        PopTop();
        NotifyParent(viewer);
    }
}

void DrawOpMgr::EndOp(IDrawOp* op, SarnBasicViewer* viewer)
{
    if (!op)
        return;
    CallScope scope(*this);
    // PopTop removes whatever is on top, not op itself. With stack [A, B, C], EndOp(C) pops C and
    // tells B. If B then reports finished, B is finished and popped and A is told. The walk stops
    // at the first parent still running or at an empty stack.
    for (;;) {
        op->FinishCurrentOp(viewer);
        PopTop();
        if (m_opStack.empty() || !m_opStack.back())
            return;
        IDrawOp* parent = m_opStack.back();
        parent->ChildActionFinished(viewer);
        if (!parent->IsActionFinished())
            return;
        op = parent;
    }
}

void DrawOpMgr::EndCurrentOp(IDrawOp* op, SarnBasicViewer* viewer)
{
    if (!op)
        return;
    CallScope scope(*this);
    op->FinishCurrentOp(viewer);
    PopTop();
}

IDrawOp* DrawOpMgr::GetCurrentOp() const
{
    return m_opStack.empty() ? nullptr : m_opStack.back();
}

bool DrawOpMgr::ProcessMouseEvent(SarnBasicViewer* viewer, EnMouseEventType type, const double* point)
{
    DeleteFinishedOps();
    // Re-read on each event, since callbacks and deletions may have changed the stack since the
    // last one.
    m_pCurrentOp = GetCurrentOp();
    IDrawOp* op = m_pCurrentOp;
    if (!op)
        return false;
    CallScope scope(*this);
    switch (type) {
    case EnMouseMove:
        return op->MovePoint(viewer, point);
    case EnLButtonDown:
        return op->LButtonDown(viewer, point);
    case EnLButtonUp:
        return op->LButtonUp(viewer, point);
    case EnLButtonDblClk:
        return op->LButtonDoubleClick(viewer, point);
    case EnRButtonDown:
        return op->RButtonDown(viewer, point);
    case EnRButtonUp:
        return op->RButtonUp(viewer, point);
    }
    return false;
}

void DrawOpMgr::ProcessKeyDown(SarnBasicViewer* viewer, int key)
{
    DeleteFinishedOps();
    m_pCurrentOp = GetCurrentOp();
    IDrawOp* op = m_pCurrentOp;
    if (!op || key != Qt::Key_Escape)
        return;
    CallScope scope(*this);
    op->ActionCancelled(viewer);
    op->FinishCurrentOp(viewer);
    PopTop();
    NotifyParent(viewer);
}

void DrawOpMgr::ProcessKeyUp(SarnBasicViewer*, int) {}

void DrawOpMgr::PopTop()
{
    if (m_opStack.empty())
        return;
    IDrawOp* top = m_opStack.back();
    m_opStack.pop_back();
    Retire(top);
}

void DrawOpMgr::NotifyParent(SarnBasicViewer* viewer)
{
    if (m_opStack.empty() || !m_opStack.back())
        return;
    IDrawOp* parent = m_opStack.back();
    CallScope scope(*this);
    parent->ChildActionFinished(viewer);
    if (parent->IsActionFinished())
        EndOp(parent, viewer);
}

void DrawOpMgr::Retire(IDrawOp* op)
{
    // Skips null, operations still on the stack and ones already queued, so each operation is
    // queued at most once.
    if (!op || std::find(m_opStack.begin(), m_opStack.end(), op) != m_opStack.end()
        || std::find(m_retired.begin(), m_retired.end(), op) != m_retired.end())
        return;
    m_retired.push_back(op);
    ScheduleDeletion();
}

void DrawOpMgr::ScheduleDeletion()
{
    // At most one timer is pending. Without a QCoreApplication nothing is posted, and deletion
    // waits for the next entry point.
    if (m_deletionScheduled || !QCoreApplication::instance())
        return;
    m_deletionScheduled = true;
    // The zero-delay timer fires from the event loop, after the current handler has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        m_deletionScheduled = false;
        DeleteFinishedOps();
    });
}

void DrawOpMgr::DeleteFinishedOps()
{
    // Inside any CallScope the queue is kept whole for a later call.
    if (m_callDepth > 0)
        return;
    std::vector<IDrawOp*> finished;
    // The swap leaves a fresh m_retired, so anything retired while these operations are deleted
    // lands in the next batch, not in this loop.
    finished.swap(m_retired);
    // Keeps m_pCurrentOp from pointing at an operation about to be deleted.
    if (m_pCurrentOp && std::find(finished.begin(), finished.end(), m_pCurrentOp) != finished.end())
        m_pCurrentOp = GetCurrentOp();
    for (IDrawOp* op : finished)
        delete op;
}

void DrawOpMgr::SetFirstPoint(gp_Pnt point)
{
    m_firstPoint = point;
    m_bHasFirstPoint = true;
}

bool DrawOpMgr::GetFirstPoint(gp_Pnt& point) const
{
    point = m_firstPoint;
    return m_bHasFirstPoint;
}

void DrawOpMgr::ClearFirstPoint()
{
    // Only the flag is cleared; GetFirstPoint still copies out the old point but returns false.
    m_bHasFirstPoint = false;
}

void DrawOpMgr::SetOutputString(QString text)
{
    m_outputString = std::move(text);
}

QString DrawOpMgr::GetOutputString() const
{
    return m_outputString;
}
