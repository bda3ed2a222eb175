// What to tell when a star's or reference's file is missing: where it was
// looked for, that names are given without extension, and the star names
// whose files of that kind are in the folder, the closest spellings first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ironsift {

// The names (file names without the extension) of the files in folder that
// end in extension, ordered by how close they are to name (edit distance,
// letters compared without case), then alphabetically.
std::vector<std::string> star_names_like(std::string_view name, std::string_view extension,
                                         const std::string& folder = ".");

// The lines on standard error after the console record that named the
// missing file name + extension.
void tell_missing_star_file(std::string_view name, std::string_view extension);

}  // namespace ironsift
