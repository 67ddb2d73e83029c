# The sound fuzz targets' seeds, run by ctest in the ordinary build as regression inputs: each target's own
# source with a main that feeds it every seed in turn (seedrunner.cpp), so that an input a fuzz run once
# needed is checked on every build, not only where clang's libFuzzer runs. Included from tests/.
foreach(unit wavheader aiffheader soundformat decodedstream)
  add_executable(seeds_${unit} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${unit}.cpp ${CMAKE_CURRENT_LIST_DIR}/seedrunner.cpp)
  target_link_libraries(seeds_${unit} PRIVATE platform_sound)
  # The decoded stream's target includes SDL's headers, for the stream the mixer would read.
  target_include_directories(seeds_${unit} PRIVATE ${PROJECT_SOURCE_DIR} ${SDL2_MIXER_INCLUDE_DIRS})
  add_test(NAME SoundFuzzSeeds.${unit} COMMAND seeds_${unit} ${CMAKE_CURRENT_LIST_DIR}/seeds/fuzz_${unit})
  set_tests_properties(SoundFuzzSeeds.${unit} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endforeach()
