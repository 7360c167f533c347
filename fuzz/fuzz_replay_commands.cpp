// The scripting object's replay build commands on untrusted payloads: the first byte chooses
// one command name, the rest is JSON text read into the argument map as the scripting bridge
// delivers it, and the command runs on a fresh document. Whatever the input, the command
// returns; a command that builds adds exactly one shape when it answers true and none when it
// answers false, and a validation (which answers whether the faces sew into a valid shape)
// adds none whatever it answers. Kernel and standard exceptions are caught as the dispatcher
// catches them.
#include "FuzzReplayDocument.h"
#include "IUICommand.h"
#include "ScriptingDispatch.h"

#include <Standard_Failure.hxx>

#include <QJsonDocument>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

// The kernel keeps some of what its algorithms allocate past their use (its own caches).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using namespace ScriptingDispatch;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Commands
{
    Tables tables;
    std::vector<QString> names;
};

const Commands& commands()
{
    static const Commands filled = [] {
        Commands c;
        addReplayFaceBlocks(c.tables);
        addReplaySolidBlocks(c.tables);
        addReplayFeatureBlocks(c.tables);
        addReplayExtractionBlocks(c.tables);
        for (const auto& entry : c.tables.aliases)
            c.names.push_back(entry.first);
        return c;
    }();
    return filled;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    if (size == 0)
        return 0;
    const Commands& all = commands();
    const QString& name = all.names[data[0] % all.names.size()];
    const QVariantMap args =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)))
            .toVariant()
            .toMap();

    fuzz_replay::FreshDocument();
    Call call;
    call.name = name;
    call.upperName = name;
    call.args = args;
    bool result = false;
    try {
        result = all.tables.aliases.at(name)(call);
    } catch (const Standard_Failure&) {
        fuzz_replay::AbortOpenCommand();
    } catch (const std::exception&) {
        fuzz_replay::AbortOpenCommand();
    }
    const int shapes = fuzz_replay::ShapeCount();
    const bool validation = name.startsWith(QLatin1String("VALIDATE"));
    if (shapes != (result && !validation ? 1 : 0)) {
        // Which command broke it, for the report.
        std::fprintf(stderr, "command %s answered %s and left %d shapes\n", name.toUtf8().constData(),
                     result ? "true" : "false", shapes);
        std::abort();
    }
    return 0;
}
