// Parsing one FILE record of the master file table. The record is untrusted input:
// every field is read through bounds-checked helpers, every length is checked against
// the record before it is used, and the attribute walk ends after at most one step
// per 16 bytes. Start reading at mft_record_parse().
#include "app/mft_record.h"

#include <cstring>
#include <limits>

namespace {

// Record header fields (offsets from the record's start).
constexpr std::size_t kFixupStride = 512;    // each 512-byte block ends in a fixup word
constexpr std::size_t kHdrUsaOffset = 0x04;  // u16: where the update sequence array is
constexpr std::size_t kHdrUsaCount = 0x06;   // u16: its words, the sequence number first
constexpr std::size_t kHdrSeq = 0x10;        // u16: the record's sequence number
constexpr std::size_t kHdrAttrs = 0x14;      // u16: the first attribute
constexpr std::size_t kHdrFlags = 0x16;      // u16: kFlagInUse, kFlagDirectory
constexpr std::size_t kHdrUsed = 0x18;       // u32: bytes in use
constexpr std::size_t kHdrBase = 0x20;       // u64: the base record, 0 in a base record
constexpr std::size_t kHdrMin = 0x28;
constexpr std::uint16_t kFlagInUse = 0x0001;
constexpr std::uint16_t kFlagDirectory = 0x0002;

// Attribute header fields.
constexpr std::size_t kAttrLength = 0x04;       // u32: the whole attribute
constexpr std::size_t kAttrNonResident = 0x08;  // u8
constexpr std::size_t kAttrNameLength = 0x09;   // u8: UTF-16 units
constexpr std::size_t kAttrNameOffset = 0x0A;   // u16
constexpr std::size_t kResValueLength = 0x10;   // u32
constexpr std::size_t kResValueOffset = 0x14;   // u16
constexpr std::size_t kResMin = 0x18;
constexpr std::size_t kNonLowestVcn = 0x10;   // u64
constexpr std::size_t kNonHighestVcn = 0x18;  // u64
constexpr std::size_t kNonRunsOffset = 0x20;  // u16: the mapping pairs
constexpr std::size_t kNonDataSize = 0x30;    // u64: the logical size
constexpr std::size_t kNonMin = 0x40;

constexpr std::uint32_t kTypeStandardInfo = 0x10;
constexpr std::uint32_t kTypeAttrList = 0x20;
constexpr std::uint32_t kTypeFileName = 0x30;
constexpr std::uint32_t kTypeData = 0x80;
constexpr std::uint32_t kTypeReparse = 0xC0;
constexpr std::uint32_t kTypeEnd = 0xFFFFFFFF;

// $STANDARD_INFORMATION: the last write ("data change") time.
constexpr std::size_t kSiWriteTime = 0x08;
constexpr std::size_t kSiMin = 0x30;
// $FILE_NAME: parent reference, name length (units) and namespace, then the name.
constexpr std::size_t kFnParent = 0x00;
constexpr std::size_t kFnNameLength = 0x40;
constexpr std::size_t kFnNamespace = 0x41;
constexpr std::size_t kFnName = 0x42;
constexpr std::uint8_t kNamespaceDos = 2;  // the 8.3 twin of a long name
// Reparse tags that lead elsewhere.
constexpr std::uint32_t kTagSymlink = 0xA000000C;
constexpr std::uint32_t kTagMountPoint = 0xA0000003;
// Attribute-list entries.
constexpr std::size_t kListLength = 0x04;     // u16
constexpr std::size_t kListNameLen = 0x06;    // u8
constexpr std::size_t kListLowestVcn = 0x08;  // u64
constexpr std::size_t kListRef = 0x10;        // u64
constexpr std::size_t kListMin = 0x1A;
// Mapping pairs never describe more clusters than 64 bits of bytes can address.
constexpr std::uint64_t kMaxClusters = std::uint64_t{1} << 48;
constexpr std::int64_t kUnixEpochIn1601 = 11644473600LL;  // seconds from 1601 to 1970
constexpr std::int64_t kTicksPerSecond = 10000000;

std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(u16(p)) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}
std::uint64_t u64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}

// UTF-16LE (`units` code units) to UTF-8; an unpaired surrogate becomes U+FFFD.
void utf16_to_utf8(const std::uint8_t* p, std::size_t units, std::string* out) {
  out->clear();
  out->reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t c = u16(p + 2 * i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      const std::uint32_t lo = u16(p + 2 * (i + 1));
      if (lo >= 0xDC00 && lo < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | c >> 6));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | c >> 12));
      out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | c >> 18));
      out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

