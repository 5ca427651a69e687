#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zandle {

// A point in time; the document keeps whole seconds in UTC.
using Date = std::chrono::system_clock::time_point;
// Opaque bytes, such as a bookmark.
using Bytes = std::vector<std::uint8_t>;
// An absolute file-system location.
using Path = std::filesystem::path;

}  // namespace zandle
