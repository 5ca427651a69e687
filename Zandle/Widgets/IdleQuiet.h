#pragma once

namespace zandle {

// Keeps an idle Zandle asleep. Qt wakes an idle program on its own in two places: a thread of its
// global pool (which helps paint larger areas) ends after 30 s unused, and its pixmap cache (scaled
// icons, pieces of the style) trims itself on a timer 30 s after the last insertion, then every
// 10 s while anything is left. The pool threads are kept for the run, asleep until the next
// paint; the pixmap cache is emptied each time the event loop is about to sleep, which stops its
// timer. What it held is cheap to make again on the next paint. Within one busy stretch it keeps
// at most `pixmapCacheLimitKiB`: widget effects (the titles' shadows) put a picture there on every
// paint that is never looked up again, which would otherwise pile up while every fence paints.
void keepIdleQuiet();

inline constexpr int pixmapCacheLimitKiB = 256;

}  // namespace zandle
