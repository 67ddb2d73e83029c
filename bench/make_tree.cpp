// Builds a folder tree for the search benchmark: make_tree DIR [FOLDERS [FILES]]
// Defaults: 20,000 folders and 200,000 files, a tenth of them ".wav". The same arguments give the same tree.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_tree DIR [FOLDERS [FILES]]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const long folders = argc > 2 ? std::atol(argv[2]) : 20000;
    const long files = argc > 3 ? std::atol(argv[3]) : 200000;
    std::mt19937 random(20261212);

    std::vector<fs::path> made{root};
    fs::create_directories(root);
    // One wide folder with many subfolders, the rest a bushy tree a few levels deep.
    const long wide = folders / 10;
    const fs::path widePath = root / "Wide Album Collection";
    fs::create_directory(widePath);
    made.push_back(widePath);
    static const char* words[] = {"Music", "Pictures", "Holiday",       "2019", "Samples", "Drums", "Family",
                                  "Work",  "Scans",    "Sound Effects", "Old",  "Best Of", "Misc",  "Birds"};
    for (long i = made.size(); i < folders; ++i) {
        fs::path parent;
        if (i < wide) {
            parent = widePath;
        } else {
            // Prefer recent folders as parents, which gives depth without one endless chain.
            std::uniform_int_distribution<long> pick(std::max<long>(0, long(made.size()) - 400),
                                                     long(made.size()) - 1);
            parent = made[pick(random)];
            if (std::distance(parent.begin(), parent.end()) - std::distance(root.begin(), root.end()) > 8)
                parent = root;
        }
        const fs::path folder =
            parent / (std::string(words[random() % std::size(words)]) + " " + std::to_string(i));
        fs::create_directory(folder);
        made.push_back(folder);
    }
    static const char* others[] = {".jpg", ".txt", ".png", ".mp3", ".bmp", ".doc", ".ogg", ".JPG", ".flac"};
    std::uniform_int_distribution<size_t> pickFolder(0, made.size() - 1);
    for (long i = 0; i < files; ++i) {
        const bool sound = i % 10 == 0;
        const char* ext = sound ? (i % 30 == 0 ? ".WAV" : ".wav") : others[random() % std::size(others)];
        const std::string name = (sound ? "sound_" : "IMG_") + std::to_string(i) + ext;
        std::ofstream(made[pickFolder(random)] / name).put('x');
    }
    std::printf("%ld folders, %ld files under %s\n", folders, files, root.c_str());
    return 0;
}
