#include "screening/check_report.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include "io/file_name.hpp"
#include "io/text.hpp"

namespace purgolix::screening {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Line(std::string_view key, const std::string& value) {
  return std::string(key) + ": " + value + "\n";
}

std::string StepText(const RunState& state) {
  switch (state.step) {
    case Step::kConfiguration:
      return "reading " + std::string(kConfigFileName);
    case Step::kFileToProcess:
      return "reading the file to process " + Quoted(state.process_file.view());
    case Step::kWordList:
      return "reading " + std::string(kWordListFileName);
    case Step::kSearch:
      return "searching the words of " + std::string(kWordListFileName);
    case Step::kReplacement:
      return "replacing " + Quoted(state.process_file.view()) + " with " +
             Quoted(state.replacement_file.view());
  }
  return {};
}

// The failures that no host refusal raised, in words.
std::string ReasonOf(int number) {
  switch (number) {
    case io::failure::kOutOfStringSpace:
    case io::failure::kOutOfMemory:
      return "the memory pool of 60,194 bytes has no room left";
    case io::failure::kSubscriptOutOfRange:
      return "the list has more than 16,384 lines";
    case io::failure::kIllegalFunctionCall:
      return "a text would pass 32,767 bytes";
    case io::failure::kBadFileNameOrNumber:
      return "the name is empty";
    case io::failure::kBadFileName:
      return "the name breaks the DOS name rules (8.3 parts, no forbidden characters)";
    case io::failure::kFileAlreadyOpen:
      return "the file is open already under another name";
    default:
      return {};
  }
}

std::string FailureLines(const RunState& state, const CheckFindings& findings) {
  std::string text = "would fail: " + std::string(io::FailureMessage(findings.failure_number)) +
                     "\n" + Line("step", StepText(state));
  if (findings.cause) text += Line("file", Quoted(findings.cause->path));
  const std::string reason = findings.cause ? findings.reason : ReasonOf(findings.failure_number);
  if (!reason.empty()) text += Line("reason", reason);
  return text;
}

std::string RoadLines(const RunState& state, const CheckFindings& findings, Road road) {
  const std::string process = Quoted(state.process_file.view());
  switch (road) {
    case Road::kSetup:
      return "not configured: " + std::string(kConfigFileName) +
             " is missing or holds no text; a run would start the setup dialogue\n";
    case Road::kCorruptConfig:
      return "could not screen: " + std::string(kCorruptConfigMessage) + "\n" +
             Line("reason", std::string(kConfigFileName) + " holds fewer than two lines");
    case Road::kNoFileToProcess:
      return "could not screen: " + std::string(kFileNotFoundMessage) + "\n" +
             Line("file", process) + Line("reason", "is missing or holds no text");
    case Road::kNoWordList:
      return "could not screen: " + std::string(kCreateWordListMessage) + "\n" +
             Line("file", std::string(kWordListFileName)) +
             Line("reason", "is missing or holds no text");
    case Road::kClean:
      return "clean: no word of " + std::string(kWordListFileName) + " occurs in " + process +
             "\n" + Line("words", std::to_string(state.bad_word_list.size()) + " searched");
    case Road::kReplaced: {
      std::string text =
          "would replace " + process + " with " + Quoted(state.replacement_file.view()) + "\n";
      const std::size_t index = state.found_word;
      text += Line("word", std::to_string(index + 1) + " of " + std::string(kWordListFileName) +
                               ", " + Quoted(state.bad_word_list[index].view()));
      if (findings.place) {
        text += Line("found", "line " + std::to_string(findings.place->line) + ", column " +
                                  std::to_string(findings.place->column) + " of " + process);
      }
      return text;
    }
  }
  return {};
}

int ExitStatus(const CheckFindings& findings) {
  if (findings.road == Road::kClean) return kCheckClean;
  if (findings.road == Road::kReplaced) return kCheckWouldReplace;
  return kCheckNotScreened;
}

bool OnlyBlanks(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c == ' ' || c == '\t'; });
}

