// Small helpers for comparing the core's results (GB18030) with the
// control interface's values (UTF-8).
#pragma once
#include <string>

#include "text/gb18030.h"

namespace simtest {

inline std::string Local(const std::string& utf8) { return Utf8ToGb18030(utf8); }

}  // namespace simtest
