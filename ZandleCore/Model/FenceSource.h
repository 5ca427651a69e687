#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "ZandleCore/Model/FenceFolderRef.h"
#include "ZandleCore/Model/FenceItem.h"

namespace zandle {

// What a fence shows: its own list of items (a collection fence) or a folder (a portal).
class FenceSource {
public:
    enum class Kind { items, folder };

    FenceSource() = default;  // an empty collection
    static FenceSource items(std::vector<FenceItem> items) { return FenceSource(std::move(items)); }
    static FenceSource folder(FenceFolderRef folder) { return FenceSource(std::move(folder)); }

    Kind kind() const { return isFolder() ? Kind::folder : Kind::items; }
    bool isFolder() const { return std::holds_alternative<FenceFolderRef>(value_); }

    // The payload of the case the source holds, or nullptr.
    const std::vector<FenceItem>* itemList() const { return std::get_if<std::vector<FenceItem>>(&value_); }
    std::vector<FenceItem>* itemList() { return std::get_if<std::vector<FenceItem>>(&value_); }
    const FenceFolderRef* folderRef() const { return std::get_if<FenceFolderRef>(&value_); }

    bool operator==(const FenceSource&) const = default;

private:
    explicit FenceSource(std::vector<FenceItem> items) : value_(std::move(items)) {}
    explicit FenceSource(FenceFolderRef folder) : value_(std::move(folder)) {}

    std::variant<std::vector<FenceItem>, FenceFolderRef> value_;
};

inline std::string_view rawValue(FenceSource::Kind kind) {
    return kind == FenceSource::Kind::folder ? "folder" : "items";
}

}  // namespace zandle
