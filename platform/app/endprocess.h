#pragma once

namespace App {

// Ends the process at once: the sound device closed, waiting at most soundWaitMs for it, and the output
// flushed. In a file of its own (endprocess.cpp), so that a test, which must go on, links another in its
// place.
void endProcess(int soundWaitMs);

}  // namespace App
