// Icon files of the entry kinds and applying them to actions.

#include "MainWindowIcons.h"

#include <QAction>

namespace {

// File names by kind; nullptr marks the kinds painted at run time.
constexpr const char* kIconFiles[] = {
    "file-open.svg",               // 0
    "file-new.svg",                // 1
    "file-save.svg",               // 2
    "file-save-as.svg",            // 3
    "file-import.svg",             // 4
    "file-export.svg",             // 5
    nullptr,                       // 6  replay-script exports
    "file-export-selection.svg",   // 7
    nullptr,                       // 8  single select
    nullptr,                       // 9  box select
    "geometry-box.svg",            // 10
    "geometry-box.svg",            // 11
    "geometry-cylinder.svg",       // 12
    "geometry-sphere.svg",         // 13
    "draw-line.svg",               // 14
    "draw-circle.svg",             // 15
    "draw-arc.svg",                // 16
    "draw-rectangle.svg",          // 17
    "draw-ellipse.svg",            // 18
    "draw-bezier.svg",             // 19
    "draw-bspline.svg",            // 20
    "draw-polygon.svg",            // 21
    "geometry-polyhedron.svg",     // 22
    "geometry-cone.svg",           // 23
    "geometry-torus.svg",          // 24
    "geometry-sphere.svg",         // 25
    "edit-copy.svg",               // 26
    "edit-delete.svg",             // 27
    "edit-move.svg",               // 28
    "edit-mirror.svg",             // 29
    "edit-extrude.svg",            // 30
    "edit-revolve.svg",            // 31
    "edit-offset.svg",             // 32
    "edit-fillet.svg",             // 33
    "edit-chamfer.svg",            // 34
    "edit-array.svg",              // 35
    "edit-circular-array.svg",     // 36
    "boolean-unite.svg",           // 37
    "boolean-common.svg",          // 38
    "boolean-subtract.svg",        // 39
    "boolean-chop.svg",            // 40
    "edit-undo.svg",               // 41
    "edit-redo.svg",               // 42
    "view-reset.svg",              // 43
    "view-xy.svg",                 // 44
    "view-xz.svg",                 // 45
    "view-yx.svg",                 // 46
    "view-zx.svg",                 // 47
    "view-zy.svg",                 // 48
    "view-iso.svg",                // 49
    "edit-scale.svg",              // 50
    "edit-slice.svg",              // 51
    "edit-sweep.svg",              // 52
    "edit-loft.svg",               // 53
    "edit-shell.svg",              // 54
    "edit-split.svg",              // 55
    "edit-draft.svg",              // 56
};

// The count comes from the table itself, so the static_assert fails the build whenever the table
// and the enum differ in length.
constexpr int kIconKindCount = static_cast<int>(sizeof(kIconFiles) / sizeof(kIconFiles[0]));
static_assert(kIconKindCount == IconKind_Draft + 1, "one file entry per icon kind");

} // namespace

QString IconResourcePath(IconKind kind)
{
    // IconKind's underlying type is int, so a cast number such as 57 or -1 can arrive here and
    // must be range-checked.
    const int index = static_cast<int>(kind);
    // A number from outside the table (negative or past the last kind) has no file.
    if (index < 0 || index >= kIconKindCount || !kIconFiles[index])
        return QString();
    return QStringLiteral(":/OvraAppMain/icons/") + QLatin1String(kIconFiles[index]);
}

void ApplyActionIcon(QAction* action, IconKind kind)
{
    if (!action)
        return;
    const QString path = IconResourcePath(kind);
    // Any empty path falls back to a painted icon. For a kind that is out of range, that icon is
    // just the bare tile, because the drawing switch has no case for it.
    action->setIcon(path.isEmpty() ? CreateToolbarIcon(kind) : QIcon(path));
}
