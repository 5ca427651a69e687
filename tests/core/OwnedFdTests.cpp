/*
 * Tests for OwnedFd, a move-only owner of a POSIX file descriptor. It closes what it holds when
 * destroyed, when reset to a different descriptor, and when another owner is move-assigned over
 * it. It hands ownership on without closing through release or a move. Each test opens real
 * descriptors (/dev/null or a pipe) and then uses fcntl to check whether they are still open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>
#include <utility>

#include "ZandleCore/Files/OwnedFd.h"

namespace zandle {
namespace {

// Copying is ruled out at compile time, since two owners of one descriptor would each close it;
// both moves must be declared noexcept.
static_assert(!std::is_copy_constructible_v<OwnedFd> && !std::is_copy_assignable_v<OwnedFd>);
static_assert(std::is_nothrow_move_constructible_v<OwnedFd> && std::is_nothrow_move_assignable_v<OwnedFd>);

// F_GETFD only reads the descriptor's flags and changes nothing; it returns -1 when fd is not open
// in this process.
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// O_CLOEXEC keeps the descriptor out of any child a test might start. EXPECT is used rather than
// ASSERT because gtest's ASSERT macros need a function returning void.
int openNull() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(OwnedFd, ClosesWhatItOwnsOnceAndNothingElse) {
    const int first = openNull();
    { const OwnedFd owner(first); }
    EXPECT_FALSE(isOpen(first)) << "closed when destroyed";

    const int second = openNull();
    const int third = openNull();
    {
        OwnedFd owner(second);
        owner.reset(third);
        EXPECT_FALSE(isOpen(second)) << "closed when replaced";
        EXPECT_TRUE(isOpen(third));
        owner.reset(third);  // the same descriptor again is kept, not closed
        EXPECT_TRUE(isOpen(third));
    }
    // Leaving the block destroyed the owner, which closed the descriptor it took over through
    // reset.
    EXPECT_FALSE(isOpen(third));

    const int kept = openNull();
    {
        OwnedFd owner(kept);
        // release gives the number back and leaves the owner empty, so its destructor then closes
        // nothing.
        EXPECT_EQ(owner.release(), kept);
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_TRUE(isOpen(kept)) << "a released descriptor is the caller's";
    ::close(kept);
}

TEST(OwnedFd, MovingHandsTheDescriptorOver) {
    const int fd = openNull();
    OwnedFd target;
    {
        OwnedFd source(fd);
        // The descriptor passes through two owners, and each move leaves the one it came from
        // empty.
        OwnedFd middle(std::move(source));
        EXPECT_FALSE(source.valid());
        target = std::move(middle);
        EXPECT_FALSE(middle.valid());
    }
    EXPECT_TRUE(isOpen(fd)) << "the moved-from owners closed nothing";
    EXPECT_EQ(target.get(), fd);

    const int replaced = openNull();
    OwnedFd other(replaced);
    // Move-assigning over an owner that holds a descriptor closes that descriptor, then takes over
    // the moved one.
    other = std::move(target);
    EXPECT_FALSE(isOpen(replaced)) << "a move over an owner closes what it owned";
    EXPECT_EQ(other.get(), fd);
    EXPECT_TRUE(isOpen(fd));
}

TEST(OwnedFd, CloseReportsHowItWent) {
    OwnedFd owner(openNull());
    const int fd = owner.get();
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(owner.valid());
    EXPECT_FALSE(isOpen(fd));
    EXPECT_EQ(owner.close(), 0) << "nothing owned, nothing to close";

    // The pipe only supplies a fresh descriptor number to own, so its write end is closed at once.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[1]);
    OwnedFd stale(pipeEnds[0]);
    ::close(pipeEnds[0]);  // closed behind the owner's back
    // close returns the errno of the failed close(2), here EBADF because the descriptor was
    // already gone.
    EXPECT_EQ(stale.close(), EBADF);
}

}  // namespace
}  // namespace zandle
