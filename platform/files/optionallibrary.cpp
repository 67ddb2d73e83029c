/*
 * Opens libraries in order with dlopen, stopping at the first that fails, then finds functions
 * across the opened handles, noting the first missing file or function.
 */
#include "platform/files/optionallibrary.h"

#include <dlfcn.h>

OpenedLibraries::OpenedLibraries(const std::vector<QByteArray>& files) {
    for (const QByteArray& file : files) {
        void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            m_missing = file;
            return;
        }
        m_handles.push_back(handle);
        m_files += (m_files.isEmpty() ? "" : ", ") + file;
    }
}

void* OpenedLibraries::function(const char* name) {
    for (void* handle : m_handles) {
        if (void* found = dlsym(handle, name)) return found;
    }
    // Only the first miss is kept: a file that failed to open has already set it.
    if (m_missing.isEmpty()) m_missing = m_files + ": " + name;
    return nullptr;
}
