// Makes the program's resources known to its module before main runs, as linking a compiled
// resource file would.
#include "resources/ZubResources.h"

namespace {

constexpr TResourceSet ZubResourceSet{ZubDialogs, ZubMenus, ZubAccelerators, ZubIcons};
const TResourceRegistrar Registrar(ZubResourceSet);

}  // namespace
