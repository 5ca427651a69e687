#pragma once

#include <memory>

namespace zandle {

class FenceStore;
class Prompts;
class Uuid;
struct FenceMenuEntry;

// What is left of a fence menu command once the store has done its part: the steps that need
// the title bar, the application or a question to the user.
enum class FenceMenuFollowUp { none, rename, openSettings, makePortal, confirmDelete };

// Runs `entry`'s command on fence `fenceID` as far as the store alone can (the fence's look,
// order, roll-up and source) and says what is left. A fence that is gone changes nothing and
// leaves nothing to do.
FenceMenuFollowUp performFenceCommand(FenceStore& store, const Uuid& fenceID, const FenceMenuEntry& entry);

// Removes the fence; one that keeps files of its own first asks whether they go back to the
// Desktop or stay in its folder (or whether to keep the fence after all). Holds the store itself:
// the fence's window may be gone once the question's loop has run.
void deleteFenceAsking(std::shared_ptr<FenceStore> store, Prompts& prompts, Uuid fenceID);

}  // namespace zandle
