// SPDX-License-Identifier: MIT
#include "app/window/faces.h"

#include <limits>

namespace tavrel::app::window {
namespace {

// Returns the code points of well-formed UTF-8 (the form's own texts).
std::u32string decoded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The sequence length comes from the lead byte alone. For example, a lead of 0x41 gives 1,
    // 0xC3 gives 2, 0xE4 gives 3 and 0xF0 gives 4. The bytes that follow are not checked, because
    // the form's texts are taken as well-formed.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F, 0x7F >> 3 is 0x0F and 0x7F
    // >> 4 is 0x07. A one-byte character is its own code.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // A sequence cut short at the end of the text takes only the bytes there are.
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
      code = code << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    out.push_back(code);
    at += length;
  }
  return out;
}

// This is the inverse of decoded. For example, U+FF1A is below 0x10000 and becomes the three bytes
// 0xEF, 0xBC, 0x9A.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// U+0021..U+007E have full-width forms at U+FF01..U+FF5E.
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;
constexpr bool has_full_width_form(char32_t code) {
  return code >= 0x21 && code <= 0x7E;
}

}  // namespace

std::u32string caption_characters() {
  std::u32string characters;
  for (const Control* control : form::kControls) {
    for (const char32_t code : decoded(control->text)) {
      // Repeated characters are skipped, so each is kept once, in the order of its first
      // appearance.
      if (characters.find(code) == std::u32string::npos) characters.push_back(code);
    }
  }
  return characters;
}

std::optional<std::string> choose_face(const MissingGlyphs& missing,
                                       std::span<const char* const> candidates,
                                       std::span<const std::string> others) {
  std::optional<std::string> fewest;
  // The maximum means the first installed candidate is taken whatever it lacks. The strict < below
  // keeps the earlier face on a tie.
  std::size_t fewest_missing = std::numeric_limits<std::size_t>::max();
  for (const char* face : candidates) {
    const std::optional<std::size_t> lacking = missing(face);
    if (!lacking) continue;
    // A complete candidate wins at once, before any of `others` is asked.
    if (*lacking == 0) return face;
    if (*lacking < fewest_missing) {
      fewest = face;
      fewest_missing = *lacking;
    }
  }
  for (const std::string& face : others) {
    // A face that is not installed gives nothing, which never equals 0. So only an installed,
    // complete face is taken here.
    if (missing(face) == std::size_t{0}) return face;
  }
  return fewest;
}

std::string shown_caption(std::string_view caption,
                          const std::function<bool(char32_t)>& has_glyph) {
  std::string shown;
  for (const char32_t code : decoded(caption)) {
    // For example, ':' is U+003A, and U+003A + 0xFEE0 is U+FF1A. The form is swapped in only when
    // the face lacks the original and has the full-width one.
    const bool full_width =
        has_full_width_form(code) && !has_glyph(code) && has_glyph(code + kFullWidthOffset);
    append_utf8(shown, full_width ? code + kFullWidthOffset : code);
  }
  return shown;
}

}  // namespace tavrel::app::window
