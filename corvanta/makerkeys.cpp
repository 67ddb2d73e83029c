/*
 * Holds the table of keys the list maker adds and renders that table as wrapped text for --help.
 */
#include "corvanta/makerkeys.h"

namespace MakerKeys {

namespace {

const Key kKeys[] = {
    {"file box", "Insert", "adds the selected files to List 1, as a right click does"},
    {"file box", "Enter", "offers to load the chosen .txt list file, as a double-click does"},
    {"file box", "Menu, Shift+F10", "a menu of those two (a right click still adds at once)"},
    {"lists", "Delete", "removes the selected entries"},
};

}  // namespace

std::span<const Key> all() { return kKeys; }

std::string helpText() {
    constexpr std::size_t kColumn = 20, kWidth = 80;
    std::string text = "Keys in the window:";
    for (const Key& key : kKeys) {
        std::string line = "  " + std::string(key.keys);
        // The keys are padded out to column 20, or to two spaces past any keys that are longer.
        line.resize(std::max(line.size() + 2, kColumn), ' ');
        // Wrapped at the words, the further lines under the first one's text.
        const std::string words = std::string("in the ") + key.where + ": " + key.does;
        std::size_t at = 0;
        while (at < words.size()) {
            std::size_t end = words.size();
            // When the rest does not fit in 80 columns, the cut falls at the last space within the
            // room left; at = end + 1 then skips that space.
            if (line.size() + (end - at) > kWidth) end = words.rfind(' ', at + (kWidth - line.size()));
            line += words.substr(at, end - at);
            text += '\n' + line;
            // Further lines start at column 20, under the first line's text.
            line = std::string(kColumn, ' ');
            at = end + 1;
        }
    }
    return text;
}

}  // namespace MakerKeys
