// zub CHECK: the settings, the data files and the signature file, as a run finds them.
#include "app/CheckRun.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/CheckFindings.h"
#include "engine/DataCheck.h"
#include "engine/DataFile.h"
#include "engine/DataFiles.h"
#include "engine/LineList.h"
#include "engine/QuoteFit.h"
#include "engine/QuotePool.h"
#include "engine/SharedState.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/TextSettings.h"
#include "win/FileIo.h"
#include "win/HostPath.h"
#include "win/IniText.h"
#include "win/ReplaceFile.h"

namespace {

// The lines said, a finding's kind at most ShownPerKind times per file (a collection full of
// overstrikes would otherwise fill the screen): the rest are counted in one line.
class TCheckReport {
public:
  // The limit is inclusive: with 23 findings of one kind in a file, 20 lines are printed and
  // EndFile adds "3 more".
  static constexpr int ShownPerKind = 20;

  // The total is raised before the cap is tested, so findings that are not printed still count in
  // the summary and the exit status. A line of 0 means the finding belongs to no line, and the
  // text then starts "file: " instead of "file:12: ".
  void Finding(const std::string& file, TCheckFinding kind, std::int64_t line, const std::string& detail) {
    ++Findings;
    if (++Shown[{file, kind}] > ShownPerKind) return;
    std::string text = file;
    if (line > 0) {
      text += ':';
      text += std::to_string(line);
    }
    text += ": ";
    text += CheckFindingText(kind);
    if (!detail.empty()) {
      // A detail that opens with a parenthesis is an aside and follows after a space; any other
      // detail follows after a colon.
      text += detail[0] == '(' ? " " : ": ";
      text += detail;
    }
    Say(text);
  }
  void Note(const std::string& file, const std::string& what) { Say(file + ": " + what); }
  // The findings of `file` beyond those shown.
  void EndFile(const std::string& file) {
    // The counts are kept, not cleared, so a second call for the same file would print its "more"
    // lines again. Call it once, after the file's last finding.
    for (const auto& [key, count] : Shown)
      if (key.first == file && count > ShownPerKind)
        Say(file + ": " + std::to_string(count - ShownPerKind) + " more: " + CheckFindingText(key.second));
  }
  // The result serves as the process's exit status: 1 however many findings there are. Notes do
  // not count towards it.
  int Finish() {
    Say(Findings == 0 ? std::string("zub CHECK: no findings")
                      : "zub CHECK: " + std::to_string(Findings) + (Findings == 1 ? " finding" : " findings"));
    return Findings == 0 ? 0 : 1;
  }

private:
  // Written by length, not as a C string, because a detail may quote file text that holds a NUL
  // byte.
  static void Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::int64_t Findings = 0;
  // Despite the name it counts every finding of a file and kind, also those past the cap; EndFile
  // subtracts ShownPerKind to get the number held back.
  std::map<std::pair<std::string, TCheckFinding>, std::int64_t> Shown;
};

// The report as one file's sink.
struct TFileSink final : TCheckSink {
  // Held by reference, so the report must outlive the sink. The file name is the sink's own copy.
  TCheckReport& Report;
  std::string File;
  TFileSink(TCheckReport& report, std::string file) : Report(report), File(std::move(file)) {}
  void Finding(TCheckFinding kind, std::int64_t line, const std::string& detail) override {
    Report.Finding(File, kind, line, detail);
  }
  void Note(const std::string& what) override { Report.Note(File, what); }
};

constexpr std::string_view Blanks = " \t\v";

// The result is a view into the argument and lives no longer than its text. A blank or empty
// argument gives an empty view.
std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

// Whether a value is a whole number as the profile functions read one.
bool IsWholeNumber(std::string_view v) {
  // One sign is allowed, also before a hexadecimal number: "-0x1F" passes. "0x" alone is too short
  // to count as hexadecimal and fails at the "x"; an empty value or a lone sign fails as well.
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
  bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
  if (hex) v.remove_prefix(2);
  if (v.empty()) return false;
  for (char c : v)
    if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) return false;
  return true;
}

