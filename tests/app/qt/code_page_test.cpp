// SPDX-License-Identifier: MIT
#include "app/qt/code_page.h"

#include "app/core/gbk_code_page.h"
#include "app/filter/utf16_to_gbk.h"
#include "app/filter/utf8_to_gbk.h"
#include "support/code_page_cases.h"
#include "support/qt/whole_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <string>

namespace tavrel::app::qt {
namespace {

// The input conversions with the GBK table, as tavrel-cli on Linux makes them.
std::string stream_convert(std::string_view utf8, std::size_t chunk) {
  core::GbkCodePage table;
  filter::Utf8ToGbkStream stream(table);
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); i += chunk) out += stream.convert(utf8.substr(i, chunk));
  return out + stream.finish();
}

// Runs of "?" made one: how many "?" a malformed sequence gives is the decoder's choice, and no
// result depends on it, as long as there is at least one.
std::string collapse_marks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (!(c == '?' && !out.empty() && out.back() == '?')) out.push_back(c);
  }
  return out;
}

QString from_utf16(const std::u16string& utf16) {
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

// The GBK table, kept as source, writes what the toolkit's codec it was written from writes.
TEST(QtCodePage, AgreesWithTheGbkTableOnEveryCharacter) {
  core::GbkCodePage table;
  SystemCodePage codec;
  int differing = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto unit = static_cast<char16_t>(c);
    if (table.encode(unit) != codec.encode(unit) && ++differing <= 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(QtCodePage, WritesWhatEveryCodePageWrites) {
  for (const support::CodePageCase& c : support::kCodePageCases) {
    EXPECT_EQ(to_gbk(from_utf16(c.in)), c.out) << c.name;
  }
}

TEST(QtCodePage, DropsSomeInvisibleCharacters) {
  // The codec drops a few invisible characters, the byte-order mark among them.
  EXPECT_EQ(to_gbk(from_utf16(u"1\uFEFF\u00AD2")), "12");
}

TEST(Utf8ToGbkStream, AgreesWithTheCodecOnEveryBasicPlaneCharacter) {
  std::string utf8;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    utf8 += QString::fromUcs4(&c, 1).toStdString();
    utf8 += 'x';  // keeps each character's bytes apart in a failure message
  }
  EXPECT_EQ(stream_convert(utf8, utf8.size()), support::qt::utf8_to_gbk(utf8));
}

TEST(Utf8ToGbkStream, AgreesWithTheCodecOnRandomBytesInAnyChunks) {
  std::mt19937 random(99);
  const unsigned char pieces[] = {'1',  '+',  0x00, 0x80, 0xBF, 0xC2, 0xC3, 0xE0, 0xE4, 0xED,
                                  0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x90, 0x8F, 0xBC};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 10, ' ');
    for (char& c : bytes) c = static_cast<char>(pieces[random() % sizeof pieces]);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) continue;  // the stream skips an opening mark
    const std::string expected = collapse_marks(support::qt::utf8_to_gbk(bytes));
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{16}}) {
      ASSERT_EQ(collapse_marks(stream_convert(bytes, chunk)), expected) << "round " << round;
    }
  }
}

TEST(Utf16ToGbkStream, AgreesWithTheCodecOnEveryBasicPlaneCharacterAndRandomUnits) {
  std::string units;
  for (char16_t c = 1; c != 0; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    units += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8), 'x', '\0'};
  }
  std::mt19937 random(16);
  const char16_t pieces[] = {u'1', u'\n', 0, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, u'中', u'€', 0xFEFF};
  for (int i = 0; i < 20000; ++i) {
    const char16_t c = pieces[random() % std::size(pieces)];
    units += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  }
  units.push_back('7');  // an odd byte at the end
  core::GbkCodePage code_page;
  filter::GbkTable table(code_page);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, units.size()}) {
    filter::Utf16ToGbkStream stream(table, false);
    std::string out;
    for (std::size_t i = 0; i < units.size(); i += chunk) {
      out += stream.convert(std::string_view(units).substr(i, chunk));
    }
    EXPECT_EQ(out + stream.finish(), support::qt::utf16_to_gbk(units, false)) << "chunk " << chunk;
  }
}

TEST(Utf8ToGbkStream, SkipsOnlyAnOpeningByteOrderMark) {
  // Inside the text the mark is an invisible character, which the codec drops.
  EXPECT_EQ(stream_convert("\xEF\xBB\xBF"
                           "1\xEF\xBB\xBF"
                           "2",
                           1),
            "12");
  EXPECT_EQ(stream_convert("\xEF\xBB\xBF"
                           "\xEF\xBB\xBF"
                           "\xA3",
                           1),
            "?");
  EXPECT_EQ(stream_convert("\xEF\xBB", 1), "?");
}

}  // namespace
}  // namespace tavrel::app::qt
