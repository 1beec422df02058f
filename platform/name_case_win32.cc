// Windows looks names up without regard to case.
#include "platform/name_case.h"

bool platform_names_fold_case() {
  return true;
}
