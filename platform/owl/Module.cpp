// The program's module: the registered resource sets, searched newest first.
#include "owl/Module.h"

#include <cstring>
#include <vector>

namespace {

std::vector<const TResourceSet*>& Sets() {
  static std::vector<const TResourceSet*> sets;  // constructed on first use: registrars run before main
  return sets;
}

// `member` picks which span of each set to search, so the four Find methods share this one loop.
template <class T>
const T* FindIn(const char* name, std::span<const T> TResourceSet::*member) {
  if (!name) return nullptr;
  const auto& sets = Sets();
  // With sets A then B registered, both naming "ABOUTDLG", B's item is returned; within one set
  // the first item of that name wins.
  for (auto set = sets.rbegin(); set != sets.rend(); ++set)
    for (const T& item : (*set)->*member)
      if (item.Name && std::strcmp(item.Name, name) == 0) return &item;
  return nullptr;
}

}  // namespace

TResourceRegistrar::TResourceRegistrar(const TResourceSet& set) { TModule::Register(set); }

TModule& TModule::Program() {
  static TModule module;
  return module;
}

// Only the address is kept and nothing removes it, so the set must outlive every later lookup.
void TModule::Register(const TResourceSet& set) { Sets().push_back(&set); }

// The result points into the registered set's own data; the caller must not free it.
const TDialogTemplate* TModule::FindDialog(const char* name) const {
  return FindIn(name, &TResourceSet::Dialogs);
}
const TMenuResource* TModule::FindMenu(const char* name) const {
  return FindIn(name, &TResourceSet::Menus);
}
const TAcceleratorTable* TModule::FindAccelerators(const char* name) const {
  return FindIn(name, &TResourceSet::Accelerators);
}
const TIconResource* TModule::FindIcon(const char* name) const {
  return FindIn(name, &TResourceSet::Icons);
}
