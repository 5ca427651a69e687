#pragma once

#include <memory>

#include "Platform/FileActions/FileActions.h"

namespace zandle {

class WorkQueue;

// Files handed to the desktop: default applications through Qt (xdg-open underneath), the file
// manager's org.freedesktop.FileManager1 interface for revealing, and the freedesktop Trash.
class DesktopFileActions final : public FileActions {
public:
    DesktopFileActions();
    ~DesktopFileActions() override;  // finishes the trash requests already made

    void open(const Path& url) override;
    void reveal(const Path& url) override;
    void moveToTrash(const Path& url) override;

private:
    std::unique_ptr<WorkQueue> trashQueue_;
};

// The real file actions; the do-nothing one where Qt has no desktop to hand files to.
std::unique_ptr<FileActions> makeFileActions();

}  // namespace zandle
