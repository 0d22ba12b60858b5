// The built program's saves to a named pipe, which cannot be replaced and is written straight
// through: a reader that never reads fails the save within seconds, saying why, one that goes
// away fails it with its reason (never a SIGPIPE), and one that reads slowly but steadily gets
// the whole signature, however long it takes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;

// Settings for a raw signature of some 600 KiB, many times what a pipe holds, saved to `sigFile`.
void PrepareLongSignature(const TTempDir& dir, const std::string& sigFile) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=" + sigFile +
                                  "\r\nBoxType=104\r\nLeadingNL=0\r\n");
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
  std::string quote;
  for (int i = 0; quote.size() < 600 * 1024; ++i) quote += "line " + std::to_string(i) + std::string(60, 'q') + "\n";
  WriteBytes(dir / "ZUBDATA.TXT", quote);
}

// The pipe "sig.fifo" in `dir`, open for reading without waiting for a writer.
int OpenPipe(const TTempDir& dir) {
  if (mkfifo((dir / "sig.fifo").c_str(), 0600) != 0) return -1;
  return open((dir / "sig.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

TEST(PipeSave, AReaderThatNeverReadsFailsTheSaveWithinSeconds) {
  TTempDir dir;
  PrepareLongSignature(dir, "sig.fifo");
  const int reader = OpenPipe(dir);
  ASSERT_GE(reader, 0);

  const auto start = std::chrono::steady_clock::now();
  // Bounded here too, so that a save that waits for good fails the test (124) instead of hanging it.
  const TRunResult r = RunProgram("/usr/bin/timeout", {"20", Program, "SILENT"}, dir.Path.string());
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(reader);

  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "zub: sig.fifo\nzub: Cant write to output file!\nzub: sig.fifo: Nothing taken for 5 seconds\n");
  EXPECT_GE(took, std::chrono::seconds(5));
  EXPECT_LT(took, std::chrono::seconds(8));
}

TEST(PipeSave, AReaderThatGoesAwayFailsTheSaveWithItsReasonNotASignal) {
  TTempDir dir;
  PrepareLongSignature(dir, "sig.fifo");
  const int reader = OpenPipe(dir);
  ASSERT_GE(reader, 0);
  // The reader takes one piece, once the writer is there, and goes.
  std::thread reading([&] {
    char piece[4096];
    for (int tries = 0; tries < 400; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      if (::read(reader, piece, sizeof piece) > 0) break;
    }
    ::close(reader);
  });
  const TRunResult r = RunProgram("/usr/bin/timeout", {"20", Program, "SILENT"}, dir.Path.string());
  reading.join();

  EXPECT_EQ(r.Status, 1) << "141: ended by SIGPIPE";
  EXPECT_EQ(r.Err, "zub: sig.fifo\nzub: Cant write to output file!\nzub: sig.fifo: Broken pipe\n");
}

TEST(PipeSave, AReaderThatReadsSlowlyButSteadilyGetsTheWholeSignature) {
  TTempDir dir;
  PrepareLongSignature(dir, "MYSIG.TXT");
  ASSERT_EQ(RunProgram(Program, {"SILENT"}, dir.Path.string()).Status, 0);
  const std::string whole = ReadBytes(dir / "MYSIG.TXT");
  PrepareLongSignature(dir, "sig.fifo");
  const int reader = OpenPipe(dir);
  ASSERT_GE(reader, 0);

  // 64 KiB every 0.6 seconds: the save takes longer than the 5 seconds a write may wait, but
  // never waits that long for one piece.
  std::string got;
  std::thread reading([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    std::string chunk(64 * 1024, '\0');
    while (std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      const ssize_t n = ::read(reader, chunk.data(), chunk.size());
      if (n > 0) got.append(chunk.data(), static_cast<std::size_t>(n));
      if (n == 0 && !got.empty()) return;  // the writer closed: the end
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());
  const auto took = std::chrono::steady_clock::now() - start;
  reading.join();
  ::close(reader);

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_GT(took, std::chrono::seconds(5));
  EXPECT_EQ(got.size(), whole.size());
  EXPECT_TRUE(got == whole);
}

}  // namespace
