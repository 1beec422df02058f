// The merge command (placeholder until the reader lands).
#include "app/tarnscan.h"

Result merge_run(const std::vector<std::string>&) {
  Result r;
  r.err.push_back("tarnscan: --merge: not built yet");
  r.rc = 2;
  return r;
}
