// The master-file-table record parser on records built here byte by byte: a file with
// its times, names and size, then one fault per case (fixups, attribute bounds, name
// lengths, namespaces), and run lists and NTFS times against worked-out values.
#include "app/mft_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Two 512-byte blocks, so the update sequence has 3 words: the number itself and one saved word
// per block.
constexpr std::size_t kRecord = 1024;

// Little-endian, as NTFS stores its fields. Bits above the low 16 are dropped.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
void put64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
  put32(b, at, static_cast<std::uint32_t>(v));
  put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// A record in use with its attributes added one by one, fixups written by finish().
struct RecordBuilder {
  // Zero-filled, so whatever a test does not set reads as 0; the byte at offset 8 of an attribute,
  // left at 0, marks it resident.
  std::vector<std::uint8_t> b = std::vector<std::uint8_t>(kRecord, 0);
  // Where the next attribute goes. The update sequence ends at 0x30 + 3 * 2 = 0x36, and rounding
  // up to 8 gives 0x38, the same offset the header names at 0x14.
  std::size_t pos = 0x38;
  RecordBuilder() {
    std::memcpy(b.data(), "FILE", 4);
    put16(b, 0x04, 0x30);  // update sequence at 0x30, 3 words
    put16(b, 0x06, 3);
    put16(b, 0x10, 7);  // sequence number
    put16(b, 0x14, 0x38);
    put16(b, 0x16, 1);  // in use
    put32(b, 0x1C, kRecord);
  }
  // A resident attribute; returns the offset of its value.
  std::size_t resident(std::uint32_t type, const std::vector<std::uint8_t>& value,
                       const std::u16string& name = u"") {
    const std::size_t name_off = 0x18;
    // Value and attribute both end on 8-byte boundaries. For the name "alt" the value starts at
    // (24 + 6 + 7) / 8 * 8 = 32; with no name it stays at 24.
    const std::size_t value_off = (name_off + 2 * name.size() + 7) / 8 * 8;
    const std::size_t len = (value_off + value.size() + 7) / 8 * 8;
    put32(b, pos, type);
    put32(b, pos + 4, static_cast<std::uint32_t>(len));
    b[pos + 9] = static_cast<std::uint8_t>(name.size());
    put16(b, pos + 0x0A, name_off);
    for (std::size_t i = 0; i < name.size(); ++i) put16(b, pos + name_off + 2 * i, name[i]);
    put32(b, pos + 0x10, static_cast<std::uint32_t>(value.size()));
    put16(b, pos + 0x14, static_cast<std::uint32_t>(value_off));
    // Nothing here checks for room: a test's attributes must fit in 1024 bytes with 8 left for the
    // end marker. The fullest record, in NamedStreamsAndReparsePoints, reaches 952 before
    // finish().
    std::memcpy(&b[pos + value_off], value.data(), value.size());
    const std::size_t at = pos + value_off;
    pos += len;
    return at;
  }
  // Only the modification time, at offset 8 of the value, is set. The other times stay 0, so
  // reading the wrong one would give a date in 1601.
  void standard_info(std::int64_t mtime) {
    std::vector<std::uint8_t> v(0x48, 0);
    std::vector<std::uint8_t> tmp(8);
    for (int i = 0; i < 8; ++i)
      v[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(mtime) >> 8 * i);
    resident(0x10, v);
  }
  // The value starts with the parent reference; the name's length is at 0x40, its namespace at
  // 0x41 and its text from 0x42. The length counts UTF-16 units, so a character outside the BMP
  // takes two.
  std::size_t file_name(std::uint64_t parent, const std::u16string& name, std::uint8_t ns) {
    std::vector<std::uint8_t> v(0x42 + 2 * name.size(), 0);
    for (int i = 0; i < 8; ++i) v[i] = static_cast<std::uint8_t>(parent >> 8 * i);
    v[0x40] = static_cast<std::uint8_t>(name.size());
    v[0x41] = ns;
    for (std::size_t i = 0; i < name.size(); ++i) {
      v[0x42 + 2 * i] = static_cast<std::uint8_t>(name[i]);
      v[0x43 + 2 * i] = static_cast<std::uint8_t>(name[i] >> 8);
    }
    return resident(0x30, v);
  }
  // A non-resident unnamed $DATA of `size` bytes with the mapping pairs `runs`.
  void data_nonresident(std::uint64_t size, const std::vector<std::uint8_t>& runs) {
    const std::size_t len = (0x40 + runs.size() + 7) / 8 * 8;
    put32(b, pos, 0x80);
    put32(b, pos + 4, static_cast<std::uint32_t>(len));
    // Marks the attribute non-resident: the record then holds the run list, found through the
    // offset at 0x20, instead of the data.
    b[pos + 8] = 1;
    put16(b, pos + 0x20, 0x40);
    put64(b, pos + 0x28, size);
    put64(b, pos + 0x30, size);
    std::memcpy(&b[pos + 0x40], runs.data(), runs.size());
    pos += len;
  }
  // Call it once, after the last attribute. Attributes added later would overwrite the end marker
  // and perhaps a block's last word, and a second call would save 0x0101 as if it were the
  // original data.
  std::vector<std::uint8_t> finish() {
    put32(b, pos, 0xFFFFFFFF);
    // The bytes in use include the 4-byte end marker, padded to 8.
    put32(b, 0x18, static_cast<std::uint32_t>(pos + 8));
    // The fixups: each block's last word moves into the array, the sequence number in.
    put16(b, 0x30, 0x0101);
    for (int i = 1; i <= 2; ++i) {
      b[0x30 + 2 * i] = b[i * 512 - 2];
      b[0x31 + 2 * i] = b[i * 512 - 1];
      put16(b, i * 512 - 2, 0x0101);
    }
    return b;
  }
};

