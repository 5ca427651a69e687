#pragma once

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// What the desktop does with a file on the user's behalf. Failures are never reported: the file
// simply stays where it is.
class FileActions {
public:
    virtual ~FileActions() = default;
    // Opens the file with its default application.
    virtual void open(const Path& url) = 0;
    // Shows the file selected in a file manager window (or at least its folder).
    virtual void reveal(const Path& url) = 0;
    // Moves the file to the Trash off the main thread; never deletes it outright.
    virtual void moveToTrash(const Path& url) = 0;
};

// Where nothing can be opened (no desktop session): every request is dropped.
class NoFileActions final : public FileActions {
public:
    void open(const Path&) override {}
    void reveal(const Path&) override {}
    void moveToTrash(const Path&) override {}
};

}  // namespace zandle
