// Fuzz target for the --merge reader: any bytes either are refused with a reason or
// read as a report, and a report written back as a document reads again and writes
// the same document (so merging is stable under another round).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/merge.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"

namespace {

std::string written(const MergeReport& m) {
  if (!merge_load(m)) std::abort();
  Result r;
  add_json_report(r, merge_title(m), m.top, &m.inputs);
  std::string text;
  for (const std::string& line : r.out) text += line + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  MergeReport m;
  std::string why;
  if (!merge_parse(text, &m, &why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  const std::string once = written(merge_reports({m}, -1));
  MergeReport again;
  if (!merge_parse(once, &again, &why)) std::abort();
  if (written(merge_reports({again}, -1)) != once) std::abort();
  // Merging with itself doubles the counts and keeps the list's length bound.
  const MergeReport twice = merge_reports({m, m}, -1);
  if (twice.oldest.size() > static_cast<std::size_t>(twice.top > 0 ? twice.top : 0)) std::abort();
  scan_reset();
  return 0;
}
