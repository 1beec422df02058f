// POSIX file systems keep names as bytes: case matters.
#include "platform/name_case.h"

bool platform_names_fold_case() {
  return false;
}
