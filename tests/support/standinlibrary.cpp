// A library the tests build to stand in for an optional one (libheif, SDL2_mixer): two functions to find by
// name, and none of a third.
extern "C" {

__attribute__((visibility("default"))) int standin_twice(int n) { return 2 * n; }
__attribute__((visibility("default"))) const char* standin_name() { return "stand-in"; }
}
