// The suite directories below its home directory (suite_directory) and the digit
// test (starts_with_digit).
#pragma once

#include <string>
#include <string_view>

namespace wavepick {

inline constexpr std::size_t kDirectoryKeyLength = 7;
inline constexpr std::size_t kDirectoryPathLength = 80;

// suite_directory
//   Does:    finds the directory of a key below VELKO. Keys: "VELKO" (no
//            suffix), "VLK_DIR" (/exefiles), "MOD_DIR" (/k2models), "KGF_DIR"
//            (/kbgfdos), "SFX_DIR" (/sflxkpno), "DAT_DIR" (/miscdata);
//            leading and trailing blanks of the key do not count, letters
//            must match exactly.
//   Returns: the path as an 80-character blank-padded text: the value of
//            VELKO without its leading and trailing blanks, followed by the
//            key's suffix, cut after 80 characters.
//   Ends the program: for any other key, after the console record
//            "I do not understand " and the key (status 1).
std::string suite_directory(std::string_view key);

// velko_is_set
//   Returns: false when VELKO is not set or holds only blanks (every
//            directory is then taken from the root); true otherwise.
//   Ends the program: never.
bool velko_is_set();

// starts_with_digit
//   Returns: true when the first character of text is one of the digits
//            (false for an empty text). Inline: the line set's fast pass asks
//            it once a record (gf_record.h, the comment rule of the gf files).
//   Ends the program: never.
inline bool starts_with_digit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

}  // namespace wavepick
