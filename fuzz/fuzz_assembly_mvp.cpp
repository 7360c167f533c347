// Assembly constraint files: the project's constraint sidecar is read on every project open.
// Whatever the bytes, the load either fails with the store untouched or takes records that a
// save writes back and a second load reads as the same list.
#include "FuzzInputFile.h"

#include "AssemblyMvpStore.h"

#include <QString>

#include <cstdlib>

namespace {

bool SameRecords(const std::vector<AssemblyMvpConstraint>& a, const std::vector<AssemblyMvpConstraint>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const AssemblyMvpConstraint& x = a[i];
        const AssemblyMvpConstraint& y = b[i];
        // A type code outside the table cannot come from a load.
        if (x.id != y.id || x.type != y.type || x.enabled != y.enabled || x.shapeA != y.shapeA ||
            x.shapeB != y.shapeB || x.axisHint != y.axisHint || x.refGeomA != y.refGeomA || x.refGeomB != y.refGeomB)
            return false;
        // Numbers go through JSON's double text and come back bit for bit (NaN and infinities
        // cannot be read from JSON).
        if (x.value != y.value || x.anchorX != y.anchorX || x.anchorY != y.anchorY || x.anchorZ != y.anchorZ)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".assembly_mvp.json");
    static const std::string copy = brelm_fuzz::scratchPath(".assembly_mvp.copy.json");
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    store.Clear();

    QString message;
    if (!store.LoadFromFile(QString::fromStdString(path), &message)) {
        if (!store.IsEmpty() || store.UndoDepth() != 0 || message.isEmpty())
            std::abort();
        return 0;
    }
    const std::vector<AssemblyMvpConstraint> loaded = store.Constraints();
    const std::int32_t counter = store.NextIdCounter();
    (void)store.ConstraintSummary();
    if (!store.SaveToFile(QString::fromStdString(copy), &message))
        std::abort();
    store.Clear();
    if (!store.LoadFromFile(QString::fromStdString(copy), &message))
        std::abort();
    if (!SameRecords(loaded, store.Constraints()) || store.NextIdCounter() != counter)
        std::abort();
    if (!store.Undo(&message) || !store.IsEmpty())
        std::abort();
    return 0;
}
