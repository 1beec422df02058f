// Child process registry of the Win32 layer: stands in for waitpid(WNOHANG) and kill on
// a platform without them. An application that starts a child registers its pid and
// process handle, then polls for its end or terminates it. Starting children is the
// caller's business; the registry only owns the handles it is given.
#pragma once

#include <map>

// pid -> process handle (a Win32 HANDLE). Owns its handles: one is closed when its entry
// is removed because the child ended. Guarded by the layer's lock g_mu.
extern std::map<int, void*> g_children;

// Stores pid -> handle. An existing entry for pid takes the new handle; the old one is
// left open. The handle must allow GetExitCodeProcess and TerminateProcess.
void vn_win32_register_child(int pid, void* handle);

// Non-blocking poll: -1 when pid is unknown or its exit code cannot be read (the entry
// stays); 0 while the child runs (the entry stays); pid once it has ended, with the exit
// code & 0xff in *status when status is non-null, its handle closed and entry removed.
// NOTE: a child that exits with 259 (STILL_ACTIVE) looks like a running one.
int vn_win32_child_exited(int pid, int* status);

// Terminates pid with exit code 1: 0 on success, -1 on failure. A registered child keeps
// its entry and handle, so a later vn_win32_child_exited reports its end (status 1); an
// unregistered pid is opened with PROCESS_TERMINATE for the call only.
int vn_win32_kill_child(int pid);