// The usual record: modified at NTFS time 2 s past 1970, named "a.txt" (Win32) and
// "A~1.TXT" (DOS) in the root, 300 bytes resident.
RecordBuilder plain_file() {
  // EachFaultIsDamage pokes at fixed offsets in this record, so the order and sizes of the first
  // two attributes matter. The parent is record 5 in the low 48 bits, with sequence number 5 above
  // them.
  RecordBuilder r;
  r.standard_info(116444736020000000LL);
  r.file_name(5 | std::uint64_t{5} << 48, u"a.txt", 1);
  r.file_name(5 | std::uint64_t{5} << 48, u"A~1.TXT", 2);
  r.resident(0x80, std::vector<std::uint8_t>(300, 'x'));
  return r;
}

// The time is 20,000,000 ticks of 100 ns past 1970, hence 2 s. The word at 510 lies inside the
// resident data, so its bytes are overwritten by finish() and have to be restored from the array.
TEST(MftRecord, AFileWithItsTimeNamesAndSize) {
  std::vector<std::uint8_t> b = plain_file().finish();
  MftRecord rec;
  ASSERT_EQ(mft_record_parse(b.data(), b.size(), &rec, false, 1000), kMftParsed);
  EXPECT_EQ(rec.seq, 7);
  EXPECT_FALSE(rec.is_dir);
  EXPECT_EQ(mft_time_to_unix(rec.mtime), 2);
  ASSERT_EQ(rec.names.size(), 1u);  // the DOS twin is no name of its own
  EXPECT_EQ(rec.names[0].name, "a.txt");
  EXPECT_EQ(mft_ref_record(rec.names[0].parent), 5u);
  EXPECT_TRUE(rec.has_data);
  EXPECT_EQ(rec.data_size, 300);
}

// Each case spoils a fresh, finished record, so the fixups are not written again over the fault.
// The last two cases separate a record that is merely unused from a damaged one.
TEST(MftRecord, EachFaultIsDamage) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<std::uint8_t>&);
    MftParse want;
  };
  // The name length sits at 0x38 (first attribute) + 0x60 (its length) + 0x18 (the header of the
  // next) + 0x40. Set to 255 it claims 510 bytes of text in a value of 76.
  static const Case kCases[] = {
      {"fixup word that does not match", [](std::vector<std::uint8_t>& b) { b[1022] ^= 0xFF; },
       kMftDamaged},
      {"update sequence count for another size",
       [](std::vector<std::uint8_t>& b) { put16(b, 0x06, 2); }, kMftDamaged},
      {"attribute running past the record",
       [](std::vector<std::uint8_t>& b) { put32(b, 0x38 + 4, 0x1000); }, kMftDamaged},
      {"attribute length 0", [](std::vector<std::uint8_t>& b) { put32(b, 0x38 + 4, 0); },
       kMftDamaged},
      {"bytes in use past the record", [](std::vector<std::uint8_t>& b) { put32(b, 0x18, 4096); },
       kMftDamaged},
      {"first attribute past the bytes in use",
       [](std::vector<std::uint8_t>& b) { put16(b, 0x14, 0x3F8); }, kMftDamaged},
      {"absurd name length",
       [](std::vector<std::uint8_t>& b) { b[0x38 + 0x60 + 0x18 + 0x40] = 255; }, kMftDamaged},
      {"other magic", [](std::vector<std::uint8_t>& b) { std::memcpy(b.data(), "BAAD", 4); },
       kMftDamaged},
      {"never written", [](std::vector<std::uint8_t>& b) { std::memset(b.data(), 0, 4); },
       kMftUnused},
      {"not in use", [](std::vector<std::uint8_t>& b) { put16(b, 0x16, 0); }, kMftUnused},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> b = plain_file().finish();
    c.spoil(b);
    MftRecord rec;
    EXPECT_EQ(mft_record_parse(b.data(), b.size(), &rec, false, 1000), c.want);
  }
}

