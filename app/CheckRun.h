// zub CHECK: what the program makes of the settings and the files of the directory it works
// in, said on standard output, with nothing written anywhere.
#pragma once

// Reads ZUB.INI and the data files as a run would and prints one line per finding ("file:line:
// what" or "file: what"), the notes on how each file is read, and a summary line. 0 when there
// is no finding, 1 when there is one.
int RunFileCheck();
