// Maps a file name as the program spells it (".\ZUB.INI", "ZUBADR.TXT") to a name on this
// host's file system, which, unlike the program's home platform, is case-sensitive and
// separates directories with "/".
#pragma once

#include <string>

// Backslashes become "/". When the named entry does not exist as spelled, but its directory
// holds exactly one entry whose name differs only in letter case, that entry is named instead,
// so ".\zub.ini" and ".\ZUB.INI" mean the same file. Otherwise the name is returned as spelled
// (a file created under it gets that spelling).
std::string HostPath(const char* path);
