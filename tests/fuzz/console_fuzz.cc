// Fuzz target for the argument handling of the whole console path: the input is a
// command line (arguments separated by NUL bytes) that goes through the common-options
// parser (printing to a null stream), then through the scan command, whose console
// handling and own arguments see it; and once more straight to the scan command, the
// way "--logic run" hands arguments over. Scans run on a tiny fixed tree.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/console_options.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "frame/csv_log.h"
#include "frame/options.h"

namespace {

constexpr std::size_t kMaxArgs = 64;

std::FILE* g_null = nullptr;
std::string g_tree;

void remove_tree() {
  std::error_code ec;
  std::filesystem::remove_all(g_tree, ec);
}

void write_file(const std::string& path, std::size_t size, std::int64_t days_old) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  for (std::size_t i = 0; i < size; ++i) std::fputc('x', f);
  std::fclose(f);
  const std::filesystem::file_time_type t =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days_old);
  std::filesystem::last_write_time(path, t);
}

// Every argument that could name a directory outside the tree names the tree itself.
void keep_inside(std::vector<std::string>& args) {
  for (std::string& a : args)
    if (a.find('/') != std::string::npos || a.find("..") != std::string::npos) a = ".";
}

// A report, a help text, an error or a self-test result, with a status to match.
void check(const Result& r) {
  if (r.rc != 0 && r.rc != 1 && r.rc != 2) std::abort();
  if (r.rc == 2 && r.err.empty()) std::abort();
  if (r.rc == 0 && r.out.size() >= 12 && r.out[1].compare(0, 3, "AGE") == 0) {
    if (r.out[10] != "oldest files:") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/tarnscan-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_tree = tmpl;
  std::atexit(remove_tree);
  mkdir((g_tree + "/sub").c_str(), 0700);
  write_file(g_tree + "/new.bin", 100, 0);
  write_file(g_tree + "/old.bin", 3000, 400);
  write_file(g_tree + "/sub/mid.bin", 2000, 40);
  symlink("..", (g_tree + "/sub/up").c_str());
  if (chdir(g_tree.c_str()) != 0) std::abort();
  g_null = std::fopen("/dev/null", "w");
  if (!g_null) std::abort();
  // Two workers still cross threads; one per processor would spend the run starting them.
  scan_hooks().workers = 2;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= kMaxArgs; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  keep_inside(args);

  std::vector<char*> argv;
  std::string name = "tarnscan";
  argv.push_back(&name[0]);
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  VnOptions opts;
  const int parsed = vn_options_parse_streams(g_null, g_null, static_cast<int>(argv.size() - 1),
                                              argv.data(), "tarnscan", "1.0.0", kTarnscanUsageLine,
                                              kTarnscanAppOptions, kVnLogFields, opts);
  if (parsed != 0 && parsed != 1 && parsed != 2) std::abort();
  if (parsed == 0) check(logic_run(opts.rest));

  check(logic_run(args));
  std::vector<std::string> kept = args;
  Result r;
  console_precheck_logic(kept, r);
  if (kept.size() > args.size()) std::abort();
  return 0;
}
