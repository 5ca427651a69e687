// Feeds arbitrary bytes to the document reader. Besides not crashing, every text the reader
// accepts must survive the writer: encoding succeeds unless a number is infinite, the encoded
// text reads back as an equal document, and writing that again gives the same bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ZandleCore/Model/DocumentJson.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "document reader property broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

bool finite(const zandle::StoredRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

bool allFinite(const zandle::FenceDocument& document) {
    if (!std::isfinite(document.settings.globalIconSize)) return false;
    for (const auto& fence : document.fences) {
        if (!finite(fence.frame) || !std::isfinite(fence.expandedHeight) || !std::isfinite(fence.opacity) ||
            !std::isfinite(fence.cornerRadius) || (fence.iconSize && !std::isfinite(*fence.iconSize)))
            return false;
    }
    for (const auto& snapshot : document.settings.layoutSnapshots)
        for (const auto& [id, frame] : snapshot.frames)
            if (!finite(frame)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = zandle::decodeDocument(text);
    if (!decoded.document) {
        if (decoded.error.message.empty()) fail("an unreadable document must say why");
        return 0;
    }

    const auto encoded = zandle::encodeDocument(*decoded.document);
    if (!encoded) {
        // Numbers too large for a double read as infinity; only those may stop the writer.
        if (allFinite(*decoded.document)) fail("writer refused a document of finite numbers");
        return 0;
    }

    const auto reread = zandle::decodeDocument(*encoded);
    if (!reread.document)
        fail("the writer's output does not read back", reread.error.describe() + "\n" + *encoded);
    if (!(*reread.document == *decoded.document))
        fail("the writer's output reads back as another document", *encoded);

    const auto encodedAgain = zandle::encodeDocument(*reread.document);
    if (!encodedAgain || *encodedAgain != *encoded)
        fail("writing the reread document gives other bytes", *encoded);
    return 0;
}
