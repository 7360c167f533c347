#pragma once
// The design-of-experiments settings of the session: per parameter, whether it takes part
// and the values to try; and the named combinations (subsets of parameters). They live for
// the process and are never saved with a project.

#include "GlobalParaMeterMgr.h"
#include "ovra_gui_common_export.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

struct DOEParameterData
{
    bool enabled = false;
    QString name;
    std::vector<double> values;
    double minValue = 0.0;
    double maxValue = 0.0;
    double step = 0.0;
    int distribution = 0; // 0 Linear, 1 Log, 2 Ln, 3 Gauss
};

OVRA_GUI_COMMON_EXPORT extern std::map<QString, DOEParameterData> g_DOEParameterData;
OVRA_GUI_COMMON_EXPORT extern std::map<QString, QStringList> g_DOECombineData;

// The most rows a design may have: more is refused rather than built.
constexpr long long kDOEMaxRows = 100000;

// Every Scalar and Vector of the table recomputed from its definition (Bools are left).
OVRA_GUI_COMMON_EXPORT void RecomputeParameterValues(GlobalParaMeterMgr::ParameterTable& parameters);
