#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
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

// Whether the host's file system tells names apart by case: Linux's do; Windows' find a
// name in any spelling.
#ifdef _WIN32
inline constexpr bool NamesHaveCase = false;
#else
inline constexpr bool NamesHaveCase = true;
#endif

// `path` names `expected` as the host compares names: byte for byte where names have case,
// in any case and either separator where they have not.
inline ::testing::AssertionResult IsHostPath(const std::optional<std::filesystem::path>& path,
                                             const std::filesystem::path& expected) {
    if (!path) {
        return ::testing::AssertionFailure() << "no host path, expected " << expected;
    }
    const auto spelling = [](const std::filesystem::path& p) {
        std::string text = p.generic_string();
        if (!NamesHaveCase) {
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
                return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            });
        }
        return std::filesystem::path(text);
    };
    if (spelling(*path) != spelling(expected)) {
        return ::testing::AssertionFailure() << *path << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace tovik::test
