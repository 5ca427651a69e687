#pragma once

#include <vector>

#include "Platform/FileActions/FileActions.h"

namespace zandle {

// Records every request instead of carrying it out.
class FakeFileActions final : public FileActions {
public:
    void open(const Path& url) override { opened.push_back(url); }
    void reveal(const Path& url) override { revealed.push_back(url); }
    void moveToTrash(const Path& url) override { trashed.push_back(url); }

    std::vector<Path> opened;
    std::vector<Path> revealed;
    std::vector<Path> trashed;
};

}  // namespace zandle
