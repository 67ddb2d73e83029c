#pragma once

#include <QtGlobal>

// What memory the process may still take.
namespace MemoryRoom {

// Bytes the process can still take without the system failing it or swapping others out: the least of the
// memory the kernel counts as available, what is left under the process's address space limit, and what is
// left under its control group's memory limit, where those are set. In a file of its own (memoryroom.cpp),
// so that a test links another in its place.
qint64 available();

}  // namespace MemoryRoom