void WordListWarnings(const RunState& state, std::vector<std::string>& warnings) {
  const std::vector<io::Text>& words = state.bad_word_list;
  const std::string list(kWordListFileName);
  if (!words.empty() && words.front().view().starts_with(kByteOrderMark)) {
    warnings.push_back(list +
                       " begins with a UTF-8 byte-order mark: its bytes are part of the first "
                       "word");
  }
  const auto bare_lf = std::find_if(words.begin(), words.end(), [](const io::Text& word) {
    return word.view().find('\n') != std::string_view::npos;
  });
  if (bare_lf != words.end()) {
    warnings.push_back(list + " line " + std::to_string(bare_lf - words.begin() + 1) +
                       " holds a bare LF: only CR LF (or CR) ends a line, so the words before "
                       "and after it are one word");
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!OnlyBlanks(words[i].view())) continue;
    warnings.push_back(list + " line " + std::to_string(i + 1) +
                       (words[i].empty()
                            ? " is empty: the empty word is found in every file"
                            : " holds only blanks: every line of the scan text ends in a space, "
                              "so it is found in nearly every file"));
    break;
  }
}

void NameWarning(std::string_view what, std::string_view name, const CheckFindings& findings,
                 std::vector<std::string>& warnings) {
  const auto result = io::NormaliseFileName(name, findings.current_directory);
  if (const auto* refused = std::get_if<io::NameRefused>(&result)) {
    warnings.push_back(std::string(what) + " " + Quoted(name) +
                       " is not a name under the DOS rules: opening it fails with " +
                       std::string(io::FailureMessage(refused->failure_number)));
    return;
  }
  // A part longer than 8.3 is cut: the last part as the run takes it, beside the one given.
  const auto& parts = std::get<io::FullName>(result).parts;
  std::string given(name.substr(name.find_last_of("\\/:") + 1));
  for (char& c : given) c = static_cast<char>(io::FoldByte(static_cast<std::uint8_t>(c)));
  if (!parts.empty() && !parts.back().from_current_directory && parts.back().text != given) {
    warnings.push_back(std::string(what) + " " + Quoted(name) +
                       " is not an 8.3 name: a run takes it as " + Quoted(parts.back().text));
  }
}

void ConfigurationWarnings(const RunState& state, const CheckFindings& findings,
                           std::vector<std::string>& warnings) {
  const std::string config(kConfigFileName);
  const std::string_view first = state.process_file.view();
  if (first.starts_with(kByteOrderMark)) {
    warnings.push_back(config +
                       " begins with a UTF-8 byte-order mark: its bytes are part of the first "
                       "name");
  }
  if (first.find('\n') != std::string_view::npos ||
      state.replacement_file.view().find('\n') != std::string_view::npos) {
    warnings.push_back(config +
                       " holds a bare LF: only CR LF (or CR) ends a line, so its lines run "
                       "together");
  }
  // A configuration that was read whole names both files.
  if (findings.road != Road::kCorruptConfig && state.step != Step::kConfiguration) {
    NameWarning("the file to process", first, findings, warnings);
    NameWarning("the replacement file", state.replacement_file.view(), findings, warnings);
  }
}

}  // namespace

std::string Quoted(std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    }
  }
  return quoted + "\"";
}

CheckReport ReportCheck(const RunState& state, const CheckFindings& findings) {
  CheckReport report;
  report.text =
      findings.road ? RoadLines(state, findings, *findings.road) : FailureLines(state, findings);
  std::vector<std::string> warnings;
  ConfigurationWarnings(state, findings, warnings);
  WordListWarnings(state, warnings);
  for (const std::string& warning : warnings) report.text += Line("warning", warning);
  report.exit_status = ExitStatus(findings);
  return report;
}

}  // namespace purgolix::screening
