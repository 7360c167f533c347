/*
 * Keeps the scripting object's simulation settings and a running flag, and writes every change or
 * refusal to Qt's debug output. setSimulationType and setSolver change the kind and the solver
 * only while idle. run needs both to be non-empty, sets the flag and schedules one delayed
 * progress line, and stop clears the flag. Choosing a kind can overwrite the solver, so a custom
 * solver must be set after the kind to survive. getStatus reads the same fields.
 */
#include "PythonSimulationManager.h"

#include <QDebug>
#include <QStringList>
#include <QTimer>

namespace {

// Built once on first call; the same list both checks a kind and, joined, lists the accepted kinds
// in the refusal message.
const QStringList& ValidTypes()
{
    static const QStringList types = {QStringLiteral("CFD"), QStringLiteral("Structural"),
                                      QStringLiteral("Thermal"), QStringLiteral("Electromagnetic")};
    return types;
}

// The solver a kind implies; empty: the kind keeps the solver it finds.
QString SolverFor(const QString& type)
{
    if (type == QLatin1String("CFD"))
        return QStringLiteral("simpleFoam");
    if (type == QLatin1String("Structural"))
        return QStringLiteral("solidDisplacementFoam");
    if (type == QLatin1String("Thermal"))
        return QStringLiteral("laplacianFoam");
    return {};
}

} // namespace

PythonSimulationManager::PythonSimulationManager(QObject* parent)
    : QObject(parent)
{
}

PythonSimulationManager::~PythonSimulationManager()
{
    // Only a run still going is logged; an idle object is destroyed silently.
    if (m_running)
    {
        m_running = false;
        qDebug().noquote() << "Simulation stopped";
    }
}

bool PythonSimulationManager::setSimulationType(const QString& type)
{
    if (m_running)
    {
        qDebug().noquote() << "Cannot change simulation type while running";
        return false;
    }
    // The comparison is exact and case-sensitive: "cfd" is refused and the kind stays as it was.
    if (!ValidTypes().contains(type))
    {
        qDebug().noquote() << "Invalid simulation type:" << type;
        qDebug().noquote() << "Valid types are:" << ValidTypes().join(QStringLiteral(", "));
        return false;
    }
    m_simulationType = type;
    qDebug().noquote() << "Simulation type set to:" << type;
    // Example: "Thermal" sets the solver to laplacianFoam, while "Electromagnetic" gives an empty
    // name, so the solver from before, such as simpleFoam, stays.
    const QString solver = SolverFor(type);
    if (!solver.isEmpty())
        m_solver = solver;
    return true;
}

bool PythonSimulationManager::setSolver(const QString& solver)
{
    if (m_running)
    {
        qDebug().noquote() << "Cannot change solver while simulation is running";
        return false;
    }
    // Nothing checks the name: an empty one is stored, and run then refuses to start until another
    // solver is set.
    m_solver = solver;
    qDebug().noquote() << "Solver set to:" << solver;
    return true;
}

bool PythonSimulationManager::run()
{
    if (m_running)
    {
        qDebug().noquote() << "Simulation is already running";
        return false;
    }
    // Both fields start non-empty and only accepted kinds are stored, so this refusal is reached
    // only after setSolver stored an empty name.
    if (m_simulationType.isEmpty() || m_solver.isEmpty())
    {
        qDebug().noquote() << "Simulation type and solver must be set before running";
        return false;
    }
    m_running = true;
    qDebug().noquote() << "Starting" << m_simulationType << "simulation with solver" << m_solver;
    // Bound to this object: a note still pending when it is destroyed is dropped.
    QTimer::singleShot(1000, this, [this] {
        // The flag is read again when the timer fires, so a run stopped within the second prints
        // no progress line.
        if (m_running)
            qDebug().noquote() << "Simulation in progress...";
    });
    return true;
}

bool PythonSimulationManager::stop()
{
    if (!m_running)
    {
        qDebug().noquote() << "No simulation is running";
        return false;
    }
    m_running = false;
    qDebug().noquote() << "Simulation stopped";
    return true;
}

QString PythonSimulationManager::getStatus() const
{
    // Only a running object names its kind and solver; an idle one reports "Idle" whatever is set.
    if (m_running)
        return QStringLiteral("Running %1 simulation with %2 solver").arg(m_simulationType, m_solver);
    return QStringLiteral("Idle");
}

bool PythonSimulationManager::setMaterial(const QString& region, const QVariantMap& properties)
{
    if (m_running)
    {
        qDebug().noquote() << "Cannot change material properties while simulation is running";
        return false;
    }
    qDebug().noquote() << "Setting material properties for region:" << region;
    // Each value is logged through QVariant::toString, so a value with no text form shows as
    // empty; nothing is stored.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        qDebug().noquote().nospace() << "  " << it.key() << "=" << it.value().toString();
    return true;
}
