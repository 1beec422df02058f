// The walk on trees that fight back: files and directories deleted by another thread
// while the scan runs, and one directory of a million entries, scanned with memory
// bounded by its records (peak resident size measured around the scan).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "scan_fixture.h"

namespace {

namespace fs = std::filesystem;

using ScanHostileTest = ScanFixture;

TEST_F(ScanHostileTest, FilesVanishingWhileTheScanRuns) {
  constexpr int kDirs = 24;
  constexpr int kFiles = 150;
  for (std::int32_t workers : {1, 8}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << workers << " workers, round " << round);
      testsupport::TempDir tmp;
      std::vector<std::string> doomed;
      for (int d = 0; d < kDirs; ++d) {
        const std::string dir = "d" + std::to_string(d);
        for (int f = 0; f < kFiles; ++f) {
          const std::string rel = dir + (f % 2 ? "/sub/f" : "/f") + std::to_string(f);
          doomed.push_back(tmp.write_file(rel, f));
        }
      }
      // Every third directory goes as a whole; the other files one by one, from the
      // middle out, so the deleter meets the walk wherever it is.
      std::atomic<bool> started{false};
      std::thread deleter([&] {
        started = true;
        for (int d = 0; d < kDirs; d += 3) {
          std::error_code ec;
          fs::remove_all(tmp.sub("d" + std::to_string(d)), ec);
        }
        const std::size_t mid = doomed.size() / 2;
        for (std::size_t i = 0; i < mid; ++i) {
          std::remove(doomed[mid + i].c_str());
          std::remove(doomed[mid - 1 - i].c_str());
        }
      });
      while (!started) std::this_thread::yield();
      scan_hooks().workers = workers;
      const Result r = logic_run({tmp.path(), "-n", "20"});
      deleter.join();
      EXPECT_EQ(r.rc, 0);
      EXPECT_TRUE(r.err.empty());
      EXPECT_LE(scan_total_count(), kDirs * kFiles);
      EXPECT_EQ(scan_state().nfiles,
                std::min<std::uint64_t>(20, static_cast<std::uint64_t>(scan_total_count())));
      EXPECT_EQ(r.out.size(), 12 + scan_state().nfiles);
    }
  }
}

// Resident size now and the peak since the last reset, in bytes.
std::int64_t resident_now() {
  long pages = 0;
  long resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const bool ok = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  return ok ? static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE) : -1;
}

std::int64_t resident_peak() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<std::int64_t>(u.ru_maxrss) * 1024;
}

// NOTE: writing "5" to clear_refs (Linux 4.0 on) starts the peak afresh, so the
// peak after the scan is the scan's own, not that of an earlier test.
bool reset_peak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

TEST_F(ScanHostileTest, MillionEntriesInOneDirectory) {
  constexpr int kEntries = 1000000;
  constexpr int kLinksPerFile = 60000;  // below the link limit of every file system
  // NOTE: a memory file system makes the million entries several times faster; the
  // entries are hard links to a few files, which costs no inodes.
  std::string dir = "/dev/shm/tarnscan-unit-XXXXXX";
  if (!mkdtemp(&dir[0])) dir = tmp_.make_dir("big");
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dfd, 0);
  // Removes the entries however the test ends.
  struct Cleanup {
    const std::string& dir;
    int dfd;
    ~Cleanup() {
      char n[16];
      for (int i = 0; i < kEntries; ++i) {
        std::snprintf(n, sizeof n, "f%07d", i);
        unlinkat(dfd, n, 0);
      }
      close(dfd);
      rmdir(dir.c_str());
    }
  } cleanup{dir, dfd};
  char name[16];
  char source[16] = "";
  for (int i = 0; i < kEntries; ++i) {
    std::snprintf(name, sizeof name, "f%07d", i);
    if (i % kLinksPerFile == 0) {
      const int fd = openat(dfd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
      close(fd);
      std::memcpy(source, name, sizeof name);
      continue;
    }
    ASSERT_EQ(linkat(dfd, source, dfd, name, 0), 0) << name << ": " << std::strerror(errno);
  }
  if (!reset_peak()) GTEST_SKIP() << "the peak resident size cannot be reset here";
  // Listing ten keeps ten (what that costs in memory is the benchmark's to show).
  scan_tree(dir, now_, 0, 10);
  EXPECT_EQ(scan_total_count(), kEntries);
  EXPECT_EQ(scan_state().nfiles, 10u);

  ASSERT_TRUE(reset_peak());
  const std::int64_t before = resident_now();
  scan_tree(dir, now_);
  const std::int64_t grown = resident_peak() - before;
  EXPECT_EQ(scan_total_count(), kEntries);
  ASSERT_EQ(scan_state().nfiles, static_cast<std::uint64_t>(kEntries));
  std::int64_t records = static_cast<std::int64_t>(scan_state().capfiles * sizeof(FileEntry));
  for (std::uint64_t i = 0; i < scan_state().nfiles; ++i)
    records += static_cast<std::int64_t>(std::strlen(scan_state().files[i].path) + 1 + 32);
  // The records themselves (a path copy costs its allocation's bookkeeping too), what
  // growing their array costs on the way, and room for the sanitizers' bookkeeping; a
  // listing of the whole directory kept besides the records, or a second copy of them,
  // would not fit.
  EXPECT_LT(grown, records * 3 / 2 + (32 << 20)) << "records take " << records << " bytes";
}

}  // namespace
