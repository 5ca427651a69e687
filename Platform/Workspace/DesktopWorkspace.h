#pragma once

#include <memory>

#include "Platform/Workspace/Workspace.h"

namespace zandle {

class WorkQueue;

// The freedesktop workspace: default applications through Qt (xdg-open underneath), the file
// manager's org.freedesktop.FileManager1 interface for revealing, and the freedesktop Trash.
class DesktopWorkspace final : public Workspace {
public:
    DesktopWorkspace();
    ~DesktopWorkspace() override;  // finishes the trash requests already made

    void open(const Url& url) override;
    void reveal(const Url& url) override;
    void moveToTrash(const Url& url) override;

private:
    std::unique_ptr<WorkQueue> trashQueue_;
};

// The real workspace; the do-nothing one where Qt has no desktop to hand files to.
std::unique_ptr<Workspace> makeWorkspace();

}  // namespace zandle
