// Which of the block scan's instruction sets this processor and its operating system can run,
// as Highway's target bits. Found here with CPUID and XGETBV, by the feature groups Highway
// compiles each target for, so that choosing a kernel needs no Highway library at run time:
// that library measures its timer when it is loaded, which would cost every run a few
// milliseconds.
#pragma once

#include <cstdint>

std::int64_t ProcessorTargets();
