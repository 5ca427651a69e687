#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zandle {

// Writes the document file on a thread of its own, so that the main thread never waits for the
// disk. One write at a time, in the order asked: a later save never lands before an earlier
// one. A save asked for while another still waits replaces it, since only the newest document
// needs to reach the disk; the one being written always finishes. The thread starts with the
// first save.
class DocumentWriter {
public:
    using Write = std::function<void()>;

    DocumentWriter() = default;
    // Finishes the write under way and the one waiting, then stops.
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    void submit(Write write);
    // Returns once every write submitted so far has finished or was replaced by a later one.
    void waitUntilIdle();
    // How many writes have run (for tests).
    std::uint64_t finishedCount() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Write waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::uint64_t finished_ = 0;
    std::thread thread_;
};

}  // namespace zandle