// Checks and applies the update sequence: the last word of every 512-byte block must
// hold the sequence number, and gets back the word the array saved for it.
bool apply_fixups(std::uint8_t* rec, std::size_t size) {
  const std::size_t usa = u16(rec + kHdrUsaOffset);
  const std::size_t count = u16(rec + kHdrUsaCount);
  if (size % kFixupStride != 0 || count != size / kFixupStride + 1 || usa % 2 != 0 ||
      usa < kHdrMin || usa + 2 * count > size)
    return false;
  const std::uint8_t* words = rec + usa;
  for (std::size_t i = 1; i < count; ++i) {
    std::uint8_t* end = rec + i * kFixupStride - 2;
    if (end[0] != words[0] || end[1] != words[1]) return false;
    end[0] = words[2 * i];
    end[1] = words[2 * i + 1];
  }
  return true;
}

// The attributes of one record, from `first` to the end marker within `used` bytes.
bool read_attributes(const std::uint8_t* rec, std::size_t first, std::size_t used, MftRecord* out,
                     bool want_runs, std::uint64_t total_clusters) {
  std::size_t pos = first;
  std::string name;
  for (;;) {
    if (pos + 4 > used) return false;
    const std::uint32_t type = u32(rec + pos);
    if (type == kTypeEnd) return true;
    if (pos + kResMin > used) return false;
    const std::uint8_t* a = rec + pos;
    const std::size_t len = u32(a + kAttrLength);
    const bool resident = a[kAttrNonResident] == 0;
    if (len < (resident ? kResMin : kNonMin) || len % 8 != 0 || len > used - pos) return false;
    const std::size_t name_len = a[kAttrNameLength];
    const std::size_t name_off = u16(a + kAttrNameOffset);
    if (name_len && name_off + 2 * name_len > len) return false;
    const std::uint8_t* value = nullptr;
    std::size_t value_len = 0;
    if (resident) {
      value_len = u32(a + kResValueLength);
      const std::size_t value_off = u16(a + kResValueOffset);
      if (value_off > len || value_len > len - value_off) return false;
      value = a + value_off;
    } else {
      const std::size_t runs_off = u16(a + kNonRunsOffset);
      if (runs_off < kNonMin || runs_off > len) return false;
    }
    switch (type) {
      case kTypeStandardInfo:
        if (!resident || value_len < kSiMin) return false;
        out->has_si = true;
        out->mtime = static_cast<std::int64_t>(u64(value + kSiWriteTime));
        break;
      case kTypeFileName: {
        if (!resident || value_len < kFnName) return false;
        const std::size_t units = value[kFnNameLength];
        if (units == 0 || kFnName + 2 * units > value_len) return false;
        if (value[kFnNamespace] == kNamespaceDos) break;
        utf16_to_utf8(value + kFnName, units, &name);
        out->names.push_back(MftName{u64(value + kFnParent), name});
        break;
      }
      case kTypeData: {
        if (name_len != 0) break;  // named streams are not the file's size
        if (resident) {
          out->has_data = true;
          out->data_size = static_cast<std::int64_t>(value_len);
          break;
        }
        const std::uint64_t lowest = u64(a + kNonLowestVcn);
        const std::uint64_t highest = u64(a + kNonHighestVcn);
        if (lowest == 0) {
          const std::uint64_t size = u64(a + kNonDataSize);
          if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
          out->has_data = true;
          out->data_size = static_cast<std::int64_t>(size);
        }
        // Every run list is checked; only $MFT's is kept.
        if (!want_runs) {
          const std::size_t runs_off = u16(a + kNonRunsOffset);
          if (!mft_runs_decode(a + runs_off, len - runs_off, lowest, total_clusters, nullptr))
            return false;
        } else {
          const std::size_t runs_off = u16(a + kNonRunsOffset);
          const std::size_t before = out->data_runs.size();
          if (!mft_runs_decode(a + runs_off, len - runs_off, lowest, total_clusters,
                               &out->data_runs))
            return false;
          std::uint64_t end = lowest;
          for (std::size_t i = before; i < out->data_runs.size(); ++i) end += out->data_runs[i].len;
          if (highest != std::numeric_limits<std::uint64_t>::max() && end != highest + 1 &&
              out->data_runs.size() > before)
            return false;
        }
        break;
      }
      case kTypeAttrList:
        if (out->has_list) return false;
        out->has_list = true;
        if (resident) {
          out->list.assign(value, value + value_len);
        } else {
          const std::size_t runs_off = u16(a + kNonRunsOffset);
          out->list_size = u64(a + kNonDataSize);
          if (!mft_runs_decode(a + runs_off, len - runs_off, 0, total_clusters, &out->list_runs))
            return false;
        }
        break;
      case kTypeReparse:
        if (resident && value_len >= 4) {
          const std::uint32_t tag = u32(value);
          out->link = tag == kTagSymlink || tag == kTagMountPoint;
        }
        break;
      default:
        break;
    }
    pos += len;
  }
}