// The keys of [Config] that a run reads, and the line each stands on.
using TKeyLines = std::map<std::string, std::int64_t>;

// A number key: the number it reads as, or a finding.
void CheckNumber(TFileSink& sink, std::int64_t line, std::string_view key, std::string_view value, int deflt,
                 int min, int max, bool ranged) {
  // An empty value reads as the default, yet it is still reported below, since IsWholeNumber
  // refuses an empty text.
  const int read = value.empty() ? deflt : static_cast<int>(IniIntValue(value));
  const std::string shown = std::string(key) + "=" + std::string(value);
  if (!IsWholeNumber(value)) {
    sink.Finding(TCheckFinding::NotANumber, line, shown + " (reads as " + std::to_string(read) + ")");
    return;
  }
  // The two ends are treated differently: below the minimum the default applies, above the maximum
  // the maximum does. With a range of 1 to 100 and a default of 50, 0 reads as 50 and 500 as 100.
  if (ranged && (read < min || read > max))
    sink.Finding(TCheckFinding::OutOfRange, line,
                 shown + ": from " + std::to_string(min) + " to " + std::to_string(max) + " (reads as " +
                     std::to_string(read < min ? deflt : max) + ")");
}

// One key of [Config] and its value, on line `line`.
void CheckKey(TFileSink& sink, std::int64_t line, std::string_view key, std::string_view value) {
  // The key is a view without a terminator, so the lengths are compared first and the comparison
  // is bounded by the key's size. This also keeps a mere prefix of a name from matching.
  auto is = [&](const char* name) { return key.size() == std::strlen(name) && strncasecmp(key.data(), name, key.size()) == 0; };
  for (const TSettingKey* text : {&AdressDataKey, &QuoteDataKey, &SigFileKey, &FontNameKey})
    if (is(text->Name)) return;
  if (is(BoxTypeKey.Name)) {
    // The range arguments are unused with `ranged` false; the call is made only to report the
    // value as not a number.
    if (!IsWholeNumber(value)) return CheckNumber(sink, line, key, value, BoxTypeKey.DefaultValue, 0, 0, false);
    // The value is narrowed to 16 bits before the test, so a number read as 65637 is judged as 101
    // and passes.
    const auto layout = static_cast<std::int16_t>(IniIntValue(value));
    if (layout < 101 || layout > 107) sink.Finding(TCheckFinding::NoLayout, line, std::string(key) + "=" + std::string(value));
    return;
  }
  if (is(LeadingNLKey.Name)) return CheckNumber(sink, line, key, value, LeadingNLKey.DefaultValue, 0, 0, false);
  if (is(FontSizeKey.Name)) return CheckNumber(sink, line, key, value, FontSizeKey.DefaultValue, 0, 0, false);
  for (const TTextSetting& row : TextSettings()) {
    if (!is(row.Name)) continue;
    if (row.Kind == TTextSetting::TKind::Text) return;  // any text is one
    if (row.Kind == TTextSetting::TKind::Number)
      return CheckNumber(sink, line, key, value, row.Default, row.Min, row.Max, true);
    // Gathers the permitted values while looking for a match, so that the finding can list them:
    // three choices come out as "A, B or C", two as "A or B".
    std::string values;
    for (std::size_t i = 0; i < row.Choices.size(); ++i) {
      if (value.size() == std::strlen(row.Choices[i].Value) &&
          strncasecmp(value.data(), row.Choices[i].Value, value.size()) == 0)
        return;
      values += std::string(i == 0 ? "" : i + 1 == row.Choices.size() ? " or " : ", ") + row.Choices[i].Value;
    }
    // The first choice is the one an unknown value reads as, so a row of this kind needs at least
    // one choice, and its order matters.
    sink.Finding(TCheckFinding::NotAChoice, line,
                 std::string(key) + "=" + std::string(value) + ": " + values + " (reads as " + row.Choices[0].Value + ")");
    return;
  }
  sink.Finding(TCheckFinding::UnknownKey, line, std::string(key));
}

