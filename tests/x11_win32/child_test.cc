// Child process registry against real children: the exit_code_win32 helper started with
// CreateProcess, exiting with a given code or sleeping until it is killed.
#include "platform/win32.h"

#include <gtest/gtest.h>
#include <vn_win32.h>

#include <cstdlib>
#include <string>

namespace {

// A started helper; the process handle is closed here unless the registry took it.
struct Child {
  PROCESS_INFORMATION info{};
  bool registered = false;
  ~Child() {
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess && !registered) CloseHandle(info.hProcess);
  }
  int pid() const { return static_cast<int>(info.dwProcessId); }
  // Waits for the process to end; TerminateProcess returns before it has.
  bool wait() const { return WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0; }
};

// Starts the helper with `args`; false (with a test failure) when it cannot.
bool start_helper(const std::string& args, Child* child) {
  const char* path = std::getenv("TARNSCAN_HELPER_exit_code_win32");
  if (!path || !*path) {
    ADD_FAILURE() << "TARNSCAN_HELPER_exit_code_win32 is not set (run through ctest)";
    return false;
  }
  std::string program = path;
  // HACK: ctest hands over the Unix path; Wine maps the Unix root to drive Z:.
  if (program[0] == '/') program = "Z:" + program;
  std::string line = "\"" + program + "\" " + args;
  std::wstring wide(line.begin(), line.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child->info)) {
    ADD_FAILURE() << "CreateProcessW failed for " << line << ": " << GetLastError();
    return false;
  }
  return true;
}

void register_child(Child* child) {
  vn_win32_register_child(child->pid(), child->info.hProcess);
  child->registered = true;
}

TEST(ChildRegistry, UnknownPidIsAnError) {
  int status = 77;
  EXPECT_EQ(-1, vn_win32_child_exited(0x7ffffff0, &status));
  EXPECT_EQ(77, status);
  EXPECT_EQ(-1, vn_win32_kill_child(0x7ffffff0));  // names no process
}

TEST(ChildRegistry, ExitCodeIsReportedOnceAndMaskedToAByte) {
  const struct {
    const char* arg;
    int status;
  } kRows[] = {{"3", 3}, {"0", 0}, {"0x1ff", 0xff}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.arg);
    Child child;
    ASSERT_TRUE(start_helper(row.arg, &child));
    register_child(&child);
    ASSERT_TRUE(child.wait());
    int status = -5;
    EXPECT_EQ(child.pid(), vn_win32_child_exited(child.pid(), &status));
    EXPECT_EQ(row.status, status);
    EXPECT_EQ(0u, g_children.count(child.pid()));
    EXPECT_EQ(-1, vn_win32_child_exited(child.pid(), nullptr));
  }
}

TEST(ChildRegistry, KillRegisteredRunningChildThenReapIt) {
  Child child;
  ASSERT_TRUE(start_helper("sleep", &child));
  register_child(&child);
  int status = -5;
  EXPECT_EQ(0, vn_win32_child_exited(child.pid(), &status));
  EXPECT_EQ(-5, status);
  EXPECT_EQ(0, vn_win32_kill_child(child.pid()));
  ASSERT_EQ(1u, g_children.count(child.pid()));  // the entry waits to be reaped
  ASSERT_TRUE(child.wait());
  EXPECT_EQ(child.pid(), vn_win32_child_exited(child.pid(), &status));
  EXPECT_EQ(1, status);
}

TEST(ChildRegistry, KillUnregisteredRunningProcessByPid) {
  Child child;
  ASSERT_TRUE(start_helper("sleep", &child));
  EXPECT_EQ(0, vn_win32_kill_child(child.pid()));
  ASSERT_TRUE(child.wait());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
  EXPECT_EQ(1u, code);
  EXPECT_EQ(0u, g_children.count(child.pid()));
}

}  // namespace
