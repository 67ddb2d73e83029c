#pragma once

#include <QByteArray>

// Sound files of today's formats, encoded at test time: a mono sine tone of the given length.
enum class SoundFile { Wav, Vorbis, Opus, Flac, Mp3 };
QByteArray makeSound(SoundFile format, int milliseconds, int frequency = 440);

// A standard MIDI file whose one track holds no note, only its end: a decoder asked to loop it finds
// nothing to play, again and again.
QByteArray noteLessMidi();
