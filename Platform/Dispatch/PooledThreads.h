#pragma once

namespace zandle {

// Qt paints larger areas with the help of its global thread pool. A pool thread left idle ends
// after 30 s, and ending wakes it (and the main thread after it) in an otherwise idle program;
// kept for the whole run, the few pool threads sleep until the next paint needs them.
void keepPooledThreadsForTheRun();

}  // namespace zandle
