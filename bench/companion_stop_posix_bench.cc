// Signal-to-exit latency of a run with the companion thread: a child process starts the
// frame services with a CSV log (no window is needed without a screenshot), and each
// iteration times SIGTERM until the child has written its shutdown row and exited.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "frame/companion.h"
#include "frame/options.h"

namespace {

int count_lines(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Forks a child that runs the services and sleeps; returns once its first row is written.
pid_t start_child(const std::string& log) {
  std::remove(log.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    g_opts.logging = log;
    g_opts.interval = 3600;
    vn_start_common(nullptr, 0);
    for (;;) pause();
  }
  while (count_lines(log) < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return pid;
}

void BM_SigtermToExit(benchmark::State& state) {
  const std::string log = "/tmp/tarnscan-bench-stop-" + std::to_string(getpid()) + ".csv";
  for (auto _ : state) {
    state.PauseTiming();
    pid_t pid = start_child(log);
    state.ResumeTiming();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    state.PauseTiming();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || count_lines(log) != 3)
      state.SkipWithError("the child did not end with status 0 and a shutdown row");
    state.ResumeTiming();
  }
  std::remove(log.c_str());
}
BENCHMARK(BM_SigtermToExit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
