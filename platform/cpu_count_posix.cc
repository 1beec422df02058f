// The usable processors on POSIX: the CPUs of this process's affinity mask where the
// system has one (Linux), else the processors online.
#include <sched.h>
#include <unistd.h>

#include "platform/cpu_count.h"

int platform_usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // NOTE: a machine with more CPUs than a cpu_set_t holds fails here; the online count
  // then serves.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}
