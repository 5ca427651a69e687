#pragma once

#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The name a snapshot gets when none is given: "快照 MM-dd HH:mm" in the user's local time.
std::string defaultSnapshotName(Date date);

}  // namespace zandle
