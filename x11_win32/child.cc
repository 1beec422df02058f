// Child process registry: pid -> process handle, polled without blocking for the
// child's end and terminated on request, standing in for waitpid(WNOHANG) and kill.
// The registry only holds handles its callers give it; it never starts a process.
#include "platform/win32.h"

#include <vn_win32.h>

#include "x11_win32/internal.h"

std::map<int, void*> g_children;

void vn_win32_register_child(int pid, void* handle) {
  XLock lock(g_mu);
  g_children[pid] = handle;
}

int vn_win32_child_exited(int pid, int* status) {
  XLock lock(g_mu);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return -1;
  DWORD code = 0;
  if (!GetExitCodeProcess(it->second, &code)) return -1;
  // NOTE: 259 is STILL_ACTIVE, so a child that exits with 259 keeps looking alive.
  if (code == STILL_ACTIVE) return 0;
  if (status) *status = static_cast<int>(code & 0xff);
  CloseHandle(it->second);
  g_children.erase(it);
  return pid;
}

int vn_win32_kill_child(int pid) {
  XLock lock(g_mu);
  auto it = g_children.find(pid);
  if (it != g_children.end()) return TerminateProcess(it->second, 1) ? 0 : -1;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return -1;
  BOOL ok = TerminateProcess(process, 1);
  CloseHandle(process);
  return ok ? 0 : -1;
}
