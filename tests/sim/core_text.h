// Small helpers for comparing the core's results (local code page) with the
// control interface's values (UTF-8).
#pragma once
#include <string>

#include "platform/text_conversion.h"

namespace simtest {

inline std::string Local(std::string utf8) {
  Utf8ToLocal(utf8);
  return utf8;
}

}  // namespace simtest
