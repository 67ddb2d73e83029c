// Writes the player's two list files for the benchmarks: make_lists DIR LINES [--1252]
// DIR/pictures.txt and DIR/sounds.txt of LINES entries each, as the search writes them (name@c:\folder, CR LF
// after each line, UTF-8): pictures named by a camera in yearly folders, sounds by track within albums, every
// eleventh album with an accented letter (in Windows-1252 with --1252, so the files are read in that code
// page). The same entries as lists_bench's. Point DRIVE_C at DIR to have the player load them.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A stdio file with a large buffer, which says whether every write and the close succeeded.
class Output {
public:
    explicit Output(const std::string& path) : m_path(path), m_file(std::fopen(path.c_str(), "wb")) {
        if (m_file) std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    }
    ~Output() {
        if (m_file) std::fclose(m_file);
    }
    void write(const char* text, size_t size) { m_ok = m_ok && std::fwrite(text, 1, size, m_file) == size; }
    bool close() {
        if (!m_file) return false;
        m_ok = std::fclose(m_file) == 0 && m_ok;
        m_file = nullptr;
        return m_ok;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::FILE* m_file;
    bool m_ok = m_file != nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::atoll(argv[2]) < 0 || (argc > 3 && std::strcmp(argv[3], "--1252") != 0)) {
        std::fprintf(stderr, "usage: make_lists DIR LINES [--1252]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string dir = argv[1];
    const long long lines = std::atoll(argv[2]);
    const bool cp1252 = argc > 3;
    mkdir(dir.c_str(), 0755);  // the files' open says why, when it fails
    static const char* places[] = {"Holiday", "Birthday", "Garden", "Wedding", "Skiing", "Harbour"};
    static const char* artists[] = {"Alban Berg Quartett", "Miles Davis", "Nina Simone",
                                    "Radiohead",           "The Beatles", "Yann Tiersen"};
    const char* accent = cp1252 ? "\xE9" : "\xC3\xA9";  // é
    Output pictures(dir + "/pictures.txt"), sounds(dir + "/sounds.txt");
    char line[256];
    for (long long i = 0; i < lines; ++i) {
        const int n = std::snprintf(line, sizeof line, "IMG_%05lld.bmp@c:\\Pictures\\%lld\\%s\r\n",
                                    i % 100000, 2000 + i * 25 / lines, places[(i / 997) % 6]);
        pictures.write(line, size_t(n));
        const int m =
            std::snprintf(line, sizeof line, "%02lld Track %lld.wav@c:\\Music\\%s\\Album %lld%s%s%s\r\n",
                          i % 14, i, artists[(i / 14) % 6], i / 14, i % 11 == 0 ? " (Caf" : "",
                          i % 11 == 0 ? accent : "", i % 11 == 0 ? ")" : "");
        sounds.write(line, size_t(m));
    }
    for (Output* out : {&pictures, &sounds}) {
        if (!out->close()) {
            std::fprintf(stderr, "make_lists: cannot write %s: %s\n", out->path().c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%lld lines each in %s/pictures.txt and %s/sounds.txt in %.1f s\n", lines, dir.c_str(),
                dir.c_str(), seconds);
    return 0;
}
