// Reading back a document that `tarnscan --json` wrote, for --merge: JSON through
// nlohmann/json (with its parser callback refusing duplicate keys and deep nesting),
// then every member the report needs checked for its type and range. Members it does
// not know are passed over, so later additions of the same format still merge. Start
// reading at merge_parse().
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/format.h"
#include "app/merge.h"
#include "app/scan.h"
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The whole string must match, so a document with another number after the slash is refused.
const char kFormat[] = "tarnscan-report/1";

// What ends the parse early: a duplicate key, or nesting past the limit.
struct Refused {
  // Thrown out of the parser's callback and caught in parse_json. It derives from no exception
  // class, so the handlers for the library's own errors cannot take it.
  std::string why;
};

// Reads the members of one document; `error` holds the first problem met.
struct Reader {
  std::string error;

  bool fail(const std::string& why) {
    // The first message stays, so a precise reason from an inner check is not replaced by a vaguer
    // one further out. The constant false lets a caller report and return in one statement.
    if (error.empty()) error = why;
    return false;
  }

  // The pointer leads into the parsed document and is valid only while that lives unchanged. A
  // missing optional member gives null and leaves `error` empty.
  const Json* member(const Json& obj, const char* name, const std::string& where, bool required) {
    const auto it = obj.find(name);
    if (it != obj.end()) return &*it;
    if (required) fail(where + ": no \"" + name + "\"");
    return nullptr;
  }

  // A whole number in [lo, hi] into *out.
  bool integer(const Json& obj, const char* name, const std::string& where, std::int64_t lo,
               std::int64_t hi, std::int64_t* out) {
    const Json* v = member(obj, name, where, true);
    if (!v) return false;
    const std::string at = where + "." + name;
    // The library stores whole numbers without a minus sign as unsigned. Comparing them unsigned
    // keeps 9223372036854775808 from wrapping to a negative value; it is refused as too large.
    // `lo` is not tested here, which holds because callers pass 0 or less.
    if (v->is_number_unsigned()) {
      const std::uint64_t u = v->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(hi))
        return fail(at + ": " + std::to_string(u) + " is too large");
      *out = static_cast<std::int64_t>(u);
      return true;
    }
    // Numbers written with a fraction or exponent, such as 1.0 or 1e3, are held as floating point
    // and refused, even when their value is whole.
    if (!v->is_number_integer()) return fail(at + ": not a whole number");
    const std::int64_t n = v->get<std::int64_t>();
    if (n < lo)
      return fail(at + ": " + std::to_string(n) + (lo == 0 ? " is negative" : " is too small"));
    if (n > hi) return fail(at + ": " + std::to_string(n) + " is too large");
    *out = n;
    return true;
  }

  bool count(const Json& obj, const char* name, const std::string& where, std::int64_t* out) {
    return integer(obj, name, where, 0, std::numeric_limits<std::int64_t>::max(), out);
  }

  // The upper bound is that of 32 bits, so the narrowing below loses nothing.
  bool days(const Json& obj, const char* name, const std::string& where, std::int32_t* out) {
    std::int64_t v = 0;
    if (!integer(obj, name, where, 0, std::numeric_limits<std::int32_t>::max(), &v)) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }

  bool text(const Json& obj, const char* name, const std::string& where, std::string* out) {
    const Json* v = member(obj, name, where, true);
    if (!v) return false;
    if (!v->is_string()) return fail(where + "." + name + ": not a string");
    *out = v->get<std::string>();
    return true;
  }

  // "path", or the exact bytes of "path_base64" when it is there.
  bool path(const Json& obj, const std::string& where, std::string* out) {
    // JSON strings must be valid UTF-8, which a file name need not be. When the encoded form is
    // present it decides alone, and "path" is not looked at.
    if (obj.contains("path_base64")) {
      std::string b64;
      if (!text(obj, "path_base64", where, &b64)) return false;
      if (!unbase64(b64, out)) return fail(where + ".path_base64: not base64");
    } else if (!text(obj, "path", where, out)) {
      return false;
    }
    // merge_load hands paths on as C strings, where a NUL would silently cut the name short.
    if (out->find('\0') != std::string::npos) return fail(where + ": a path with a NUL byte");
    return true;
  }

  const Json* object(const Json& v, const std::string& where) {
    if (v.is_object()) return &v;
    fail(where + ": not an object");
    return nullptr;
  }

  // With `required` false, null has two meanings: the member is absent, or it is no array. Callers
  // tell them apart by whether `error` is empty.
  const Json* array(const Json& obj, const char* name, const std::string& where, bool required) {
    const Json* v = member(obj, name, where, required);
    if (!v) return nullptr;
    if (v->is_array()) return v;
    fail(where + "." + name + ": not an array");
    return nullptr;
  }

  // Strict decoding: "TQ==" gives T=19 and Q=16, so acc is 19*64+16 = 1232 after 12 bits. The top
  // 8 bits are 77, the letter M, and the 4 left over are 0. "TR==" leaves 1 there and is refused.
  // Empty text decodes to an empty string.
  static bool unbase64(const std::string& in, std::string* out) {
    if (in.size() % 4 != 0) return false;
    out->clear();
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t pad = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const char c = in[i];
      int v;
      if (c >= 'A' && c <= 'Z') {
        v = c - 'A';
      } else if (c >= 'a' && c <= 'z') {
        v = c - 'a' + 26;
      } else if (c >= '0' && c <= '9') {
        v = c - '0' + 52;
      } else if (c == '+') {
        v = 62;
      } else if (c == '/') {
        // Padding is accepted only in the last two places, so "A===" fails at its first equals
        // sign.
        v = 63;
      } else if (c == '=' && i + 2 >= in.size()) {
        ++pad;
        continue;
      } else {
        return false;
      }
      if (pad) return false;  // nothing after the padding
      // At most 12 bits are waiting at a time. Older ones shift out of the top of the unsigned
      // accumulator, which is well defined and loses nothing still needed.
      acc = (acc << 6) | static_cast<std::uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out->push_back(static_cast<char>((acc >> bits) & 0xff));
      }
    }
    // Leftover bits must be zero, so a given byte string has just one accepted spelling.
    return bits == 0 || (acc & ((1u << bits) - 1)) == 0;
  }
};

