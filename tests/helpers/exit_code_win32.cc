// Child program for the child-registry tests: `exit_code_win32 N` exits with code N
// (decimal, or hex with 0x); `exit_code_win32 sleep [ms]` sleeps that long (default
// 60000 ms, so a test that forgets to kill it still ends) and then exits with 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) {
    long ms = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 60000;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: exit_code_win32 CODE | sleep [MS]\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long code = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "exit_code_win32: not a number: %s\n", argv[1]);
    return 2;
  }
  return static_cast<int>(code);
}
