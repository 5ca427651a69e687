#include "ZandleCore/Files/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "tests/core/support/TempFolder.h"

namespace zandle {
namespace {

using Outcome = InstanceLock::Outcome;

// The outcome of taking the lock in another process, while this one holds what it holds.
int outcomeInChild(const Path& folder) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(static_cast<int>(InstanceLock(folder).outcome()));
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLock, OneHolderPerDataFolderUntilItLetsGo) {
    test::TempFolder root;
    const Path folder = root / "data" / "Zandle";  // made by the lock
    std::optional<InstanceLock> first(folder);
    ASSERT_EQ(first->outcome(), Outcome::acquired);
    EXPECT_EQ(outcomeInChild(folder), static_cast<int>(Outcome::heldElsewhere));
    EXPECT_EQ(InstanceLock(folder).outcome(), Outcome::heldElsewhere);
    EXPECT_EQ(InstanceLock(root / "other").outcome(), Outcome::acquired);

    first.reset();
    EXPECT_EQ(outcomeInChild(folder), static_cast<int>(Outcome::acquired));
}

// A process that dies without cleaning up (kill -9) leaves no lock behind.
TEST(InstanceLock, ADeadHolderDoesNotBlock) {
    test::TempFolder root;
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock held(root.path());
        ::_exit(held.outcome() == Outcome::acquired ? 0 : 1);  // no destructor runs
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(InstanceLock(root.path()).outcome(), Outcome::acquired);
}

}  // namespace
}  // namespace zandle
