#include "AssemblyMvpStore.h"

AssemblyMvpStore& AssemblyMvpStore::Instance()
{
    static AssemblyMvpStore store;
    return store;
}

void AssemblyMvpStore::Clear() {}

bool AssemblyMvpStore::AutoLoadProjectSidecar(QString* message)
{
    if (message)
        message->clear();
    return true;
}

bool AssemblyMvpStore::SyncProjectSidecar(QString* message)
{
    if (message)
        message->clear();
    return true;
}

bool AssemblyMvpStore::AutoSolveAfterTransform(const QString&, QString* message)
{
    if (message)
        message->clear();
    return true;
}
