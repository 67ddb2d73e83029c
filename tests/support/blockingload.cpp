// A library whose loading does not end until the test lets it: its constructor, run while the dynamic
// loader holds its lock, says it has begun on the pipe BLOCKING_LOAD_BEGUN names and waits for a byte on the
// pipe BLOCKING_LOAD_GO names (both file descriptors). Stands in for the sound libraries, whose loading on a
// thread takes tens of milliseconds.
#include <unistd.h>

#include <cstdlib>

namespace {

int fdFrom(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : -1;
}

__attribute__((constructor)) void holdTheLoader() {
    const int begun = fdFrom("BLOCKING_LOAD_BEGUN");
    const int go = fdFrom("BLOCKING_LOAD_GO");
    if (begun < 0 || go < 0) return;
    const char byte = 1;
    (void)!write(begun, &byte, 1);
    char got;
    (void)!read(go, &got, 1);
}

}  // namespace
