// The CSV event log: one append-only file per run with a header check, a "sample" row
// per sampling step and one "shutdown" row at the end. Start with VnCsvLogger::open;
// the companion thread (frame/companion.h) writes the rows under g_log_mu.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/disk.h"

struct VnCsvLogger {
  std::FILE* fp = nullptr;          // the open log file; null while none is open
  std::string app;                  // application name written in every row
  std::vector<std::string> fields;  // header columns after "event"
  bool closed = true;               // false only between open() and the shutdown row

  VnCsvLogger() = default;
  VnCsvLogger(const VnCsvLogger&) = delete;
  VnCsvLogger& operator=(const VnCsvLogger&) = delete;
  // Writes the shutdown row if it has not been written yet (no lock taken).
  ~VnCsvLogger();

  // Opens `path` for appending. An existing file is continued only when its first line
  // equals header(); any other first line refuses the file and leaves it untouched, as
  // is anything but a regular file (a FIFO, a device), refused without waiting on it.
  // A file whose last line has no line end gets one, so that rows start on their own.
  bool open(const std::string& path, const std::string& app, const std::vector<std::string>& fields,
            std::string& err);
  // "timestamp,app,event" and ",<field>" per field; no line end.
  std::string header() const;
  // One row: UTC timestamp, app, event, then one value per field ("" past the end of
  // `values`). Callers hold g_log_mu.
  void log(const std::vector<std::string>& values, const char* event);
  // The shutdown row and the close, once; later calls do nothing. No lock taken.
  void close();
};

extern VnCsvLogger g_logger;
extern std::mutex g_log_mu;

// Takes g_log_mu, writes the "shutdown" row and closes the log, once per run.
void vn_close_logger();

// The query of the file system holding "/" that the sampled values come from:
// platform_disk_root (platform/disk.h), or a test's own.
using VnDiskQuery = bool (*)(DiskSpace& out);

// The names of the sampled values, in order: the log's columns after "event".
extern const std::vector<std::string> kVnLogFields;

// The sampled values {"root_fs_free_bytes", "root_fs_used_bytes"} in 4096-byte blocks;
// both "0" when the query fails. The second form takes the query, for tests.
std::vector<std::string> vn_log_values();
std::vector<std::string> vn_log_values_with(VnDiskQuery query);

// Creates every directory leading to the file `path` ("/" separates; errors ignored).
void vn_make_parent_dirs(const std::string& path);

// GUI start-up: opens g_logger on g_opts.logging and registers vn_close_logger at exit;
// on refusal prints "error: <reason>" and exits with status 2.
void vn_open_log_or_exit();
