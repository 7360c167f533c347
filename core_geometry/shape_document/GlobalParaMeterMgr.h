#pragma once
// The process-wide table of global parameters and its sidecar file "<project>.params.json".

#include "ParametersDef.h"
#include "ovra_core_geometry_export.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <unordered_map>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT GlobalParaMeterMgr
{
public:
    using ParameterTable = std::unordered_map<QString, ParametersDef>;

    GlobalParaMeterMgr() = default;
    ~GlobalParaMeterMgr() = default;
    GlobalParaMeterMgr& operator=(const GlobalParaMeterMgr&) = default;

    // Adds or replaces the entry under name (the name format is the caller's to check).
    static void AddParameter(QString name, ParametersDef def);
    static void ClearAllParameters();
    // The table itself (modifiable).
    static ParameterTable& GetAllParameters();
    static std::vector<QString> GetAllParametersName();
    // True when a parameter of that name exists (existence, not format).
    static bool IsValidParaName(QString name);
    // True when the name matches ^[A-Za-z_][A-Za-z0-9_]*$.
    static bool IsValidParaNameFormat(const QString& name);
    // Current value: bool (type 0), double (type 1), list of three doubles (type 2); invalid
    // when there is no such parameter, the value cannot be formed, or the parameter takes
    // part in a reference cycle.
    static QVariant GetParameterRawValue(QString name);
    // Computes m_value, m_realValue and m_vectorValue of every entry from its definition.
    static void RecomputeAllValues();

    // "<absolute folder>/<name without last extension>.params.json"
    static QString SidecarPath(const QString& projectPath);
    // Writes the table (indented JSON array); false with "Cannot write parameters file: %1".
    static bool SaveToFile(const QString& path, QString* error);
    // Replaces the table by the file's parameters and computes every value. No file at the
    // path: true, table unchanged (ShapeDocMgr::SetDoc already emptied it for a new project).
    // Failures ("Cannot read parameters file: %1", "Invalid parameters file format: %1") leave
    // the table unchanged.
    static bool LoadFromFile(const QString& path, QString* error);

private:
    static ParameterTable m_nameMapParameters;
};
