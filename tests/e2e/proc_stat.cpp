/*
 * Reads a process's state, name and processor time from /proc, and counts the input waiting at a
 * terminal, without disturbing either. Failures come back as an empty optional, so a caller can
 * tell a process that is gone from an idle one. The two readers share no state and may be called
 * in any order.
 */
#include "e2e/proc_stat.h"

#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace tovik::e2e {

std::optional<ProcStat> readProcStat(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    // "pid (name) state ..."; the name may hold spaces and parentheses itself.
    const auto open = line.find('(');
    // The last parenthesis is searched for, since the name may contain some: in "7 (a) b) S 1" the
    // name is "a) b".
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    // The split starts after the name, so index 0 is field 3 (the state) and field 14 is at 14 - 3
    // = 11.
    constexpr std::size_t UserTime = 11; // fields 14 and 15 of the whole line
    constexpr std::size_t SystemTime = 12;
    if (fields.size() <= SystemTime || fields[0].size() != 1) {
        return std::nullopt;
    }
    long user = 0;
    long system = 0;
    // Succeeds only if the whole text is a number that fits; "12x" is refused although from_chars
    // would read 12.
    const auto number = [](const std::string& text, long& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc{} && end == text.data() + text.size();
    };
    if (!number(fields[UserTime], user) || !number(fields[SystemTime], system)) {
        return std::nullopt;
    }
    ProcStat stat;
    stat.state = fields[0][0];
    stat.cpuTicks = user + system;
    stat.name = line.substr(open + 1, close - open - 1);
    return stat;
}

long ticksPerSecond() {
    return ::sysconf(_SC_CLK_TCK);
}

std::optional<int> unreadInput(const std::string& tty) {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting.
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    int count = 0;
    // FIONREAD reports the count without consuming the bytes, so the program under test still gets
    // them.
    const bool ok = ::ioctl(fd, FIONREAD, &count) == 0;
    ::close(fd);
    return ok ? std::optional<int>(count) : std::nullopt;
}

} // namespace tovik::e2e
