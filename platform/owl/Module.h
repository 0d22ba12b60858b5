// TModule: the program's resources, found by name. One module, the program's own, holds
// every resource registered (ResourceTypes.h says how a resource library registers them).
#pragma once

#include "owl/ResourceTypes.h"

class TModule {
public:
  // The program's own module (what the class library hands out for the running program).
  static TModule& Program();

  // Adds a set of resources. Later sets are searched first, so a test can shadow a name.
  static void Register(const TResourceSet& set);

  // Lookups by resource name; null when there is none of that name.
  const TDialogTemplate* FindDialog(const char* name) const;
  const TMenuResource* FindMenu(const char* name) const;
  const TAcceleratorTable* FindAccelerators(const char* name) const;
  const TIconResource* FindIcon(const char* name) const;
};

// The running program's module, as `::Module` was in the class library's programs.
inline TModule* GetApplicationModule() { return &TModule::Program(); }
