// The home of ZUB's files when it is started from the desktop menu: $XDG_CONFIG_HOME/zub,
// made and given a first set of files when missing, so that nothing lands at the top of $HOME.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/zub when XDG_CONFIG_HOME is an absolute path, else ~/.config/zub (the
// home from $HOME, or the account's when that is unset). Empty when there is no home.
std::string ConfigHomeDir();

// The account's full name (the first field of its comment in the password database), else
// its login name; empty when the account has neither.
std::string AccountFullName();

// Makes `dir` when missing (and missing parents, mode 0700), makes it current, and on a first
// start there (no ZUB.INI yet) gives it what a working preview needs: a copy of
// `exampleQuotes` as "ZUBDATA.TXT" when there is no quote file, and an address file
// "ZUBADR.TXT" holding the account's full name, for the user to edit, when there is none.
// Files that exist are never touched. False with the reason when the directory cannot be
// made or entered; a file that cannot be made is left to the welcome and the options dialog.
bool EnterConfigHome(const std::string& dir, const std::string& exampleQuotes, std::string& why);

// The settings file a first start there writes when the options dialog is confirmed as it
// opens: the three default files, the first layout, the leading blank line, and the preview
// font of `fontHeight`. Made only where there is none; false when it is there or cannot be
// written. An automatic run in a new home writes it, so that only its first run says anything.
bool WriteFirstSettings(int fontHeight);
