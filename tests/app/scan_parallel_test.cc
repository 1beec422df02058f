// The walk with one worker and with many on a generated tree of nested directories:
// every file is recorded under its joined path, and the report is the same, byte for
// byte, whatever the worker count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "scan_fixture.h"

namespace {

using ScanParallelPortableTest = ScanFixture;

TEST_F(ScanParallelPortableTest, ReportIsTheSameForAnyWorkerCount) {
  const std::vector<std::string> files = make_generated_tree(tmp_, now_, 60, 2000);
  std::vector<std::string> first;
  for (std::int32_t workers : {1, 3, 16, 64}) {
    SCOPED_TRACE(workers);
    scan_hooks().workers = workers;
    const Result r = logic_run({tmp_.path(), "-n", "100000"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(scan_total_count(), 2000);
    EXPECT_EQ(recorded_paths(), files);
    if (first.empty())
      first = r.out;
    else
      EXPECT_EQ(r.out, first);
  }
  ASSERT_EQ(first.size(), 12u + 2000u);
}

}  // namespace
