#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <system_error>

namespace tovik::test {

// A scratch directory tree, removed with everything in it at the end of the test.
class TempTree {
public:
    TempTree() {
        std::error_code ec;
        const auto temp = std::filesystem::temp_directory_path(ec);
#ifdef _WIN32
        // No mkdtemp: a name of this process and a random number, taken when it is free.
        std::random_device random;
        for (int tries = 0; tries < 100 && root_.empty(); ++tries) {
            const auto path = temp / ("tovik-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(path, ec)) {
                root_ = std::filesystem::canonical(path, ec);
            }
        }
        if (root_.empty()) {
            ADD_FAILURE() << "cannot make a temporary directory";
        }
#else
        std::string pattern = (temp / "tovik-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary directory";
            return;
        }
        root_ = std::filesystem::canonical(pattern, ec);
#endif
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    const std::filesystem::path& root() const {
        return root_;
    }

    std::filesystem::path dir(const std::string& relative) const {
        std::error_code ec;
        const auto path = root_ / relative;
        std::filesystem::create_directories(path, ec);
        EXPECT_FALSE(ec) << path << ": " << ec.message();
        return path;
    }

    std::filesystem::path file(const std::string& relative, const std::string& content = "") const {
        const auto path = root_ / relative;
        dir(path.parent_path().lexically_relative(root_).string());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::filesystem::path root_;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace tovik::test
