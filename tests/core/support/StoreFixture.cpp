#include "tests/core/support/StoreFixture.h"

namespace zandle::test {

Fence makeFence(const char* title, std::int64_t zIndex) {
    Fence fence;
    fence.id = Uuid::random();
    fence.title = title;
    fence.frame = {100, 100, 300, 200};
    fence.zIndex = zIndex;
    return fence;
}

}  // namespace zandle::test
