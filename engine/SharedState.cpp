// Storage for the settings in memory.
#include "engine/SharedState.h"

#include <cstring>

#include "engine/LayoutCodes.h"
#include "win/HostPath.h"

char DataPaths[3][DataPathSize];
std::int16_t BoxType = BoxPlusMinus;
std::int16_t LeadingNL = 1;
TCharset Charset = TCharset::Auto;
int WrapWidth = 0;
TLineEnds LineEnds = TLineEnds::CrLf;
TControls Controls = TControls::Clean;
int MaxLines = 0;
int MaxColumns = 0;
int NoRepeat = 0;
std::string Match;
std::optional<std::string> MatchForRun;

std::string DataPathOnHost(int entry) {
  // An entry holds at most DataPathSize - 1 bytes and its terminator; never read past it.
  const std::string spelled(DataPaths[entry], strnlen(DataPaths[entry], DataPathSize));
  return HostPath(spelled.c_str());
}