TEST(MftRecord, NamesOutsideTheBmpAndUnpairedSurrogates) {
  struct Case {
    std::u16string name;
    const char* utf8;
  };
  // Unpaired surrogates are built from char16_t values because a string literal cannot name them.
  // Each becomes U+FFFD, and the characters around it are kept.
  const Case kCases[] = {
      {u"\U0001F600.bin", "\xF0\x9F\x98\x80.bin"},
      {u"caf\u00e9", "caf\xC3\xA9"},
      {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
      {u"x" + std::u16string(1, char16_t(0xDC00)), "x\xEF\xBF\xBD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    RecordBuilder r;
    r.standard_info(0);
    r.file_name(5, c.name, 0);
    std::vector<std::uint8_t> b = r.finish();
    MftRecord rec;
    ASSERT_EQ(mft_record_parse(b.data(), b.size(), &rec, false, 1000), kMftParsed);
    ASSERT_EQ(rec.names.size(), 1u);
    EXPECT_EQ(rec.names[0].name, c.utf8);
  }
}

TEST(MftRecord, NamedStreamsAndReparsePoints) {
  RecordBuilder r = plain_file();
  // A second $DATA of 200 bytes. It has a name, so it must neither replace the file's size of 300
  // nor add to it.
  r.resident(0x80, std::vector<std::uint8_t>(5000 % 600, 'y'), u"alt");
  r.resident(0xC0, {0x0C, 0x00, 0x00, 0xA0, 0, 0, 0, 0});  // a symbolic link
  std::vector<std::uint8_t> b = r.finish();
  MftRecord rec;
  ASSERT_EQ(mft_record_parse(b.data(), b.size(), &rec, false, 1000), kMftParsed);
  EXPECT_EQ(rec.data_size, 300);
  EXPECT_TRUE(rec.link);
}

// A pair's first byte gives the size of its length field in the low half and of its offset field
// in the high half; 0 ends the list. Offsets are signed and count from the previous run's cluster.
TEST(MftRecord, RunLists) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> pairs;
    bool ok;
    std::vector<MftRun> runs;
  };
  // In the second case 0x01 has no offset field, so 8 clusters are a hole, with lcn -1. The next
  // offset, 0xF0, is -16 and counts from 32, not from the hole, giving 16. In the third, 0x03F0 is
  // 1008, past a volume of 1000 clusters.
  const Case kCases[] = {
      {"one run", {0x21, 0x10, 0x00, 0x01, 0x00}, true, {{0, 16, 256}}},
      {"a hole between two runs",
       {0x11, 0x04, 0x20, 0x01, 0x08, 0x11, 0x02, 0xF0, 0x00},
       true,
       {{0, 4, 32}, {4, 8, -1}, {12, 2, 16}}},
      {"a run past the volume", {0x21, 0x10, 0xF0, 0x03, 0x00}, false, {}},
      {"a negative cluster", {0x11, 0x04, 0xF0, 0x00}, false, {}},
      {"no end marker", {0x11, 0x04, 0x20}, false, {}},
      {"a length field of nine bytes", {0x19, 0x01, 0x00}, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<MftRun> got;
    ASSERT_EQ(mft_runs_decode(c.pairs.data(), c.pairs.size(), 0, 1000, &got), c.ok);
    // After a refusal the contents of got are not checked.
    if (!c.ok) continue;
    ASSERT_EQ(got.size(), c.runs.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].vcn, c.runs[i].vcn);
      EXPECT_EQ(got[i].len, c.runs[i].len);
      EXPECT_EQ(got[i].lcn, c.runs[i].lcn);
    }
  }
  // A run list of a file's data that leads past the volume makes the record damaged.
  RecordBuilder r;
  r.standard_info(0);
  r.file_name(5, u"big", 1);
  // The run that starts at cluster 1008 again, now inside a record: the bad list must fail the
  // whole record, though its name and times are sound.
  r.data_nonresident(1 << 20, {0x21, 0x10, 0xF0, 0x03, 0x00});
  std::vector<std::uint8_t> b = r.finish();
  MftRecord rec;
  EXPECT_EQ(mft_record_parse(b.data(), b.size(), &rec, false, 1000), kMftDamaged);
}

// Seconds round down, not towards zero: 9,999,999 ticks after 1970 is still 0, and one tick before
// it is -1, where plain integer division would give 0.
TEST(MftRecord, NtfsTimes) {
  struct Case {
    std::int64_t ntfs;
    std::int64_t unix_seconds;
  };
  const Case kCases[] = {
      {116444736000000000LL, 0},
      {116444736009999999LL, 0},
      {116444735999999999LL, -1},
      {0, -11644473600LL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ntfs);
    EXPECT_EQ(mft_time_to_unix(c.ntfs), c.unix_seconds);
  }
}

}  // namespace
