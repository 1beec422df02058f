// How many processors this process may run on, for sizing a pool of worker threads.
// It honours the process's affinity, so a run under `taskset -c 0` sees one.
#pragma once

// At least 1.
int platform_usable_cpus();
