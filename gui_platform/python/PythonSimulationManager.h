#pragma once
// The scripting object "Sim": the settings of a simulation run (the kind of analysis and the
// solver) and whether a run is going. It starts no solver; every change and refusal is a line
// of Qt's debug output. GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class OVRA_GUI_PLATFORM_EXPORT PythonSimulationManager : public QObject
{
    Q_OBJECT

public:
    explicit PythonSimulationManager(QObject* parent = nullptr);
    // A run still going is stopped (and logged as such).
    ~PythonSimulationManager() override;

public Q_SLOTS:
    // "CFD", "Structural", "Thermal" or "Electromagnetic", exactly; the first three also
    // choose their solver. Refused while running.
    bool setSimulationType(const QString& type);
    // Any name, an empty one too. Refused while running.
    bool setSolver(const QString& solver);
    // Needs a kind and a solver; a progress line follows after a second while still running.
    bool run();
    bool stop();
    QString getStatus() const;
    // Logs the region's properties (not kept). Refused while running.
    bool setMaterial(const QString& region, const QVariantMap& properties);

private:
    QString m_simulationType = QStringLiteral("CFD");
    QString m_solver = QStringLiteral("simpleFoam");
    bool m_running = false;
};
