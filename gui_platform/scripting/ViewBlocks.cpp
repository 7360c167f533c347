// The view names of the dispatcher: a preset from "preset" or "view", else the name itself,
// applied to the main window's viewer.

#include "ScriptingDispatch.h"

namespace ScriptingDispatch {

namespace {

bool viewAlias(Call& call)
{
    QString preset = text(call.args, QStringLiteral("preset")).trimmed();
    if (preset.isEmpty())
        preset = text(call.args, QStringLiteral("view")).trimmed();
    if (preset.isEmpty()) {
        if (call.upperName == QLatin1String("VIEW") || call.upperName == QLatin1String("SETVIEW")) {
            qDebug() << "[PyCmd] view command missing preset/view";
            return false;
        }
        preset = call.upperName;
    }
    const bool ok = applyViewPreset(preset);
    if (!ok)
        qDebug() << "[PyCmd] unsupported view preset:" << preset;
    return ok;
}

} // namespace

void addViewBlocks(Tables& tables)
{
    for (const char* name : {"VIEW", "SETVIEW", "ISO", "XY", "XZ", "YX", "ZX", "ZY", "RESETCAMERA", "FITVIEW", "FITALL",
                             "ZOOMALL", "ZOOMEXTENTS"})
        tables.aliases.insert({QString::fromLatin1(name), viewAlias});
}

} // namespace ScriptingDispatch
