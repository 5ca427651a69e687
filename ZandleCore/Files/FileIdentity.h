#pragma once

#include <compare>
#include <cstdint>

namespace zandle {

// Which file-system object a file is: its device and inode numbers. Two paths with the same
// identity name the same object; an identity says nothing about the object's content.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Ordered so that identities can key a map.
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity a stat result (struct stat, or anything with st_dev and st_ino) tells.
template <class Stat>
FileIdentity fileIdentityOf(const Stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// When an object was made, where the file system records it (zero where it does not): an inode
// number is handed to the next new file once its object is deleted, a birth time is not.
struct BirthTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool known() const { return seconds != 0 || nanoseconds != 0; }
    bool operator==(const BirthTime&) const = default;
};

}  // namespace zandle