MftParse parse(std::uint8_t* rec, std::size_t size, MftRecord* out, bool want_runs,
               std::uint64_t total_clusters, std::uint64_t* base) {
  if (size < kFixupStride || size % kFixupStride != 0) return kMftDamaged;
  if (std::memcmp(rec, "FILE", 4) != 0) {
    static const std::uint8_t kZero[4] = {0, 0, 0, 0};
    return std::memcmp(rec, kZero, 4) == 0 ? kMftUnused : kMftDamaged;
  }
  const std::uint16_t flags = u16(rec + kHdrFlags);
  if (!(flags & kFlagInUse)) return kMftUnused;
  if (!apply_fixups(rec, size)) return kMftDamaged;
  const std::size_t used = u32(rec + kHdrUsed);
  const std::size_t first = u16(rec + kHdrAttrs);
  const std::size_t usa_end = u16(rec + kHdrUsaOffset) + 2u * u16(rec + kHdrUsaCount);
  if (used > size || first < usa_end || first % 8 != 0 || first >= used) return kMftDamaged;
  *base = u64(rec + kHdrBase);
  if (!read_attributes(rec, first, used, out, want_runs, total_clusters)) return kMftDamaged;
  return kMftParsed;
}

}  // namespace

MftParse mft_record_parse(std::uint8_t* rec, std::size_t size, MftRecord* out, bool want_runs,
                          std::uint64_t total_clusters) {
  *out = MftRecord();
  std::uint64_t base = 0;
  const MftParse r = parse(rec, size, out, want_runs, total_clusters, &base);
  if (r != kMftParsed) return r;
  out->base = base;
  out->seq = u16(rec + kHdrSeq);
  out->is_dir = (u16(rec + kHdrFlags) & kFlagDirectory) != 0;
  return r;
}

MftParse mft_record_merge(std::uint8_t* rec, std::size_t size, MftRecord* out, bool want_runs,
                          std::uint64_t total_clusters, std::uint64_t* out_base) {
  *out_base = 0;
  // The extension cannot add a second list or change what the base record said.
  const bool had_list = out->has_list;
  out->has_list = false;
  const bool had_si = out->has_si;
  const std::int64_t mtime = out->mtime;
  const MftParse r = parse(rec, size, out, want_runs, total_clusters, out_base);
  const bool list_in_extension = out->has_list;
  out->has_list = had_list;
  if (had_si) {
    out->has_si = true;
    out->mtime = mtime;
  }
  if (r == kMftParsed && list_in_extension) return kMftDamaged;
  return r;
}

bool mft_runs_decode(const std::uint8_t* p, std::size_t n, std::uint64_t vcn,
                     std::uint64_t total_clusters, std::vector<MftRun>* out) {
  std::size_t i = 0;
  std::int64_t lcn = 0;
  while (i < n) {
    const std::uint8_t h = p[i++];
    if (h == 0) return true;
    const std::size_t len_bytes = h & 0x0F;
    const std::size_t off_bytes = h >> 4;
    if (len_bytes == 0 || len_bytes > 8 || off_bytes > 8 || len_bytes + off_bytes > n - i)
      return false;
    std::uint64_t len = 0;
    for (std::size_t k = 0; k < len_bytes; ++k)
      len |= static_cast<std::uint64_t>(p[i + k]) << 8 * k;
    i += len_bytes;
    if (len == 0 || len > kMaxClusters || vcn > kMaxClusters - len) return false;
    if (off_bytes == 0) {
      if (out) out->push_back(MftRun{vcn, len, -1});
    } else {
      std::uint64_t raw = 0;
      for (std::size_t k = 0; k < off_bytes; ++k)
        raw |= static_cast<std::uint64_t>(p[i + k]) << 8 * k;
      i += off_bytes;
      if (off_bytes < 8 && (raw >> (8 * off_bytes - 1) & 1))
        raw |= ~std::uint64_t{0} << 8 * off_bytes;
      const std::int64_t delta = static_cast<std::int64_t>(raw);
      if (delta > static_cast<std::int64_t>(kMaxClusters) ||
          delta < -static_cast<std::int64_t>(kMaxClusters))
        return false;
      lcn += delta;
      if (lcn < 0 || static_cast<std::uint64_t>(lcn) > total_clusters ||
          len > total_clusters - static_cast<std::uint64_t>(lcn))
        return false;
      if (out) out->push_back(MftRun{vcn, len, lcn});
    }
    vcn += len;
  }
  return false;  // no end marker within the attribute
}

bool mft_list_parse(const std::uint8_t* p, std::size_t n, std::vector<MftListEntry>* out) {
  std::size_t pos = 0;
  while (pos < n) {
    if (n - pos < kListMin) return false;
    const std::size_t len = u16(p + pos + kListLength);
    if (len < kListMin || len > n - pos) return false;
    if (kListMin + 2u * p[pos + kListNameLen] > len) return false;
    out->push_back(MftListEntry{u32(p + pos), u64(p + pos + kListLowestVcn),
                                u64(p + pos + kListRef), p[pos + kListNameLen] != 0});
    pos += len;
  }
  return true;
}

std::int64_t mft_time_to_unix(std::int64_t t) {
  std::int64_t s = t / kTicksPerSecond;
  if (t % kTicksPerSecond < 0) --s;
  return s - kUnixEpochIn1601;
}
