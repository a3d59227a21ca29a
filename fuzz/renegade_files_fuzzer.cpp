// RENEGADE.DAT and SCHEME.DAT as Setup reads them: any bytes, any length.
#include "fuzz_support.h"
#include "state/renegade_files.h"

namespace {

using tovik::fuzz::Require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Setup reads at most RenegadeDatRead bytes; the parser must also cope with more.
    for (const std::string_view dat : {bytes.substr(0, tovik::RenegadeDatRead), bytes}) {
        const tovik::RenegadeDirs dirs = tovik::ParseRenegadeDirs(dat);
        Require(dirs.DataDir.size() <= 40 && dirs.MiscDir.size() <= 40,
                "directories fit their 40-character fields");
        for (const int version : {1, 2}) {
            const std::string dir = tovik::ChooseListDir(dirs, version);
            Require(dir == dirs.DataDir || dir == dirs.MiscDir, "list directory is one of them");
        }
    }

    // The input as SCHEME.DAT: every record the length admits.
    const auto length = static_cast<std::int64_t>(size);
    if (tovik::SchemeFileLengthValid(length)) {
        const std::int64_t count = tovik::SchemeCount(length);
        Require(count >= 1 && count * tovik::SchemeRecordSize == length, "whole records");
        for (int number = 1; number <= count; ++number) {
            const std::int64_t at = tovik::SchemeRecordOffset(number);
            Require(at >= 0 && at + tovik::SchemeRecordSize <= length, "record inside the file");
            const std::string_view record =
                bytes.substr(static_cast<std::size_t>(at), tovik::SchemeRecordSize);
            Require(tovik::ParseSchemeName(record).size() <= 30, "scheme name fits its field");
            (void)tovik::ParseSchemeColors(record);
        }
    }
    // Records cut short, as a damaged file gives them.
    Require(tovik::ParseSchemeName(bytes).size() <= 30, "scheme name fits its field");
    (void)tovik::ParseSchemeColors(bytes);

    // The length checks on any 64-bit length, as a file size or a corrupt record gives it.
    tovik::fuzz::Bytes in(data, size);
    std::int64_t any = 0;
    for (int i = 0; i < 8; ++i) {
        any = static_cast<std::int64_t>(static_cast<std::uint64_t>(any) << 8 | in.byte());
    }
    if (tovik::SchemeFileLengthValid(any)) {
        Require(tovik::SchemeCount(any) * tovik::SchemeRecordSize == any, "whole records");
    }
    (void)tovik::SchemeRecordOffset(static_cast<int>(static_cast<std::int16_t>(any)));
    return 0;
}
