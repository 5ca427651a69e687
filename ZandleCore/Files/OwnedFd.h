#pragma once

namespace zandle {

// A file descriptor this object owns: closed when it is destroyed or replaced. Movable, never
// copied, so that exactly one owner closes it. -1 (the default) owns nothing.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd();
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }

    // Closes what is owned now and owns `fd` instead.
    void reset(int fd = -1);
    // Gives the descriptor up without closing it.
    int release();
    // Closes now and says how that went: 0, or the errno (a failed close may be the first news
    // of a failed write). 0 when nothing is owned.
    int close();

private:
    int fd_ = -1;
};

}  // namespace zandle
