/*
 * Holds one process-wide list of constraint records behind a function-local static instance.
 * AddConstraint names records that arrive without an id from a counter that only Clear resets, so
 * an id generated for a removed record is not handed out again before a Clear. Solve reports
 * success without reading the records.
 */
#include "AssemblyConstraintSolver.h"

#include <algorithm>

AssemblyConstraintSolver& AssemblyConstraintSolver::GetInstance()
{
    static AssemblyConstraintSolver instance;
    return instance;
}

std::string AssemblyConstraintSolver::AddConstraint(const AssemblyConstraint& constraint)
{
    AssemblyConstraint copy = constraint;
    // A given id is not checked against the stored ones, so two records may share an id, and
    // RemoveConstraint then drops both.
    if (copy.id.empty())
        copy.id = "ac_" + std::to_string(++m_idCounter);
    m_constraints.push_back(copy);
    return copy.id;
}

bool AssemblyConstraintSolver::RemoveConstraint(const std::string& id)
{
    // remove_if keeps the other records in their order.
    const auto end = std::remove_if(m_constraints.begin(), m_constraints.end(),
                                    [&](const AssemblyConstraint& c) { return c.id == id; });
    const bool removed = end != m_constraints.end();
    m_constraints.erase(end, m_constraints.end());
    return removed;
}

const std::vector<AssemblyConstraint>& AssemblyConstraintSolver::GetConstraints() const
{
    return m_constraints;
}

void AssemblyConstraintSolver::Clear()
{
    m_constraints.clear();
    m_idCounter = 0;
}

bool AssemblyConstraintSolver::Solve()
{
    return true;
}
