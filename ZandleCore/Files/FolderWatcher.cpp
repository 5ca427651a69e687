#include "ZandleCore/Files/FolderWatcher.h"

// Placeholder until the inotify-backed watcher lands: it never calls back.
namespace zandle {

struct FolderWatcher::Watch {
    int fd = -1;
};

std::shared_ptr<FolderWatcher> FolderWatcher::create(Url url, std::function<void()> onChange,
                                                     std::shared_ptr<MainQueue> mainQueue) {
    return std::shared_ptr<FolderWatcher>(new FolderWatcher(std::move(url), std::move(onChange), std::move(mainQueue)));
}

FolderWatcher::FolderWatcher(Url url, std::function<void()> onChange, std::shared_ptr<MainQueue> mainQueue)
    : url_(std::move(url)), onChange_(std::move(onChange)), mainQueue_(std::move(mainQueue)),
      watch_(std::make_unique<Watch>()) {}

FolderWatcher::~FolderWatcher() { stop(); }
void FolderWatcher::start() {}
void FolderWatcher::stop() {}
int FolderWatcher::fd() const { return watch_->fd; }
std::vector<FenceItem> FolderWatcher::listItems(const Url&) { return {}; }
Url FolderWatcher::uniqueURL(const Url& url) { return url; }

}  // namespace zandle
