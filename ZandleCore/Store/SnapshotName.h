#pragma once

#include <string>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// "MM-dd HH:mm" in the user's local time: what a snapshot's name says of when it was saved. The
// application puts it into a name in the user's language; a snapshot saved without a name gets it
// alone.
std::string snapshotTimeText(Date date);

}  // namespace zandle
