/*
 * Builds the canonical path in one pass from left to right. The drive and, for a relative path,
 * its current directory go into `out` first; the rest is then checked and copied character by
 * character. A budget of characters, renewed for each component, holds names to 8.3, while "." and
 * ".." are resolved against what `out` already holds. No directory is looked at, and the first
 * broken rule ends the pass with no result.
 */
#include "platform/dos/dos_path.h"

#include "platform/dos/dos_name.h"

#include <algorithm>

namespace tovik {
namespace {

constexpr std::size_t kMaxPath = 80;
constexpr int kNameBudget = 9;      // 8 characters; the 9th rejects
constexpr int kExtensionBudget = 4; // 3 characters; the 4th rejects
// Where the backslash of "C:\" stands; ".." does not cut `out` shorter than this.
constexpr std::size_t kRootSlash = 2;

// The path as it is read: character by character, NUL at the end.
class Input {
public:
    explicit Input(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    // Past the end it gives NUL, so a look ahead needs no check of the length.
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    char take() {
        const char c = peek();
        if (pos_ < text_.size()) {
            ++pos_;
        }
        return c;
    }
    void skip(std::size_t count = 1) { pos_ = std::min(pos_ + count, text_.size()); }
    std::size_t size() const { return text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool isEnd(char c) {
    return c == '\0' || c == '\\';
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Handles "." or ".." at the start of a component; the first dot is already in `out`.
bool dotComponent(Input& in, std::string& out) {
    // Without that dot `out` ends in the backslash before this component, which the cut below
    // relies on.
    out.pop_back();
    const bool parent = in.peek() == '.';
    if (parent) {
        in.skip();
    }
    // Nothing but a backslash or the end may follow, so "..." and ".TXT" are rejected.
    if (!isEnd(in.peek())) {
        return false;
    }
    if (in.peek() == '\\') {
        in.skip();
    }
    // "C:\A\" has 5 characters, and 4 > 2: the search from index 3 finds the backslash at 2, and
    // "C:\" remains. At the root 2 > 2 fails, so ".." stays there.
    if (parent && out.size() - 1 > kRootSlash) {
        out.resize(out.rfind('\\', out.size() - 2) + 1);
    }
    return true;
}

} // namespace

std::optional<std::string> QualifyPath(std::string_view path, const CurrentDirectories& dirs) {
    Input in(path);
    std::string out;
    if (in.size() >= 2 && in.peek(1) == ':') {
        const char letter = in.peek();
        if (!isLetter(letter)) {
            return std::nullopt;
        }
        out = {DosUpper(letter), ':'};
        in.skip(2);
    } else {
        out = {dirs.currentDrive(), ':'};
    }

    // "D:FOO" starts from the current directory of D. For "D:\FOO" the drive is not asked about,
    // so a result does not prove that the drive exists.
    if (in.peek() != '\\') {
        const auto current = dirs.currentDirectory(out[0]);
        if (!current) {
            return std::nullopt;
        }
        out += '\\';
        out += *current;
        if (!current->empty()) {
            out += '\\';
        }
    }

    int budget = kNameBudget;
    bool wildcard = false;
    bool extension = false;
    const auto newComponent = [&] {
        budget = kNameBudget;
        wildcard = false;
        extension = false;
    };
    for (;;) {
        // Tested before the closing NUL is taken too, so no longer path is returned. It measures
        // the path as resolved so far, even where a later ".." would shorten it.
        if (out.size() > kMaxPath) {
            return std::nullopt;
        }
        const char c = DosUpper(in.take());
        out += c;
        bool counts = true;
        switch (c) {
        case '\0':
            out.pop_back();
            return out;
        case '*':
            // "*" must end its field: "A*B" and "*\" are rejected.
            if (in.peek() != '.' && in.peek() != '\0') {
                return std::nullopt;
            }
            wildcard = true;
            break;
        case '?':
            wildcard = true;
            break;
        case '.':
            // A full budget marks the start of a component, since each character taken into a name
            // lowers it.
            if (budget == kNameBudget) {
                if (!dotComponent(in, out)) {
                    return std::nullopt;
                }
                newComponent();
                counts = false;
            } else if (extension) {
                return std::nullopt;
            } else if (in.peek() == '\\') {
                out.pop_back(); // "NAME.\" is "NAME\", but the dot still takes its place
            } else {
                extension = true;
                budget = kExtensionBudget;
                counts = false;
            }
            break;
        case '\\':
            // Wildcards may stand only in the last component.
            if (wildcard) {
                return std::nullopt;
            }
            // A run of backslashes becomes one.
            if (out.size() >= 2 && out[out.size() - 2] == '\\') {
                out.pop_back();
            }
            newComponent();
            counts = false;
            break;
        default:
            if (!IsDosNameChar(c)) {
                return std::nullopt;
            }
            break;
        }
        // Eight characters bring the budget from 9 to 1 and a ninth brings it to 0, so "ABCDEFGHI"
        // is rejected, and "ABCDEFGH.\" as well, where the dot is the ninth.
        if (counts && --budget == 0) {
            return std::nullopt;
        }
    }
}

} // namespace tovik
