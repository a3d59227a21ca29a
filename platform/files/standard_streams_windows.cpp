#include "platform/files/standard_streams.h"
#include "platform/files/windows_text.h"

namespace tovik::standard {
namespace {

// A console shows UTF-16 whatever its code page; a file or a pipe gets the bytes.
bool write(DWORD which, std::string_view text, DWORD& failure) {
    const HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
        const std::wstring wide = windows::Wide(text);
        DWORD written = 0;
        if (WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
            return true;
        }
        failure = GetLastError();
        return false;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (h == nullptr || h == INVALID_HANDLE_VALUE ||
            !WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            failure =
                h == nullptr || h == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : GetLastError();
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

} // namespace

bool Out(std::string_view text, IoError& error) {
    DWORD failure = 0;
    if (write(STD_OUTPUT_HANDLE, text, failure)) {
        return true;
    }
    error = IoError{"write", "standard output", static_cast<int>(failure)};
    return false;
}

// Nothing is held back: every write went to the system as it was made.
bool FlushOut(IoError&) {
    return true;
}

void Err(std::string_view text) {
    DWORD failure = 0;
    write(STD_ERROR_HANDLE, text, failure);
}

} // namespace tovik::standard
