#pragma once

#include <QByteArray>
#include <initializer_list>
#include <mutex>
#include <type_traits>
#include <vector>

// A library the programs can do without, opened on first use rather than with the program: its load, and the
// libraries it brings, then cost nothing to a session that never needs it. An Api struct lists its functions
// once, through OPTIONAL_LIBRARY_FUNCTIONS:
//
//     #define HEIF_FUNCTIONS(F) F(heif_context_alloc) F(heif_context_free)
//     struct Api { OPTIONAL_LIBRARY_FUNCTIONS(HEIF_FUNCTIONS) };
//     static const OptionalLibrary<Api>* heif = new OptionalLibrary<Api>({"libheif.so.1"});
//     if (const Api* api = heif->api()) api->heif_context_alloc();
//
// Kept for the life of the process (made with new, never deleted) and never closed: a thread may still call
// into the library at exit.

// The pointer members for a list of functions, each typed as its declaration, and the walk over them.
#define OPTIONAL_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define OPTIONAL_LIBRARY_LOOKUP(name) lookUp(#name, name);
#define OPTIONAL_LIBRARY_FUNCTIONS(LIST) \
    LIST(OPTIONAL_LIBRARY_POINTER)       \
    template <typename LookUp>           \
    void lookUpAll(LookUp&& lookUp) {    \
        LIST(OPTIONAL_LIBRARY_LOOKUP)    \
    }

// The files opened, and the first thing found missing; not tied to any one list of functions.
class OpenedLibraries {
public:
    // Opens each file by name, in order, as the dynamic loader finds it.
    explicit OpenedLibraries(const std::vector<QByteArray>& files);

    // The function of that name from the first file that has it (a file's own dependencies are searched with
    // it); nullptr, and noted as missing, when none does.
    void* function(const char* name);

    // The file that would not open, or that and the first function none had: "libheif.so.1" or
    // "libheif.so.1: heif_decode_image"; empty when nothing is missing.
    const QByteArray& missing() const { return m_missing; }

private:
    std::vector<void*> m_handles;
    QByteArray m_files;
    QByteArray m_missing;
};

template <typename Api>
class OptionalLibrary {
public:
    // files: the library's file names, all of which it needs, in the order its functions are looked for.
    // prepare: called once on the functions when all were found, before any other use.
    explicit OptionalLibrary(std::initializer_list<const char*> files, void (*prepare)(const Api&) = nullptr)
        : m_files(files.begin(), files.end()), m_prepare(prepare) {}

    // The functions, from any thread, loaded on the first call; nullptr when a file or a function is missing.
    const Api* api() const {
        std::call_once(m_once, [this] { load(); });
        return m_complete ? &m_api : nullptr;
    }
    // What was missing, as OpenedLibraries::missing() says it; loads first.
    QByteArray missing() const {
        api();
        return m_missing;
    }

private:
    void load() const {
        OpenedLibraries opened(m_files);
        if (opened.missing().isEmpty()) {
            m_api.lookUpAll([&](const char* name, auto& pointer) {
                pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(opened.function(name));
            });
        }
        m_missing = opened.missing();
        m_complete = m_missing.isEmpty();
        if (m_complete && m_prepare) m_prepare(m_api);
    }

    std::vector<QByteArray> m_files;
    void (*m_prepare)(const Api&);
    mutable std::once_flag m_once;
    mutable Api m_api;
    mutable QByteArray m_missing;
    mutable bool m_complete = false;
};