// The JSON text as a value, or false with the reason.
bool parse_json(const std::string& text, Json* doc, std::string* error) {
  // Works as a stack: the last set belongs to the innermost open object, so the same key in two
  // different objects is no duplicate. Arrays add nothing to it.
  std::vector<std::set<std::string>> keys;  // of each object being read
  const Json::parser_callback_t check = [&keys](int depth, Json::parse_event_t event,
                                                Json& parsed) {
    if (depth > kMergeMaxDepth)
      throw Refused{"nested more than " + std::to_string(kMergeMaxDepth) + " deep"};
    if (event == Json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      keys.pop_back();
    } else if (event == Json::parse_event_t::key) {
      // Without this check the library would keep just one of the two values and say nothing.
      const std::string& k = parsed.get_ref<const std::string&>();
      if (!keys.back().insert(k).second) throw Refused{"duplicate key \"" + k + "\""};
    }
    // True keeps the value; false would make the library drop it from the result.
    return true;
  };
  try {
    *doc = Json::parse(text, check);
    return true;
  } catch (const Refused& r) {
    *error = r.why;
  } catch (const Json::exception& e) {
    // NOTE: the library's texts open with "[json.exception.parse_error.101] ".
    std::string what = e.what();
    // Only the text after the bracketed prefix is shown; a message without one is shown whole.
    const std::size_t cut = what.find("] ");
    *error = "not JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2));
  } catch (const std::bad_alloc&) {
    *error = "too large to read (memory ran out)";
  }
  return false;
}

