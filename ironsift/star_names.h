// What to tell when a star's or reference's file is missing: where it was
// looked for, that names are given without extension, and the star names
// whose files of that kind are in the folder, the closest spellings first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ironsift {

// star_names_like
// Returns: the names (file names without the extension) of the files in
//   folder that end in extension, ordered by how close they are to name (edit
//   distance, letters compared without case), then alphabetically.
// Ends the program: never.
std::vector<std::string> star_names_like(std::string_view name, std::string_view extension,
                                         const std::string& folder = ".");

// tell_missing_star_file
//   The lines on standard error after the line that named the missing file
//   name + extension: where it was looked for, and the names that are there.
// Returns: nothing.
// Ends the program: never (the caller stops).
void tell_missing_star_file(std::string_view name, std::string_view extension);

}  // namespace ironsift