// The keys of the first [Config] section, line by line, as the profile functions find them
// (the first of a key counts); returns each key's line.
TKeyLines CheckSettingsText(std::string_view text, TFileSink& sink) {
  TKeyLines keys;
  // A UTF-8 byte order mark would otherwise stand before the "[" of a section on the first line
  // and hide that section.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool inConfig = false, seenConfig = false;
  std::int64_t number = 0;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    // Takes CR, LF or the pair as one line end, so that a CR LF file does not count each line
    // twice.
    if (!text.empty() && text[0] == '\r') text.remove_prefix(1);
    if (!text.empty() && text[0] == '\n') text.remove_prefix(1);
    // Counted before blank lines and comments are skipped, so that the number agrees with what an
    // editor shows.
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The name is what stands between the brackets, trimmed: "[ Config ]" gives "Config".
      // Without a closing bracket the rest of the line is the name.
      std::string_view name = Trim(line.substr(1, line.find(']') == std::string_view::npos ? line.size() : line.find(']') - 1));
      const bool config = name.size() == 6 && strncasecmp(name.data(), SettingsSection, 6) == 0;
      // Any section header ends the current section, and a second [Config] is not entered, so its
      // keys are neither checked nor recorded.
      inConfig = config && !seenConfig;
      seenConfig = seenConfig || config;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inConfig || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    // One pair of equal quotes is taken off after trimming, so blanks inside the quotes stay part
    // of the value. A single quote character alone is left as it is.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    std::string lower(key);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // A repeated key, in whatever case, is passed over without a finding, and the map keeps the
    // line of the first.
    if (!keys.emplace(lower, number).second) continue;
    CheckKey(sink, number, key, value);
  }
  return keys;
}

// Lowers the name just as CheckSettingsText lowers its keys; the two must stay alike. A key that
// is absent gives 0, which a finding prints without a line number.
std::int64_t KeyLine(const TKeyLines& keys, const char* name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const auto found = keys.find(lower);
  return found == keys.end() ? 0 : found->second;
}

// A pool's members, each once, as a run counts them; members passed over are findings.
void CheckPool(TCheckReport& report, const std::string& shown, const std::string& dir) {
  // Members are told apart by device and inode, not by name, so a hard or symbolic link to a file
  // already seen adds nothing to the counts.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::int64_t records = 0, fitting = 0, members = 0;
  for (const std::string& name : QuoteDirectoryNames(dir)) {
    const std::string path = dir + "/" + name;
    TFileSink sink(report, shown + "/" + name);
    TDataFile file(path, LoadDeadline());
    struct stat st;
    // Asked only after the open has failed; a subdirectory is then skipped silently, while any
    // other failure becomes a finding and the loop goes on.
    if (file.Fd < 0 && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;  // no member, as for a run
    if (file.Fd < 0) {
      sink.Finding(TCheckFinding::MemberUnusable, 0, file.Why);
    } else if (!seen.insert({file.St.st_dev, file.St.st_ino}).second) {
      continue;
    } else if (!IsQuoteFileText(file.Fd)) {
      sink.Finding(TCheckFinding::MemberUnusable, 0, "not text (a NUL byte in its first 4 KiB)");
    } else {
      const TQuoteCheck check = CheckQuoteFile(file, sink);
      records += check.Records;
      fitting += check.Fitting;
      ++members;
    }
    report.EndFile(sink.File);
  }
  TFileSink sink(report, shown);
  // Unusable members do not count here, so a directory holding only those gets this finding
  // besides theirs.
  if (members == 0) {
    sink.Finding(TCheckFinding::NoLines, 0, "no quote file in the directory (\"Cant find quote file\")");
    return;
  }
  std::string note = "a pool of " + std::to_string(members) + " files, " + std::to_string(records) + " records";
  if (FitLimitsSet()) note += ", " + std::to_string(fitting) + " fit";
  sink.Note(note);
}

// Only a refusal is a finding. The other ways of saving are described in notes and leave the exit
// status at 0.
void CheckSignatureFile(TCheckReport& report, const std::string& shown, const std::string& host) {
  TFileSink sink(report, shown);
  const TSaveProbe probe = ProbeSave(host);
  if (!probe.Target.empty()) sink.Note("a link to " + probe.Target + ", which a save writes");
  switch (probe.Way) {
    case TSaveProbe::Refused: sink.Finding(TCheckFinding::NotWritable, 0, probe.Why); break;
    case TSaveProbe::Through: sink.Note("written straight through (not a regular file)"); break;
    case TSaveProbe::Rename:
      sink.Note(probe.Exists ? "replaced whole by a rename" : "made by a save (it does not exist yet), by a rename");
      break;
    case TSaveProbe::InPlace: sink.Note("written in place: " + probe.Why); break;
  }
}

}  // namespace

