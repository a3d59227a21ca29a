#include "store/list_io.h"

#include "platform/dos/dos_io.h"

namespace tovik {
namespace {

HostFile openOrEnd(const StoreFailure& failure, const DosView& dos, std::string_view dosName,
                   HostFile::Mode mode) {
    IoError error;
    auto file = OpenDosFile(dos, dosName, mode, error);
    if (!file) {
        failure.ioError(error);
    }
    return std::move(*file);
}

} // namespace

ListReader::ListReader(const StoreFailure& failure, const DosView& dos, std::string_view dosName)
    : failure_(failure), reader_(openOrEnd(failure, dos, dosName, HostFile::Mode::Read)) {}

std::string ListReader::readLine() {
    return std::string(readLineView());
}

void ListReader::fail() const {
    failure_.ioError(error_);
}

std::uint64_t ListReader::size() {
    const auto size = reader_.file().size(error_);
    if (!size) {
        failure_.ioError(error_);
    }
    return *size;
}

void ListReader::seek(std::uint64_t position) {
    IoError error;
    if (!reader_.seek(position, error)) {
        failure_.ioError(error);
    }
}

int ListReader::readRecord(std::string& name, ActionLines& lines) {
    name = readLineView();
    for (int k = 1; k <= 4; ++k) {
        if (atEnd()) {
            return k - 1;
        }
        lines.Line(k) = readLineView();
    }
    return 4;
}

namespace {

// A file of the program's own making, made anew: whatever held the name before (a file left
// behind, a planted link) is removed, never written through.
HostFile createFresh(const StoreFailure& failure, const DosView& dos, std::string_view dosName) {
    IoError error;
    // One look-up for the checks and the creation: in a full directory each costs a listing.
    auto host = HostPathOf(dos, dosName, error);
    bool taken = false;
    if (!host || !RegularOrAbsentAt(*host, error) || !hostfs::NameInUse(*host, taken, error)) {
        failure.ioError(error);
    }
    // What was removed may have been another spelling: the new file takes the DOS one.
    if (taken && (!dos.Delete(dosName, error) || !(host = HostPathOf(dos, dosName, error)))) {
        failure.ioError(error);
    }
    auto file = HostFile::open(*host, HostFile::Mode::CreateOwn, error);
    if (!file) {
        failure.ioError(error);
    }
    dos.Made(*host);
    return std::move(*file);
}

} // namespace

ListWriter::ListWriter(const StoreFailure& failure, const DosView& dos, std::string_view dosName)
    : failure_(failure), file_(createFresh(failure, dos, dosName)) {}

void ListWriter::writeLine(std::string_view line) {
    AppendStorableLine(pending_, line);
    pending_ += "\r\n";
    if (pending_.size() >= FlushSize) {
        writeOut();
    }
}

void ListWriter::writeRecord(std::string_view name, const ActionLines& lines) {
    writeLine(name);
    for (const auto& line : lines.lines) {
        writeLine(line);
    }
}

void ListWriter::writeWritten(std::string_view lines) {
    if (pending_.size() + lines.size() < FlushSize) {
        pending_ += lines;
        return;
    }
    // Large pieces (a whole list copied) go out as they are, not through the buffer.
    writeOut();
    IoError error;
    if (!file_.write(lines, error)) {
        failure_.ioError(error);
    }
    size_ += lines.size();
}

void ListWriter::writeOut() {
    IoError error;
    if (!file_.write(pending_, error)) {
        failure_.ioError(error);
    }
    size_ += pending_.size();
    pending_.clear();
}

void ListWriter::finish() {
    writeOut();
    IoError error;
    if (!file_.flush(error) || !file_.stamp(stamp_, error) || !file_.close(error)) {
        failure_.ioError(error);
    }
}

} // namespace tovik
