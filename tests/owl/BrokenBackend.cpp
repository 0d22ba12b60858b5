// A Qt backend module that loads and then refuses to start, naming itself: placed where an
// installed libzub-qt.so would be, it shows which backend a program or a test loaded.
#include <cstdio>

#include "owl/Backend.h"

extern "C" __attribute__((visibility("default"))) TBackend* ZubCreateQtBackend(TBackendHost*, int*, char**,
                                                                               char* error, int errorSize) {
  if (error && errorSize > 0) std::snprintf(error, static_cast<std::size_t>(errorSize), "%s", ZUB_BROKEN_BACKEND_WORDS);
  return nullptr;
}
