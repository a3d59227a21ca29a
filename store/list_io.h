#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/line_reader.h"
#include "store/store_failure.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovik {

// A list file opened for reading by its DOS name. The program has no answer for a file
// that cannot be read, so every failure ends it through `failure`, which must outlive the
// reader.
class ListReader {
public:
    ListReader(const StoreFailure& failure, const DosView& dos, std::string_view dosName);
    ListReader(const StoreFailure&& failure, const DosView& dos, std::string_view dosName) = delete;

    bool atEnd() {
        bool end = true;
        if (!reader_.atEnd(error_, end)) {
            fail();
        }
        return end;
    }
    std::string readLine();
    // The same as a view, valid until the next read.
    std::string_view readLineView() {
        std::string_view line;
        if (!reader_.readLineView(line, error_)) {
            fail();
        }
        return line;
    }
    // Whether the last line readLineView gave is stored as it is, its CR LF behind it in
    // memory (see LineReader); false leaves it to StorableLine.
    bool lastLineStorable() const { return reader_.lastLineInPlace(); }
    std::uint64_t nulsSkipped() const { return reader_.nulsSkipped(); }
    // A name line and up to four text lines; the number of text lines read (4: complete).
    int readRecord(std::string& name, ActionLines& lines);

    // The file's size as it is now.
    std::uint64_t size();

    // Where the next record starts, and going back there.
    std::uint64_t position() const { return reader_.position(); }
    void seek(std::uint64_t position);

private:
    void fail() const; // reports error_ through failure_, which does not return

    const StoreFailure& failure_;
    LineReader reader_;
    IoError error_; // filled only on the way to the end; one for every call
};

// A list file created (or emptied) for writing by its DOS name; lines end in CR LF. What is
// written is on disk once finish() returns; every failure ends the program through `failure`.
class ListWriter {
public:
    ListWriter(const StoreFailure& failure, const DosView& dos, std::string_view dosName);
    ListWriter(const StoreFailure&& failure, const DosView& dos, std::string_view dosName) = delete;

    void writeLine(std::string_view line);
    void writeRecord(std::string_view name, const ActionLines& lines);
    // Lines already in their written form, each with its CR LF.
    void writeWritten(std::string_view lines);
    void finish();

    // Once finished: the bytes written, and the file's stamp as it was closed.
    std::uint64_t size() const { return size_; }
    const FileStamp& stamp() const { return stamp_; }

private:
    static constexpr std::size_t FlushSize = 64 * 1024;
    void writeOut();

    const StoreFailure& failure_;
    HostFile file_;
    std::string pending_;
    std::uint64_t size_ = 0;
    FileStamp stamp_;
};

} // namespace tovik
