// One record of an NTFS master file table: its update-sequence fixups, its header and
// the attributes the age scan needs ($STANDARD_INFORMATION, $FILE_NAME, the unnamed
// $DATA, $ATTRIBUTE_LIST, $REPARSE_POINT), every offset and length checked against the
// record. Also the two other formats that live inside attributes: run lists (mapping
// pairs) and attribute-list entries. Portable code: bytes in, values out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file reference: the low 48 bits are the record number, the high 16 its sequence.
constexpr std::uint64_t kMftRecordMask = 0xFFFFFFFFFFFFull;
inline std::uint64_t mft_ref_record(std::uint64_t ref) {
  return ref & kMftRecordMask;
}
inline std::uint16_t mft_ref_seq(std::uint64_t ref) {
  return static_cast<std::uint16_t>(ref >> 48);
}

// One name of a file: the directory it is in (a full reference) and the name as UTF-8.
struct MftName {
  std::uint64_t parent;
  std::string name;
};

// One run of clusters: `len` clusters from virtual cluster `vcn` at logical cluster
// `lcn`, or a hole (lcn -1) in a sparse attribute.
struct MftRun {
  std::uint64_t vcn;
  std::uint64_t len;
  std::int64_t lcn;
};

// What one file's records say, gathered from its base record and, through the
// attribute list, its extension records.
struct MftRecord {
  std::uint16_t seq = 0;       // the record's sequence number
  std::uint64_t base = 0;      // the base record's reference; 0 in a base record
  bool is_dir = false;         // the record has a directory index
  bool has_si = false;         // $STANDARD_INFORMATION was read
  std::int64_t mtime = 0;      // its last-write time: 100 ns units since 1601-01-01 UTC
  bool link = false;           // a symbolic link or a junction
  bool has_data = false;       // the unnamed $DATA's first extent was read
  std::int64_t data_size = 0;  // its logical size
  std::vector<MftName> names;  // every name but the DOS-only (8.3) ones
  // The attribute list: its value when resident, else its runs and size.
  bool has_list = false;
  std::vector<std::uint8_t> list;
  std::vector<MftRun> list_runs;
  std::uint64_t list_size = 0;
  // The unnamed $DATA's runs, every extent read (gathered only when asked for).
  std::vector<MftRun> data_runs;
};

enum MftParse {
  kMftParsed,   // a record in use, read
  kMftUnused,   // not in use (or never written)
  kMftDamaged,  // a bad fixup, header, attribute or name
};

// Applies the fixups of the record in `rec` (`size` bytes, a multiple of 512) in place
// and reads its header and attributes into `out`, which is cleared first. With
// `want_runs` the unnamed $DATA's run list is decoded too, checked against
// `total_clusters`.
MftParse mft_record_parse(std::uint8_t* rec, std::size_t size, MftRecord* out, bool want_runs,
                          std::uint64_t total_clusters);
// The same for an extension record of the file `out` describes: its attributes are
// added to `out` (names, the first $DATA extent, runs); the header fields are kept.
// `out_base` gets the extension's base reference, which the caller checks.
MftParse mft_record_merge(std::uint8_t* rec, std::size_t size, MftRecord* out, bool want_runs,
                          std::uint64_t total_clusters, std::uint64_t* out_base);

// Decodes the mapping pairs in `p` (`n` bytes) that start at virtual cluster `vcn`,
// appending runs to `out` (null: only checks them). False for a malformed list or a run that ends
// past `total_clusters`.
bool mft_runs_decode(const std::uint8_t* p, std::size_t n, std::uint64_t vcn,
                     std::uint64_t total_clusters, std::vector<MftRun>* out);

// One entry of an attribute list: which record holds an attribute of `type` whose
// extent starts at `lowest_vcn`.
struct MftListEntry {
  std::uint32_t type;
  std::uint64_t lowest_vcn;
  std::uint64_t ref;
  bool named;
};
// Reads every entry of the attribute list in `p`. False when an entry runs past it.
bool mft_list_parse(const std::uint8_t* p, std::size_t n, std::vector<MftListEntry>* out);

// Seconds since 1970-01-01 UTC of an NTFS time, rounded down.
std::int64_t mft_time_to_unix(std::int64_t ntfs_time);
