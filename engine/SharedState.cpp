// Storage for the settings in memory.
#include "SharedState.h"

char DataPaths[3][DataPathSize];
std::int16_t BoxType = 101;
std::int16_t LeadingNL = 1;
