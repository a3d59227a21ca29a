#include "platform/files/host_text.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace tovik {
namespace {

// The locale as the program sets it, for one test.
class InLocale {
public:
    explicit InLocale(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~InLocale() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

// On Windows the host's texts are UTF-8 in every locale.
TEST(HostTextToCp437, Utf8CharactersBecomeTheirGlyphsOrAQuestionMark) {
#ifndef _WIN32
    const InLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
#endif
    EXPECT_EQ(HostTextToCp437("/home/b\xc3\xbcn/\xc3\x89t\xc3\xa9"), "/home/b\x81n/\x90t\x82");
    EXPECT_EQ(HostTextToCp437("\xe2\x82\xac and \xe4\xb8\xad"), "? and ?");
    EXPECT_EQ(HostTextToCp437("bad \xff byte, cut \xc3"), "bad ? byte, cut ?");
    EXPECT_EQ(HostTextToCp437("plain ASCII"), "plain ASCII");
}

#ifndef _WIN32
TEST(HostTextToCp437, OutsideUtf8EveryOtherByteIsAQuestionMark) {
    const InLocale ascii("C");
    ASSERT_TRUE(ascii.ok());
    EXPECT_EQ(HostTextToCp437("b\xc3\xbcn"), "b??n");
}
#endif

} // namespace
} // namespace tovik
