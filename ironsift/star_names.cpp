/*
 * Helps the user when a star's file is missing. It states the expected file and folder, then lists
 * stars whose files in that folder have the same extension, closest names first. Closeness is a
 * case-blind edit distance. If the given name already ended in a known star-file extension, the
 * search uses the name without it.
 */
#include "star_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "text_fill.h"
#include "texts.h"
#include "warnings.h"

namespace ironsift {
namespace {

namespace fs = std::filesystem;

// Counts the fewest single-character inserts, deletes and changes that turn a into b, ignoring
// case. For example, "hd12" against "HD13" gives 1. Only one row of the table is kept.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal carries the previous row's value at j-1, which the in-place update of row[j-1] has
    // already overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The name without one of the extensions of a star's files, or empty.
std::string without_extension(std::string_view name) {
  for (const std::string_view ext : {texts::kAbundanceExtension, texts::kWidthsExtension,
                                     texts::kObservedExtension, texts::kDeletedExtension}) {
    // Needs the name to be strictly longer than the extension, so a name that is only an extension
    // gives empty.
    if (name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext) {
      return std::string(name.substr(0, name.size() - ext.size()));
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> star_names_like(std::string_view name, std::string_view extension,
                                         const std::string& folder) {
  std::vector<std::pair<std::size_t, std::string>> found;
  std::error_code ec;
  // If the folder cannot be read, or reading fails part way, the search stops quietly with what
  // was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() <= extension.size() ||
        file.compare(file.size() - extension.size(), extension.size(), extension) != 0) {
      continue;
    }
    const std::string star = file.substr(0, file.size() - extension.size());
    found.emplace_back(edit_distance(name, star), star);
  }
  // Pairs sort by distance first, and equal distances sort by name.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [distance, star] : found) names.push_back(std::move(star));
  return names;
}

void tell_missing_star_file(std::string_view name, std::string_view extension) {
  std::error_code ec;
  // If the current folder cannot be found, the message shows an empty folder.
  const std::string folder = fs::current_path(ec).string();
  const std::string file = std::string(name) + std::string(extension);
  const std::string stem = without_extension(name);
  say(velko::fill_text(stem.empty() ? texts::kStarFileMissing : texts::kStarFileWithExtension,
                       {{"file", file}, {"folder", folder}, {"stem", stem}}));
  const std::vector<std::string> names = star_names_like(stem.empty() ? name : stem, extension);
  if (names.empty()) {
    say(velko::fill_text(texts::kNoStarNamesHere, {{"ext", std::string(extension)}}));
    return;
  }
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < texts::kStarNamesShown; ++i) {
    if (i > 0) list += ", ";
    list += names[i];
  }
  // The ", ..." shows that more names matched than are shown.
  if (names.size() > texts::kStarNamesShown) list += ", ...";
  say(velko::fill_text(texts::kStarNamesHere, {{"ext", std::string(extension)}, {"names", list}}));
}

}  // namespace ironsift
