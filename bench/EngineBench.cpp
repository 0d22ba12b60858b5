// Google Benchmarks of the engine: loading a quote record from files of several sizes and
// line ends, the separator scan at several block sizes, and composing a signature.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/BlockScan.h"
#include "engine/DataFiles.h"
#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "engine/Signature.h"
#include "engine/TextPieces.h"
#include "owl/RecordingDC.h"

namespace {

// The quote files of one run, in a temporary directory removed at the end.
struct TBenchFiles {
  std::filesystem::path Dir;
  TBenchFiles() {
    // mkdtemp replaces the six X characters in place, so the template has to be a writable string
    // and not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zub-bench-XXXXXX").string();
    Dir = mkdtemp(tmpl.data());
  }
  ~TBenchFiles() {
    // With the error code, a directory that can't be removed is ignored instead of throwing out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

// A quote file of `records` three-line records, made once per run.
std::string QuoteFile(long records, bool crlf) {
  // Made on the first call and shared by every benchmark; the directory goes when the program's
  // statics are destroyed.
  static TBenchFiles files;
  const std::string path =
      (files.Dir / ("quotes-" + std::to_string(records) + (crlf ? "-crlf" : "-lf"))).string();
  // The name carries both the record count and the line end, so a file found here already has the
  // content asked for.
  if (std::filesystem::exists(path)) return path;
  const std::string end = crlf ? "\r\n" : "\n";
  std::string data;
  for (long i = 0; i < records; ++i) {
    data += "Quote number " + std::to_string(i) + ", a line of ordinary length" + end;
    data += "and a second line, somewhat longer than the first one is" + end;
    data += "                    -- Anonymous" + end + "~" + end;
  }
  // Binary mode keeps the line ends exactly as built. A short write aborts, so that no benchmark
  // measures a truncated file.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) std::abort();
  std::fclose(f);
  return path;
}

void LoadMiddleRecord(benchmark::State& state) {
  const long records = state.range(0);
  const std::string path = QuoteFile(records, state.range(1) != 0);
  std::snprintf(DataPaths[QuotePath], DataPathSize, "%s", path.c_str());
  // Looks for a seed whose draw lands near the middle of the file, so that runs are comparable:
  // with 1000 records the allowed distance is 1000 / 100 + 1 = 11, which accepts indexes 489 to
  // 511.
  std::uint64_t seed = 0;
  while (std::abs(DrawRecordIndex(seed, records) - records / 2) > records / 100 + 1) ++seed;
  TQuoteRecord window;
  for (auto _ : state) {
    LoadQuoteFile(window, seed);
    benchmark::DoNotOptimize(QuoteLines);
    // The loaded lines are freed inside the timed loop, so each pass starts with empty lists and
    // the time includes the freeing.
    FreeLineLists();
  }
  // The rate counts the whole file for each pass, although only one record is kept.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(LoadMiddleRecord)->ArgsProduct({{1000, 100000, 400000}, {0, 1}})->Unit(benchmark::kMillisecond);

void ScanBlockSize(benchmark::State& state) {
  const std::string path = QuoteFile(400000, state.range(1) != 0);
  // One descriptor serves all passes, while each pass builds its own reader with the block size
  // under test.
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (auto _ : state) {
    TPieceReader reader(fd, {}, static_cast<std::size_t>(state.range(0)));
    reader.Rewind();
    benchmark::DoNotOptimize(reader.Count());
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
// Five block sizes, 16 KiB to 4 MiB in steps of four, each with LF and CRLF: ten runs.
BENCHMARK(ScanBlockSize)
    ->ArgsProduct({benchmark::CreateRange(16 << 10, 4 << 20, 4), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same scan with each instruction set the block scan is built for and the processor has,
// the weakest last.
void ScanEachInstructionSet(benchmark::State& state) {
  UseBlockScanTarget(state.range(2));
  ScanBlockSize(state);
  // The target outlives this function, so it is set back before another benchmark runs.
  UseBlockScanTarget(0);
}
void EachInstructionSet(benchmark::internal::Benchmark* b) {
  // The argument order matters: ScanBlockSize reads the first two, and the third picks the target.
  for (const std::int64_t target : BlockScanTargets())
    for (const int crlf : {0, 1}) b->Args({TPieceReader::DefaultBlockSize, crlf, target});
}
BENCHMARK(ScanEachInstructionSet)->Apply(EachInstructionSet)->Unit(benchmark::kMillisecond);

void ComposeFramedSignature(benchmark::State& state) {
  // The appenders below add to the shared lists, which must be empty first.
  FreeLineLists();
  TLineAppender address(AddressLines), quote(QuoteLines);
  for (const char* line : {"Elm Rd. 12", "D-53111 Bonn", "mail: someone@example.org"})
    address.Append(line, std::strlen(line));
  for (const char* line : {"Time flies like an arrow,", "fruit flies like a banana.", "    -- Anonymous"})
    quote.Append(line, std::strlen(line));
  BoxType = static_cast<std::int16_t>(state.range(0));
  TQuoteRecord window;
  for (auto _ : state) {
    // A new recording surface each pass keeps the recorded calls from piling up.
    TRecordingDC dc;
    ComposeSignature(dc, 0, window);
    benchmark::DoNotOptimize(dc.Calls.data());
  }
  FreeLineLists();
}
BENCHMARK(ComposeFramedSignature)->DenseRange(101, 107);

}  // namespace

BENCHMARK_MAIN();
