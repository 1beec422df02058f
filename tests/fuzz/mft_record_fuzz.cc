// libFuzzer target: one master-file-table record (fixups, header, attributes, names),
// and the same bytes read as a run list and as an attribute list. Nothing the input
// holds may make the parser read outside it or fail a sanitizer check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/mft_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the record's size: 512, 1024, 2048 or 4096 bytes.
  if (size < 1) return 0;
  const std::size_t record = std::size_t{512} << (data[0] & 3);
  std::vector<std::uint8_t> rec(record, 0);
  std::memcpy(rec.data(), data + 1, size - 1 < record ? size - 1 : record);
  MftRecord out;
  const bool runs = data[0] & 4;
  if (mft_record_parse(rec.data(), rec.size(), &out, runs, 1u << 20) == kMftParsed) {
    std::vector<MftListEntry> entries;
    mft_list_parse(out.list.data(), out.list.size(), &entries);
    // An extension record merged into what the first one gave.
    std::memcpy(rec.data(), data + 1, size - 1 < record ? size - 1 : record);
    std::uint64_t base = 0;
    mft_record_merge(rec.data(), rec.size(), &out, runs, 1u << 20, &base);
  }
  std::vector<MftRun> list;
  mft_runs_decode(data, size, 0, 1u << 20, &list);
  std::vector<MftListEntry> entries;
  mft_list_parse(data, size, &entries);
  return 0;
}