int RunFileCheck() {
  TCheckReport report;
  // Lives to the end of the function, so that the settings calls below can share one reading of
  // the file.
  TSettingsReadOnce once;
  const std::string settingsName = "ZUB.INI";
  {
    TFileSink sink(report, settingsName);
    const TSettingsProblem problem = SettingsFileProblem();
    if (problem.Text) {
      std::string why = problem.Text;
      if (problem.Text == SettingsUnreadableText) why += ": " + problem.Reason;
      sink.Finding(TCheckFinding::SettingsUnusable, 0, why);
      // With unusable settings the run stops here, before any data file is looked at.
      return report.Finish();
    }
    TKeyLines keys;
    if (!SettingsFileExists()) {
      sink.Note("none here: the defaults are used");
    } else {
      std::string text;
      // The text is read apart from LoadSettings because the check needs line numbers. O_NONBLOCK
      // keeps the open from waiting on a pipe without a writer. If the open or the read fails,
      // `keys` stays empty and refused paths are reported without a line.
      const int fd = ::open(HostPath(SettingsFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd >= 0 && ReadToEnd(fd, text)) keys = CheckSettingsText(text, sink);
      if (fd >= 0) ::close(fd);
    }
    // Runs also when there is no settings file, and before DataPaths and the fit limits are
    // consulted below.
    for (const TRefusedPath& refused : LoadSettings())
      sink.Finding(TCheckFinding::PathRefused, KeyLine(keys, refused.Key->Name),
                   StoredPathTitle(*refused.Key) + ": " + StoredPathText(refused.Why));
    report.EndFile(settingsName);
  }

  {
    const std::string shown = DataPaths[AddressPath];
    // An empty path would leave the finding without a name in front, so the settings key stands in
    // for it.
    TFileSink sink(report, shown.empty() ? "AdressData" : shown);
    TDataFile file(DataPathOnHost(AddressPath), LoadDeadline());
    std::int64_t lines = 0;
    if (file.Fd < 0) sink.Finding(TCheckFinding::FileUnusable, 0, file.Why);
    else CheckAddressFile(file, sink, lines);
    report.EndFile(sink.File);
  }
  // A record fits beside the address block: the run's own.
  if (FitLimitsSet()) LoadAddressFile();

  {
    const std::string shown = DataPaths[QuotePath];
    const std::string host = DataPathOnHost(QuotePath);
    struct stat st;
    // stat follows links, so a link to a directory is checked as a pool too.
    if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      CheckPool(report, shown, host);
    } else {
      TFileSink sink(report, shown.empty() ? "QuoteData" : shown);
      TDataFile file(host, LoadDeadline());
      if (file.Fd < 0) sink.Finding(TCheckFinding::FileUnusable, 0, file.Why);
      else if (CheckQuoteFile(file, sink).Records == 0) sink.Finding(TCheckFinding::NoLines, 0, "(\"Cant find quote file\")");
    }
    report.EndFile(shown);
  }
  // Not earlier: the quote check above measures records beside the address block.
  FreeLineLists();

  const std::string shown = DataPaths[SignaturePath];
  CheckSignatureFile(report, shown.empty() ? "SigFile" : shown, DataPathOnHost(SignaturePath));
  return report.Finish();
}
