/*
 * Fixes the byte layout of the configuration record: 13 bytes of signature, 67 of path padded with
 * blanks, two 16-bit words with the low byte first, and 42 reserved bytes, 126 in all. The tests
 * build these bytes by hand and compare them with what the record reads and writes, then check how
 * the path field is trimmed, padded and cut.
 */
#include "state/config_record.h"

#include <gtest/gtest.h>
#include <string>

namespace tovik {
namespace {

// Low byte first: 0x0102 becomes 02 01. The conversion to unsigned wraps negative values, so -2 is
// 0xFFFE and becomes FE FF.
std::string word(int value) {
    const auto bits = static_cast<std::uint16_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

TEST(ConfigRecord, NewRecordHasTheDocumentedBytes) {
    // The 12 characters of the path and 55 blanks fill its 67 bytes. The two words are the
    // Renegade version, 0, and the scheme number, 1, in that order.
    const std::string expected = "TOVIK 1.01   " + ("C:\\RENEGADE\\" + std::string(55, ' ')) +
                                 word(0) + word(1) + std::string(42, '\0');
    ASSERT_EQ(expected.size(), ConfigRecordSize);
    EXPECT_EQ(ConfigRecord::New().ToBytes(), expected);
}

TEST(ConfigRecord, BytesRoundTripWithSignedWordsAndReservedBytes) {
    struct Case {
        std::int16_t version;
        std::int16_t scheme;
    };
    // 0x0102 tells the byte order apart; the negative values need the sign kept.
    const Case cases[] = {{1, 1}, {2, 0x0102}, {-1, -32768}, {32767, 141}, {-2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " " << c.scheme);
        std::string reserved(42, '\0');
        for (std::size_t i = 0; i < reserved.size(); ++i) {
            // Runs from 255 down to 50 in steps of 5, so no two bytes are alike and a lost,
            // shifted or swapped one shows.
            reserved[i] = static_cast<char>(0xFF - i * 5);
        }
        const std::string path = "D:\\BBS\\" + std::string(60, ' ');
        const std::string bytes =
            "Another tool " + path + word(c.version) + word(c.scheme) + reserved;
        ASSERT_EQ(bytes.size(), ConfigRecordSize);

        const ConfigRecord record = ConfigRecord::FromBytes(bytes);
        EXPECT_EQ(std::string(record.Signature.begin(), record.Signature.end()), "Another tool ");
        EXPECT_EQ(std::string(record.RenegadePath.begin(), record.RenegadePath.end()), path);
        EXPECT_EQ(record.RenegadeVersion, c.version);
        EXPECT_EQ(record.SchemeNumber, c.scheme);
        EXPECT_EQ(std::string(record.Reserved.begin(), record.Reserved.end()), reserved);
        EXPECT_EQ(record.ToBytes(), bytes);
    }
}

TEST(ConfigRecord, RenegadePathTextDropsTrailingBlanksOnly) {
    struct Case {
        std::string stored; // padded to 67 with blanks
        std::string text;
    };
    // Only blanks at the end are padding. A leading or inner blank stays, a zero byte at the end
    // stays too, and a path of 67 characters has no padding to drop.
    const Case cases[] = {
        {"C:\\RENEGADE\\", "C:\\RENEGADE\\"},
        {"", ""},
        {" C:\\MY BBS\\", " C:\\MY BBS\\"},
        {std::string(67, 'X'), std::string(67, 'X')},
        {std::string("C:\\RG\\\0", 7), std::string("C:\\RG\\\0", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ConfigRecord record;
        // stored must not be longer than 67, or the unsigned subtraction wraps.
        const std::string padded = c.stored + std::string(67 - c.stored.size(), ' ');
        std::copy(padded.begin(), padded.end(), record.RenegadePath.begin());
        EXPECT_EQ(record.RenegadePathText(), c.text);
    }
}

TEST(ConfigRecord, SetRenegadePathPadsOrCutsTo67) {
    struct Case {
        std::string path;
        std::string stored;
    };
    const Case cases[] = {
        {"C:\\RG\\", "C:\\RG\\" + std::string(61, ' ')},
        {"", std::string(67, ' ')},
        {std::string(67, 'A'), std::string(67, 'A')},
        {std::string(67, 'A') + "BCD", std::string(67, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ConfigRecord record;
        // A longer path set before must leave nothing behind.
        record.SetRenegadePath(std::string(80, 'Z'));
        record.SetRenegadePath(c.path);
        EXPECT_EQ(std::string(record.RenegadePath.begin(), record.RenegadePath.end()), c.stored);
    }
}

} // namespace
} // namespace tovik
