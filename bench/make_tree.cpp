// Builds a folder tree for the search benchmarks: make_tree DIR [FOLDERS [FILES]]
// Defaults: 20,000 folders and 200,000 files, a tenth of them ".wav". The same arguments give the same tree.
// The files are empty (a search reads names, not contents; a file of one byte would take a data block each),
// made folder by folder relative to the folder's descriptor (mknodat), on two threads: ten million files in
// a million folders take no data blocks, only about 11 million inodes (df -i) and the folders' own blocks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Folder {
    std::string path;
    int depth = 0;  // below the root
};

bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "make_tree: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_tree DIR [FOLDERS [FILES]]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string root = argv[1];
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const long folders = argc > 2 ? std::max(2L, std::atol(argv[2])) : 20000;
    const long files = argc > 3 ? std::max(0L, std::atol(argv[3])) : 200000;
    std::mt19937 random(20261212);

    // Its parents first, as mkdir -p would.
    for (size_t slash = root.find('/', 1); slash != std::string::npos; slash = root.find('/', slash + 1))
        mkdir(root.substr(0, slash).c_str(), 0755);
    std::vector<Folder> made{{root, 0}};
    if (!makeFolder(root)) return 1;
    // One wide folder with many subfolders, the rest a bushy tree a few levels deep.
    const long wide = folders / 10;
    made.push_back({root + "/Wide Album Collection", 1});
    if (!makeFolder(made.back().path)) return 1;
    static const char* words[] = {"Music", "Pictures", "Holiday",       "2019", "Samples", "Drums", "Family",
                                  "Work",  "Scans",    "Sound Effects", "Old",  "Best Of", "Misc",  "Birds"};
    made.reserve(size_t(folders));
    for (long i = long(made.size()); i < folders; ++i) {
        size_t parent = 1;
        if (i >= wide) {
            // Prefer recent folders as parents, which gives depth without one endless chain.
            std::uniform_int_distribution<long> pick(std::max<long>(0, long(made.size()) - 400),
                                                     long(made.size()) - 1);
            parent = size_t(pick(random));
            if (made[parent].depth > 8) parent = 0;
        }
        Folder folder{made[parent].path + '/' + words[random() % std::size(words)] + ' ' + std::to_string(i),
                      made[parent].depth + 1};
        if (!makeFolder(folder.path)) return 1;
        made.push_back(std::move(folder));
    }

    // Each file's folder and extension drawn in the order of old, then made folder by folder.
    static const char* others[] = {".jpg", ".txt", ".png", ".mp3", ".bmp", ".doc", ".ogg", ".JPG", ".flac"};
    constexpr uint8_t kWav = std::size(others), kWAV = kWav + 1;
    std::uniform_int_distribution<size_t> pickFolder(0, made.size() - 1);
    std::vector<uint32_t> folderOf(size_t(files), 0);
    std::vector<uint8_t> extensionOf(size_t(files), 0);
    std::vector<uint32_t> firstOf(made.size() + 1, 0);
    for (long i = 0; i < files; ++i) {
        const bool sound = i % 10 == 0;
        extensionOf[size_t(i)] = sound ? (i % 30 == 0 ? kWAV : kWav) : uint8_t(random() % std::size(others));
        folderOf[size_t(i)] = uint32_t(pickFolder(random));
        ++firstOf[folderOf[size_t(i)] + 1];
    }
    for (size_t f = 1; f < firstOf.size(); ++f) firstOf[f] += firstOf[f - 1];
    std::vector<uint32_t> byFolder(static_cast<size_t>(files));
    {
        std::vector<uint32_t> next(firstOf.begin(), firstOf.end() - 1);
        for (long i = 0; i < files; ++i) byFolder[next[folderOf[size_t(i)]]++] = uint32_t(i);
    }
    folderOf = {};

    std::atomic<size_t> nextFolder{0};
    std::atomic<bool> failed{false};
    auto makeFiles = [&] {
        std::string name;
        for (size_t f; !failed && (f = nextFolder++) < made.size();) {
            if (firstOf[f] == firstOf[f + 1]) continue;
            const int dir = open(made[f].path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) {
                std::fprintf(stderr, "make_tree: cannot open %s: %s\n", made[f].path.c_str(),
                             std::strerror(errno));
                failed = true;
                break;
            }
            for (uint32_t at = firstOf[f]; at < firstOf[f + 1]; ++at) {
                const uint32_t i = byFolder[at];
                const uint8_t ext = extensionOf[i];
                name = ext >= kWav ? "sound_" : "IMG_";
                name += std::to_string(i);
                name += ext == kWAV ? ".WAV" : ext == kWav ? ".wav" : others[ext];
                if (mknodat(dir, name.c_str(), S_IFREG | 0644, 0) != 0 && errno != EEXIST) {
                    std::fprintf(stderr, "make_tree: cannot make %s/%s: %s\n", made[f].path.c_str(),
                                 name.c_str(), std::strerror(errno));
                    failed = true;
                    break;
                }
            }
            close(dir);
        }
    };
    std::thread other(makeFiles);
    makeFiles();
    other.join();
    if (failed) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld folders, %ld files under %s in %.1f s\n", folders, files, root.c_str(), seconds);
    return 0;
}