bool read_files(Reader& rd, const Json& doc, MergeReport* out) {
  const Json* list = rd.array(doc, "oldest", "document", true);
  if (!list) return false;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string at = "oldest[" + std::to_string(i) + "]";
    const Json* f = rd.object((*list)[i], at);
    if (!f) return false;
    MergeFile m;
    std::int64_t size = 0;
    if (!rd.days(*f, "age_days", at, &m.age_days) || !rd.count(*f, "size", at, &size) ||
        !rd.path(*f, at, &m.path))
      return false;
    m.size = size;
    out->oldest.push_back(std::move(m));
  }
  // merge_reports takes each list to be the first `top` files of its input, so a longer one
  // contradicts the document. A top of -1 allows no files, like 0. read_report must have set
  // out->top by now.
  const std::size_t room = out->top > 0 ? static_cast<std::size_t>(out->top) : 0;
  if (out->oldest.size() > room)
    return rd.fail("oldest: " + std::to_string(out->oldest.size()) +
                   " files, more than its top of " + std::to_string(room));
  return true;
}

bool read_rows(Reader& rd, const Json& doc, MergeReport* out) {
  const Json* rows = rd.array(doc, "by_dir", "document", false);
  // An absent "by_dir" is fine and leaves no error; one that is no array has set it and fails
  // here.
  if (!rows) return rd.error.empty();
  // Set for an empty array as well, which keeps a report with no rows distinct from one made
  // without them.
  out->has_by_dir = true;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const std::string at = "by_dir[" + std::to_string(i) + "]";
    const Json* r = rd.object((*rows)[i], at);
    if (!r) return false;
    DirSummary d{};
    if (!rd.path(*r, at, &d.path) || !rd.days(*r, "untouched_days", at, &d.newest_days) ||
        !rd.count(*r, "files", at, &d.files) || !rd.count(*r, "bytes", at, &d.bytes) ||
        !rd.count(*r, "bytes_over_90_days", at, &d.bytes_over_90) ||
        !rd.count(*r, "bytes_over_1_year", at, &d.bytes_over_365))
      return false;
    out->by_dir.push_back(std::move(d));
  }
  return true;
}

bool read_unreadable(Reader& rd, const Json& doc, MergeReport* out) {
  const Json* u = rd.member(doc, "unreadable", "document", false);
  if (!u) return true;
  if (!rd.object(*u, "unreadable") || !rd.count(*u, "count", "unreadable", &out->unreadable_count))
    return false;
  const Json* first = rd.array(*u, "first", "unreadable", true);
  if (!first) return false;
  for (std::size_t i = 0; i < first->size(); ++i) {
    const std::string at = "unreadable.first[" + std::to_string(i) + "]";
    const Json* e = rd.object((*first)[i], at);
    UnreadableDir d;
    if (!e || !rd.path(*e, at, &d.path) || !rd.text(*e, "error", at, &d.error)) return false;
    out->unreadable.push_back(std::move(d));
  }
  // A count above the list is normal, because the list is cut to its first entries. A count of 3
  // with 5 directories listed is refused. The count was read as 0 or more, so the cast keeps its
  // value.
  if (static_cast<std::uint64_t>(out->unreadable_count) < out->unreadable.size())
    return rd.fail("unreadable: a count below the directories it lists");
  return true;
}

