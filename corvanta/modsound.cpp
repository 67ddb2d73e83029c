#include "corvanta/modsound.h"

namespace modSound {

int SoundFlags = 0;

}  // namespace modSound
