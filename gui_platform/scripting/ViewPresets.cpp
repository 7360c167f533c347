// The named view presets of the scripting object, on the main window's viewer.

#include "ScriptingDispatch.h"

#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"

namespace ScriptingDispatch {

namespace {

// Names are compared trimmed and upper-cased, so " isometric " selects the ISO view; the fit names
// reset the camera to the model and then force a render. An unknown name returns false with the
// viewer untouched.
bool applyNamedView(SarnBasicViewer* viewer, const QString& preset)
{
    if (!viewer)
        return false;
    const QString upper = preset.trimmed().toUpper();
    if (upper == QLatin1String("ISO") || upper == QLatin1String("ISOMETRIC"))
        viewer->SetISO();
    else if (upper == QLatin1String("XY"))
        viewer->SetXY();
    else if (upper == QLatin1String("XZ"))
        viewer->SetXZ();
    else if (upper == QLatin1String("YX"))
        viewer->SetYX();
    else if (upper == QLatin1String("ZX"))
        viewer->SetZX();
    else if (upper == QLatin1String("ZY"))
        viewer->SetZY();
    else if (upper == QLatin1String("RESETCAMERA") || upper == QLatin1String("FIT") ||
             upper == QLatin1String("FITVIEW") || upper == QLatin1String("FITALL") ||
             upper == QLatin1String("ZOOMALL") || upper == QLatin1String("ZOOMEXTENTS")) {
        viewer->ResetCameraToModel();
        viewer->ForceRenderLastTime();
    } else {
        return false;
    }
    return true;
}

} // namespace

bool applyViewPreset(const QString& preset)
{
    // Without a GUI manager, or when both the geometry viewer and the GetDEDOzadad viewer are
    // null, the call logs and returns false without trying the preset.
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    SarnBasicViewer* viewer = gui ? gui->GetGeometryViewer() : nullptr;
    if (!viewer && gui)
        viewer = gui->GetDEDOzadad();
    if (!viewer) {
        qDebug() << "[PyCmd] setView: viewer not available";
        return false;
    }
    return applyNamedView(viewer, preset);
}

} // namespace ScriptingDispatch
