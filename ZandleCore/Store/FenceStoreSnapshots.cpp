/*
 * Saves, restores and deletes layout snapshots of the fence document. Saving records each fence's
 * frame, collapsed flag and z-index keyed by fence id, then appends the snapshot to the settings.
 * Restoring finds a snapshot by id and writes those values back fence by fence. Every change goes
 * through mutateDocument and is followed by touch.
 */
#include <algorithm>
#include <ctime>

#include "ZandleCore/Store/FenceStore.h"
#include "ZandleCore/Store/SnapshotName.h"

namespace zandle {
// Gives the default snapshot name in local time, such as "03-07 14:05", which is 11 characters and
// fits the 32-byte buffer.
std::string snapshotTimeText(Date date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%m-%d %H:%M", &local);
    return buffer;
}

LayoutSnapshot FenceStore::saveLayoutSnapshot(std::optional<std::string> name) {
    const Date now = std::chrono::system_clock::now();
    LayoutSnapshot snapshot;
    snapshot.id = Uuid::random();
    // A given empty name is kept as it is, because only a missing name falls back to the time
    // text.
    snapshot.name = name ? *name : snapshotTimeText(now);
    snapshot.date = now;
    for (const auto& f : document_.fences) {
        // The first fence with an id wins, as everywhere else ids are looked up.
        snapshot.frames.emplace(f.id, f.frame);
        snapshot.collapsed.emplace(f.id, f.collapsed);
        snapshot.zIndexes.emplace(f.id, f.zIndex);
    }
    mutateDocument(DocumentChange::ofSettings(),
                   [&](FenceDocument& document) { document.settings.layoutSnapshots.push_back(snapshot); });
    touch();
    return snapshot;
}

void FenceStore::restoreLayoutSnapshot(const Uuid& snapshotID) {
    const auto& snapshots = document_.settings.layoutSnapshots;
    const auto it =
        std::find_if(snapshots.begin(), snapshots.end(), [&](const auto& s) { return s.id == snapshotID; });
    // An unknown id restores nothing and calls touch no times.
    if (it == snapshots.end()) return;
    const LayoutSnapshot snapshot = *it;  // the document changes below
    // Each fence is its own fence change followed by touch. A fence missing from the snapshot, for
    // example one added later, keeps its current values.
    for (std::size_t i = 0; i < document_.fences.size(); ++i) {
        mutateDocument(DocumentChange::ofFence(document_.fences[i].id), [&](FenceDocument& document) {
            Fence& f = document.fences[i];
            if (auto frame = snapshot.frames.find(f.id); frame != snapshot.frames.end())
                f.frame = frame->second;
            if (auto c = snapshot.collapsed.find(f.id); c != snapshot.collapsed.end())
                f.collapsed = c->second;
            if (auto z = snapshot.zIndexes.find(f.id); z != snapshot.zIndexes.end()) f.zIndex = z->second;
        });
        touch();
    }
}

void FenceStore::deleteLayoutSnapshot(const Uuid& snapshotID) {
    mutateDocument(DocumentChange::ofSettings(), [&](FenceDocument& document) {
        // Erases every snapshot with this id. When none matches, the settings change and touch
        // still happen.
        std::erase_if(document.settings.layoutSnapshots,
                      [&](const LayoutSnapshot& s) { return s.id == snapshotID; });
    });
    touch();
}

}  // namespace zandle
