// The program file's image size and record: any bytes, read whole and read by its headers.
#include "fuzz_support.h"
#include "shell/program_file.h"

#include <string>

namespace {

using tovik::fuzz::Require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto whole = tovik::ImageSizeOf(bytes);

    const auto path = tovik::fuzz::ScratchDir::Get() / "TOVIK.EXE";
    tovik::fuzz::WriteFile(path, bytes);
    tovik::IoError error;
    const auto info = tovik::ReadProgramFile(path.string(), error);
    Require(info.has_value(), "a readable file always gives a state");
    // Reading only the headers must find what reading the whole file finds.
    if (!whole) {
        Require(info->State == tovik::RecordState::Corrupt, "no image size: corrupt");
        return 0;
    }
    Require(info->ImageSize == *whole, "the same image size from the headers alone");
    if (info->State == tovik::RecordState::Present) {
        Require(static_cast<std::int64_t>(size) == *whole + 126, "a record only at image + 126");
        Require(info->Record == tovik::ConfigRecord::FromBytes(std::string_view(bytes).substr(
                                    static_cast<std::size_t>(*whole))),
                "the record behind the image");
    }
    return 0;
}
