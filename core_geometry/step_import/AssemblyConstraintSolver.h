#pragma once
// A process-wide registry of assembly constraint records with generated ids. Its solving step
// succeeds without doing anything; the assembly commands keep their own constraint store.
// No locks: one thread at a time.

#include "ovra_core_geometry_export.h"

#include <cstdint>
#include <string>
#include <vector>

struct AssemblyConstraintSide
{
    std::string shape;
    std::string refGeom;
};

struct AssemblyConstraint
{
    // Empty: the registry assigns "ac_<n>".
    std::string id;
    // Stored unchanged; the registry defines no codes.
    std::int32_t type = 0;
    AssemblyConstraintSide sideA;
    AssemblyConstraintSide sideB;
    double value = 0.0;
};

class OVRA_CORE_GEOMETRY_EXPORT AssemblyConstraintSolver
{
public:
    static AssemblyConstraintSolver& GetInstance();

    AssemblyConstraintSolver(const AssemblyConstraintSolver&) = default;
    AssemblyConstraintSolver(AssemblyConstraintSolver&&) = default;
    AssemblyConstraintSolver& operator=(const AssemblyConstraintSolver&) = default;
    AssemblyConstraintSolver& operator=(AssemblyConstraintSolver&&) = default;
    ~AssemblyConstraintSolver() = default;

    // Stores a copy; returns its id (the given one, or a new "ac_<n>" for an empty id).
    std::string AddConstraint(const AssemblyConstraint& constraint);
    // Removes every record with the id; true when one was removed.
    bool RemoveConstraint(const std::string& id);
    const std::vector<AssemblyConstraint>& GetConstraints() const;
    // Removes everything and restarts the generated ids at ac_1.
    void Clear();
    bool Solve();

private:
    AssemblyConstraintSolver() = default;

    std::vector<AssemblyConstraint> m_constraints;
    std::int32_t m_idCounter = 0;
};
