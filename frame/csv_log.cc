// The CSV event log: header check on open, rows, the one-time shutdown row, the sampled
// root file-system values and the parent-directory helper shared with the PNG writer.
// The platform parts (disk query, mkdir, the regular-file open) live in
// platform/disk.h, platform/files.h and platform/file_open.h.
#include "frame/csv_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frame/options.h"
#include "platform/console.h"
#include "platform/file_open.h"
#include "platform/files.h"

const std::vector<std::string> kVnLogFields = {"root_fs_free_bytes", "root_fs_used_bytes"};

VnCsvLogger g_logger;
std::mutex g_log_mu;

namespace {

constexpr std::uint64_t kBlock = 4096;

// The first line of `in`, without trailing "\r"/"\n", and whether the file's last
// byte is something other than a line end (a header or row cut short). False when the
// file is empty.
bool read_first_line(std::FILE* in, std::string& line, bool& open_ended) {
  char buf[4096];
  if (!std::fgets(buf, sizeof buf, in)) return false;
  line = buf;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  open_ended = std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) != '\n';
  return true;
}

std::string cannot_open(const std::string& path, bool not_regular) {
  return "cannot open logging file " + path + ": " +
         (not_regular ? "not a regular file" : std::strerror(errno));
}

}  // namespace

// ---------------------------------------------------------------- the logger

VnCsvLogger::~VnCsvLogger() {
  close();
}

bool VnCsvLogger::open(const std::string& path, const std::string& app_name,
                       const std::vector<std::string>& field_names, std::string& err) {
  app = app_name;
  fields = field_names;
  vn_make_parent_dirs(path);
  bool has_header = false;
  bool open_ended = false;
  bool not_regular = false;
  std::FILE* in = nullptr;
  if (platform_file_open_regular(path.c_str(), false, in, not_regular)) {
    std::string first;
    has_header = read_first_line(in, first, open_ended);
    std::fclose(in);
    if (has_header && first != header()) {
      err = "logging file " + path + " exists with different header '" + first + "', expected '" +
            header() + "'; refusing to append/truncate";
      return false;
    }
  } else if (not_regular) {
    err = cannot_open(path, true);
    return false;
  }
  std::FILE* out = nullptr;
  if (!platform_file_open_regular(path.c_str(), true, out, not_regular)) {
    err = cannot_open(path, not_regular);
    return false;
  }
  fp = out;
  closed = false;
  if (!has_header) {
    std::fprintf(fp, "%s\n", header().c_str());
  } else if (open_ended) {
    std::fputc('\n', fp);  // the next row starts on a line of its own
  }
  std::fflush(fp);
  return true;
}

std::string VnCsvLogger::header() const {
  std::string h = "timestamp,app,event";
  for (const std::string& f : fields) h += "," + f;
  return h;
}

void VnCsvLogger::log(const std::vector<std::string>& values, const char* event) {
  if (!fp) return;
  char stamp[32];
  std::time_t now = std::time(nullptr);
  // NOTE: gmtime's static buffer is safe here: every row is written under g_log_mu.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  std::fprintf(fp, "%s,%s,%s", stamp, app.c_str(), event);
  for (size_t i = 0; i < fields.size(); ++i)
    std::fprintf(fp, ",%s", i < values.size() ? values[i].c_str() : "");
  std::fputc('\n', fp);
  std::fflush(fp);
}

void VnCsvLogger::close() {
  if (!fp || closed) return;
  log({}, "shutdown");
  std::fclose(fp);
  fp = nullptr;
  closed = true;
}

void vn_close_logger() {
  std::lock_guard<std::mutex> lock(g_log_mu);
  g_logger.close();
}

// ---------------------------------------------------------------- sampled values

std::vector<std::string> vn_log_values_with(VnDiskQuery query) {
  DiskSpace d;
  if (!query(d)) return {"0", "0"};
  std::uint64_t avail_blocks = d.avail / kBlock;
  std::uint64_t total_blocks = d.total / kBlock;
  std::uint64_t free_blocks = d.free / kBlock;
  // A query reporting more free than total space would wrap; count it as nothing used.
  std::uint64_t used_blocks = total_blocks >= free_blocks ? total_blocks - free_blocks : 0;
  return {std::to_string(avail_blocks * kBlock), std::to_string(used_blocks * kBlock)};
}

std::vector<std::string> vn_log_values() {
  return vn_log_values_with(platform_disk_root);
}

// ---------------------------------------------------------------- directories

void vn_make_parent_dirs(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  std::string prefix;
  for (size_t i = 0; i <= slash; ++i) {
    if (i == slash || path[i] == '/') {
      if (!prefix.empty() && prefix != ".") platform_dir_make(prefix.c_str());
      prefix += '/';
    } else {
      prefix += path[i];
    }
  }
}

// ---------------------------------------------------------------- start-up

void vn_open_log_or_exit() {
  std::string err;
  if (!g_logger.open(g_opts.logging, "tarnscan", kVnLogFields, err)) {
    const std::string line = "error: " + err + "\n";
    platform_console_write(stderr, line.data(), line.size());
    std::exit(2);
  }
  std::atexit(vn_close_logger);
}
