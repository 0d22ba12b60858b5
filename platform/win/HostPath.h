// Maps a file name as the program spells it (".\ZUB.INI", "ZUBADR.TXT") to a name on this
// host's file system, which, unlike the program's home platform, is case-sensitive and
// separates directories with "/".
#pragma once

#include <string>

// Backslashes become "/". Each name along the path (directories and the file alike) that does
// not exist as spelled, but whose directory holds exactly one entry differing from it only in
// letter case, is replaced by that entry, so ".\zub.ini" and ".\ZUB.INI" mean the same file and
// "DATA\ZUBADR.TXT" finds "data/zubadr.txt". From the first name without such an entry on, the
// path stands as spelled (a file created under it gets that spelling).
std::string HostPath(const char* path);
