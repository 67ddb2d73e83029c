#pragma once

// The list maker's sound module.
namespace modSound {

// Flags of every preview play: 0 until the first ".wav" entry is previewed, 3 from then on for the run.
extern int SoundFlags;

}  // namespace modSound
