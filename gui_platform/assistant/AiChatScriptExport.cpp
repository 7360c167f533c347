// Placeholder bodies until the script export lands.

#include "TirvelAiChatDockWidget.h"

QString TirvelAiChatDockWidget::buildPythonInspectionScript() const { return QString(); }
bool TirvelAiChatDockWidget::exportPythonInspectionScript(const QString&, QString* error) const
{
    if (error)
        *error = tr("No AI activity is available to export yet.");
    return false;
}
bool TirvelAiChatDockWidget::exportPythonInspectionScriptForTest(const QString& path,
                                                                 QString* error) const
{
    return exportPythonInspectionScript(path, error);
}
QString TirvelAiChatDockWidget::pythonInspectionScriptTextForTest()
{
    return buildPythonInspectionScript();
}
void TirvelAiChatDockWidget::onExportPythonScriptClicked() {}
