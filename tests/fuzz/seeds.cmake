# The fuzz targets' seeds, run by ctest in the ordinary build as regression inputs: each target's own source
# with a main that feeds it every seed in turn (seedrunner.cpp), so that an input a fuzz run once needed is
# checked on every build, not only where clang's libFuzzer runs. Included from tests/.
set(SEEDS_LINK_wavheader platform_sound)
set(SEEDS_LINK_aiffheader platform_sound)
set(SEEDS_LINK_soundformat platform_sound)
set(SEEDS_LINK_decodedstream platform_sound)
set(SEEDS_LINK_listcodec common)
set(SEEDS_LINK_listentry common)
set(SEEDS_LINK_pictureformat platform_pictures)
set(SEEDS_LINK_heifpicture platform_pictures)
set(SEEDS_LINK_picturedecode platform_pictures)
# The decoded stream's target includes SDL's headers, for the stream the mixer would read; the HEIF target
# libheif's, for the library's types it names.
set(SEEDS_INCLUDE_decodedstream ${SDL2_MIXER_INCLUDE_DIRS})
set(SEEDS_INCLUDE_heifpicture ${LIBHEIF_INCLUDE_DIRS})
foreach(unit wavheader aiffheader soundformat decodedstream listcodec listentry pictureformat heifpicture
             picturedecode)
  add_executable(seeds_${unit} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${unit}.cpp ${CMAKE_CURRENT_LIST_DIR}/seedrunner.cpp)
  target_link_libraries(seeds_${unit} PRIVATE ${SEEDS_LINK_${unit}})
  target_include_directories(seeds_${unit} PRIVATE ${PROJECT_SOURCE_DIR} ${SEEDS_INCLUDE_${unit}})
  add_test(NAME FuzzSeeds.${unit} COMMAND seeds_${unit} ${CMAKE_CURRENT_LIST_DIR}/seeds/fuzz_${unit})
  set_tests_properties(FuzzSeeds.${unit} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;QT_QPA_PLATFORM=offscreen")
endforeach()
