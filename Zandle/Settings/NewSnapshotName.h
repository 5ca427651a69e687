#pragma once

#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// The name a layout snapshot saved at `date` gets, in the user's language: "Snapshot 03-03 09:05".
// It is stored with the snapshot and never rewritten when the language changes.
std::string newSnapshotName(Date date);

}  // namespace zandle
