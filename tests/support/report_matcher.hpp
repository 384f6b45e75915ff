// The failure report's form on standard output, with any location.
#pragma once

#include <regex>
#include <string>

namespace purgolix::testing {

// The regular expression of a report of `message`: a line end, the message, the module and
// a location of two groups of four upper-case hexadecimal digits, a line end.
inline std::string ReportPattern(const std::string& message) {
  return "\r\n" + message + " in module PURGOLIX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

inline bool EndsWithReport(const std::string& output, const std::string& prefix,
                           const std::string& message) {
  if (output.compare(0, prefix.size(), prefix) != 0) return false;
  return std::regex_match(output.substr(prefix.size()), std::regex(ReportPattern(message)));
}

}  // namespace purgolix::testing
