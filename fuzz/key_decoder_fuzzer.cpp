// The terminal key decoder on any input: characters, code points, keys the terminal
// library decoded, and pauses that split escape sequences.
#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

#include <deque>
#include <optional>
#include <vector>

namespace {

using tovik::fuzz::Require;

// Bytes with a meaning of their own in the input; any other byte is that character.
constexpr std::uint8_t KeyMark = 0xFF;       // then the scan code
constexpr std::uint8_t CodePointMark = 0xFE; // then three bytes, most significant first
constexpr std::uint8_t PauseMark = 0xFD;     // nothing more is ready for now

struct Event {
    std::optional<tovik::TermInput> input; // none: a pause
};

std::deque<Event> Events(tovik::fuzz::Bytes& in) {
    std::deque<Event> events;
    while (in.left() > 0) {
        const std::uint8_t b = in.byte();
        if (b == KeyMark) {
            events.push_back({tovik::TermInput::key(in.byte())});
        } else if (b == CodePointMark) {
            char32_t c = in.byte();
            c = c << 8 | in.byte();
            c = c << 8 | in.byte();
            events.push_back({tovik::TermInput::character(c)});
        } else if (b == PauseMark) {
            events.push_back({std::nullopt});
        } else {
            events.push_back({tovik::TermInput::character(b)});
        }
    }
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    const std::uint8_t mode = in.byte();
    const bool unicode = (mode & 1) != 0;
    const auto pfKeys = (mode & 2) != 0 ? tovik::KeyDecoder::PfKeys::Keypad
                                        : tovik::KeyDecoder::PfKeys::FunctionKeys;
    std::deque<Event> events = Events(in);
    const std::size_t inputs = events.size();

    tovik::KeyDecoder decoder(unicode, pfKeys);
    // What the terminal has ready at once; a pause answers "nothing" one time.
    const tovik::KeyDecoder::ReadyInput ready = [&events]() -> std::optional<tovik::TermInput> {
        if (events.empty()) {
            return std::nullopt;
        }
        const Event event = events.front();
        events.pop_front();
        return event.input;
    };

    // As the terminal reads keys: pending input first, then whatever arrives.
    std::size_t decodes = 0;
    for (;;) {
        auto input = decoder.takePending();
        if (!input) {
            if (events.empty()) {
                break;
            }
            input = ready();
            if (!input) {
                continue; // a pause between keys
            }
        }
        Require(++decodes <= 2 * inputs, "every decode takes input");
        if (input->isKey()) {
            const auto key = decoder.decode(*input, ready);
            Require(key && *key == tovik::DosKey::extended(static_cast<std::uint8_t>(input->scan)),
                    "a decoded key is its scan code");
        } else {
            (void)decoder.decode(*input, ready);
        }
    }
    Require(!decoder.takePending(), "nothing left pending");
    return 0;
}
