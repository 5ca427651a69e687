#pragma once

#include <cstdlib>
#include <memory>

namespace zandle {

// XCB hands replies out with malloc; this frees them with the owner.
struct FreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeXcbReply>;

}  // namespace zandle
