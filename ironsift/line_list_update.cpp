#include "line_list_update.h"

#include <cmath>
#include <string>

#include "abundance_records.h"
#include "console.h"
#include "layout.h"
#include "texts.h"
#include "values.h"

namespace ironsift {

UpdateFiles interactive_update_files(const FixedName& star) {
  return {star.trimmed() + std::string(texts::kObservedExtension),
          star.trimmed() + std::string(texts::kDeletedExtension),
          velko::RecordWriter::Mode::Append};
}

void write_fe_line_records(const FeTables& tables, velko::RecordWriter& observed,
                           velko::RecordWriter& deleted) {
  static const velko::Layout layout(texts::kAbundanceLineLayout);
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      const std::string columns = copied_columns(line.record);
      if (line.use_flag > 0) {
        observed.write_formatted(layout, {line.line_number, std::fabs(line.width), columns});
      } else if (!line.carried) {
        // A line carried over rejected is in the log already.
        deleted.write_formatted(layout, {line.line_number, -std::fabs(line.width), columns});
      }
    }
  }
}

void interactive_update_question(const FixedName& star, const FeTables& fe) {
  update_question(star.trimmed(), texts::kKeyPromptInteractiveLayout,
                  interactive_update_files(star),
                  [&fe](velko::RecordWriter& observed, velko::RecordWriter& deleted) {
                    write_fe_line_records(fe, observed, deleted);
                  });
  velko::console::write_list({texts::kTryAgainInWindow});
}

}  // namespace ironsift
