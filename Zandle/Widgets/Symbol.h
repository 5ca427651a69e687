#pragma once

namespace zandle {

// The small pictures Zandle draws on the glass: the title bar's buttons, an item's stand-in while
// its picture loads, and what an empty fence shows.
enum class Symbol {
    rollUp,         // a chevron pointing up: rolls the fence up to its title bar
    rollDown,       // a chevron pointing down: rolls it out again
    menu,           // three dots in a row: the fence menu
    document,       // a page with a folded corner
    folder,         // a folder outline
    dropHere,       // an open tray with an arrow into it
    missingFolder,  // a folder with a question mark badge
};

}  // namespace zandle