bool read_report(Reader& rd, const Json& doc, MergeReport* out) {
  if (!doc.is_object()) return rd.fail("not a tarnscan report (the document is no object)");
  // The format is checked before anything else, so a foreign document is named as such and not
  // blamed for some missing member. It is looked up as optional to give this message of its own.
  const Json* format = rd.member(doc, "format", "document", false);
  if (!format) return rd.fail("no \"format\": not a document of tarnscan --json");
  if (!format->is_string() || format->get<std::string>() != kFormat)
    return rd.fail("format " + format->dump() + " is not \"" + kFormat + "\"");
  std::string top_path;
  std::int64_t top = 0;
  if (!rd.path(doc, "document", &top_path) ||
      !rd.integer(doc, "now", "document", std::numeric_limits<std::int64_t>::min(),
                  std::numeric_limits<std::int64_t>::max(), &out->now) ||
      !rd.integer(doc, "min_size", "document", std::numeric_limits<std::int64_t>::min(),
                  std::numeric_limits<std::int64_t>::max(), &out->min_size) ||
      !rd.integer(doc, "top", "document", std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max(), &top))
    return false;
  // The range was checked above, so nothing is lost in the cast.
  out->top = static_cast<std::int32_t>(top);
  // A document that lists its inputs passes those on. Without a list, its own path is the single
  // input. The middle branch catches an "inputs" of the wrong type, which also comes back as null.
  if (const Json* inputs = rd.array(doc, "inputs", "document", false)) {
    for (std::size_t i = 0; i < inputs->size(); ++i) {
      const std::string at = "inputs[" + std::to_string(i) + "]";
      std::string p;
      const Json* in = rd.object((*inputs)[i], at);
      if (!in || !rd.path(*in, at, &p)) return false;
      out->inputs.push_back(std::move(p));
    }
  } else if (!rd.error.empty()) {
    return false;
  } else {
    out->inputs.push_back(top_path);
  }
  const Json* buckets = rd.array(doc, "buckets", "document", true);
  if (!buckets) return false;
  if (buckets->size() != kBucketCount) return rd.fail("buckets: not six of them");
  for (int b = 0; b < kBucketCount; ++b) {
    const std::string at = "buckets[" + std::to_string(b) + "]";
    const Json* o = rd.object((*buckets)[b], at);
    std::string name;
    std::int64_t files = 0;
    if (!o || !rd.text(*o, "name", at, &name) || !rd.count(*o, "files", at, &files) ||
        !rd.count(*o, "bytes", at, &out->bbytes[b]))
      return false;
    // Buckets are added by position, so each name must match the one expected there; a reordered
    // list would add files to the wrong age.
    if (name != bnames[b])
      return rd.fail(at + ".name: \"" + name + "\" is not \"" + bnames[b] + "\"");
    // The count is read as 64 bits and stored in 32, so it goes through the saturating add and not
    // a plain cast.
    out->bcount[b] = add_count_saturated(0, files);
  }
  // The totals must be present and valid, but their values are dropped: the report has no field
  // for them, and they are not compared with the buckets.
  const Json* total = rd.member(doc, "total", "document", true);
  std::int64_t ignored = 0;
  if (!total || !rd.object(*total, "total") || !rd.count(*total, "files", "total", &ignored) ||
      !rd.count(*total, "bytes", "total", &ignored))
    return false;
  // Order matters for read_files, which needs the top stored above. The first failure stops the
  // chain.
  return read_files(rd, doc, out) && read_rows(rd, doc, out) && read_unreadable(rd, doc, out);
}

}  // namespace

// `out` is cleared first, but a failure later on may leave it partly filled, so its contents count
// only when this returns true.
bool merge_parse(const std::string& text, MergeReport* out, std::string* error) {
  *out = MergeReport();
  if (text.size() > kMergeMaxBytes) {
    *error = "larger than " + std::to_string(kMergeMaxBytes >> 20) + " MiB";
    return false;
  }
  Json doc;
  if (!parse_json(text, &doc, error)) return false;
  Reader rd;
  // Library errors and a lack of memory while reading members become a reason too, so the caller
  // handles one kind of failure.
  try {
    if (read_report(rd, doc, out)) return true;
    *error = rd.error;
  } catch (const Json::exception& e) {
    *error = e.what();
  } catch (const std::bad_alloc&) {
    *error = "too large to read (memory ran out)";
  }
  return false;
}
