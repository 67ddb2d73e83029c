#pragma once

// The file names of the sound libraries opened at run time, on first use. In a file of their own
// (soundlibraries.cpp), so that a test can link names that do not exist in their place and see the programs
// go on without the library, as on a machine that lacks it.
struct SoundLibraryNames {
    const char* mixer;     // SDL2_mixer, which brings SDL2
    const char* format;    // FFmpeg's libavformat, which brings libavcodec and libavutil
    const char* resample;  // FFmpeg's libswresample
};

const SoundLibraryNames& soundLibraryNames();
