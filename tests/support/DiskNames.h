#pragma once

#include <string>
#include <vector>

#include "engine/api/UApi.h"

namespace vellomar::testing {

// The live disk names of a closed database file, in key order; empty when it does not open.
inline std::vector<std::string> diskNamesOf(const std::string& path) {
  TDBase* db = nullptr;
  ShortString message;
  if (!ApiOpenDBase(ShortString(path), false, db, message)) return {};
  std::vector<std::string> names;
  for (int32_t i = 0; i < ApiGetKeyCount(db); ++i) {
    ShortString name;
    uint16_t flags = 0;
    ApiGetKey(db, name, flags, i);
    names.push_back(name.str());
  }
  ApiCloseDBase(db, false);
  return names;
}

}  // namespace vellomar::testing
