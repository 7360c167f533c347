#pragma once
// The X11 key symbol names by which VTK's interactor styles recognise keys.

#include <QString>

#include <string>

namespace ovra_viewer {

// The key symbol of a Qt key ("Escape", "Return", "Up", "a", "1", "plus", ...): the key's
// text for printable keys without a name of their own; empty when there is none.
std::string VtkKeySym(int qtKey, const QString& text);

} // namespace ovra_viewer
