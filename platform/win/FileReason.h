// The one shape of the program's messages about files: the line that names a file and why
// it failed ("ZUBADR.TXT: No such file or directory"), and the program's own lines on
// standard error, each beginning "zub: ".
#pragma once

#include <string>
#include <string_view>

// The system's reason for the error number `error` ("Permission denied").
std::string SystemReason(int error);

// "path: reason", the line a message adds after its own text; the reason alone for an empty
// path.
std::string FileReasonLine(std::string_view path, std::string_view reason);

// `text` followed by a line of FileReasonLine; `text` alone when the reason is empty.
std::string WithFileReason(std::string_view text, std::string_view path, std::string_view reason);

// Each line of `text` with "zub: " before it and a line feed after it, the way the program's
// lines read on standard error ("" stays "").
std::string ProgramLines(std::string_view text);
