#include "store/alphabetize.h"

#include "platform/dos/dos_name.h"
#include "store/list_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace tovik {
namespace {

bool comesBefore(const std::string& a, const std::string& b) {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

} // namespace

void SortNames(ActionTable& table) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(table.Count));
    for (int i = 1; i <= table.Count; ++i) {
        names.push_back(std::move(table.Names(i)));
    }
    std::stable_sort(names.begin(), names.end(), comesBefore);
    for (int i = 1; i <= table.Count; ++i) {
        table.Names(i) = std::move(names[static_cast<std::size_t>(i - 1)]);
    }
}

// The list read once into memory (it is a few megabytes at most), then written in the
// table's order in one pass: the same file as looking every name up from the start.
bool WriteSortedList(const StoreFailure& failure, const DosView& dos, ActionList& list) {
    ListWriter writer(failure, dos, list.Files.Tmp);
    std::string texts;                  // every record's four text lines as they are written
    std::vector<std::size_t> starts{0}; // record i's lines: texts[starts[i], starts[i + 1])
    std::vector<std::string> names;     // record i's name line, upper-cased
    {
        ListReader reader(failure, dos, list.Files.Lst);
        texts.reserve(reader.size());
        bool complete = true;
        while (complete && !reader.atEnd()) {
            std::string name = DosUpper(reader.readLineView());
            for (int k = 1; k <= 4 && complete; ++k) {
                complete = !reader.atEnd(); // nothing behind a record cut short is reached
                if (complete) {
                    AppendStorableLine(texts, reader.readLineView());
                    texts += "\r\n";
                }
            }
            if (complete) {
                names.push_back(std::move(name));
                starts.push_back(texts.size());
            } else {
                texts.resize(starts.back());
            }
        }
    }
    // The records of each name in file order: the first, and each one's next.
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(names.size());
    std::vector<std::size_t> next(names.size(), None);
    for (std::size_t i = names.size(); i-- > 0;) {
        auto [found, inserted] = first.try_emplace(names[i], i);
        if (!inserted) {
            next[i] = found->second;
            found->second = i;
        }
    }
    // The k-th slot of a name takes the k-th record of that name.
    std::vector<std::size_t> order;
    order.reserve(static_cast<std::size_t>(list.Table.Count));
    for (int i = 1; i <= list.Table.Count; ++i) {
        const auto found = first.find(list.Table.Names(i));
        if (found == first.end() || found->second == None) {
            return false;
        }
        order.push_back(found->second);
        found->second = next[found->second];
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t record = order[k];
        writer.writeLine(list.Table.Names(static_cast<int>(k) + 1));
        writer.writeWritten(
            std::string_view(texts).substr(starts[record], starts[record + 1] - starts[record]));
    }
    writer.finish();
    return true;
}

} // namespace tovik
