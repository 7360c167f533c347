// The key tables of the document, edit and view actions.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

// The keys each document action reads: new takes a string "name", open and save_as take a string
// "file_path", and the other three take none.
const Table& TirvelAutomationService::documentArgumentTable()
{
    // The static table is built on the first call and returned by reference to every later caller.
    static const Table table = {
        {QStringLiteral("document.new"), {string(QStringLiteral("name"))}},
        {QStringLiteral("document.open"), {string(QStringLiteral("file_path"))}},
        {QStringLiteral("document.save"), {}},
        {QStringLiteral("document.save_as"), {string(QStringLiteral("file_path"))}},
        {QStringLiteral("document.get_current_path"), {}},
        {QStringLiteral("document.get_supported_formats"), {}},
    };
    return table;
}

// Undo and redo take no keys; executeEditAction receives no arguments at all.
const Table& TirvelAutomationService::editArgumentTable()
{
    static const Table table = {
        {QStringLiteral("edit.undo"), {}},
        {QStringLiteral("edit.redo"), {}},
    };
    return table;
}

// Every view action, including zoom to selection, has an empty row, which matches
// executeViewAction ignoring its args.
const Table& TirvelAutomationService::viewArgumentTable()
{
    static const Table table = {
        {QStringLiteral("view.iso"), {}},
        {QStringLiteral("view.xy"), {}},
        {QStringLiteral("view.xz"), {}},
        {QStringLiteral("view.yx"), {}},
        {QStringLiteral("view.zx"), {}},
        {QStringLiteral("view.zy"), {}},
        {QStringLiteral("view.reset_camera"), {}},
        {QStringLiteral("view.zoom_to_selection"), {}},
    };
    return table;
}
