// The run's state, owned by the run driver from start to end of the run.
#pragma once

#include <vector>

#include "io/memory_pool.hpp"
#include "io/text.hpp"

namespace purgolix::screening {

inline constexpr std::string_view kConfigFileName = "PURGOLIX.CFG";
inline constexpr std::string_view kWordListFileName = "BADWORDS.CTL";

// The step of the run under way: where a failure met it.
enum class Step { kConfiguration, kFileToProcess, kWordList, kSearch, kReplacement };

struct RunState {
  io::Text version_text;
  // The two fixed names are texts of the run as well: they hold their room in the pool from
  // the start to the end of the run.
  io::Text config_file_name;
  io::Text word_list_file_name;
  io::Text process_file;
  io::Text replacement_file;
  io::Text scan_text;
  std::vector<io::Text> bad_word_list;  // entries 1..N at indexes 0..N-1
  io::PoolCharge bad_word_list_block;   // the list's slots: 4 bytes an entry plus 8
  bool found = false;
  std::size_t found_word = 0;  // the index in the list of the word found
  Step step = Step::kConfiguration;
};

}  // namespace purgolix::screening
