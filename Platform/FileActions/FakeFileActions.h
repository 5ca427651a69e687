#pragma once

#include <vector>

#include "Platform/FileActions/FileActions.h"

namespace zandle {

// Records every request instead of carrying it out.
class FakeFileActions final : public FileActions {
public:
    void open(const Url& url) override { opened.push_back(url); }
    void reveal(const Url& url) override { revealed.push_back(url); }
    void moveToTrash(const Url& url) override { trashed.push_back(url); }

    std::vector<Url> opened;
    std::vector<Url> revealed;
    std::vector<Url> trashed;
};

}  // namespace zandle
