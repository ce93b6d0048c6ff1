// SPDX-License-Identifier: MIT
#include "app/keep/record.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace tavrel::app::keep {
namespace {

// The key of the version line, which every record opens with.
constexpr std::string_view kVersionKey = "tavrel-kept-document";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only backslash, CR and LF are escaped, so a value stays on its line; e.g. a, LF, b becomes
// "a\nb".
std::string escaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A lone trailing backslash is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    // An unknown escape such as "\x" gives "x"; unescaped(escaped(v)) always equals v.
    out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::optional<std::size_t> number(std::string_view digits) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Every character must be a digit: "", "12a" and "-1" are rejected, and a value too large for
  // size_t fails with out-of-range.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<Place> place(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto line = number(value.substr(0, comma));
  const auto column = number(value.substr(comma + 1));
  if (!line || !column) return std::nullopt;
  return Place{*line, *column};
}

// Returns the next line of `file` from `at` (without its line end) and moves past it.
std::string_view next_line(std::string_view file, std::size_t& at) {
  // With no LF, find gives npos, clamped to the size; `at` then passes the end, which ends
  // decode_record's loop.
  const std::size_t end = std::min(file.find('\n', at), file.size());
  std::string_view line = file.substr(at, end - at);
  at = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void read_value(std::string_view key, std::string_view value, Record& record) {
  if (key == "decimals") {
    record.decimals = unescaped(value);
  } else if (key == "caret") {
    // A bad caret or top keeps its default rather than failing the whole record.
    if (const auto caret = place(value)) record.caret = *caret;
  } else if (key == "top") {
    if (const auto top = number(value)) record.top_line = *top;
  }
}

// Returns the length of the UTF-8 sequence at text[i], or 0 when none begins there.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  // NUL counts as no sequence, so repair_text replaces it.
  if (lead < 0x80) return lead == 0 ? 0 : 1;
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  // 0x7F >> length keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // E0 80 80 decodes to 0, below 0x800, so this overlong form gives 0.
  return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string encode_record(const Record& record) {
  std::string file;
  file += std::string(kVersionKey) + "=" + std::to_string(kRecordVersion) + "\n";
  file += "decimals=" + escaped(record.decimals) + "\n";
  file += "caret=" + std::to_string(record.caret.line) + "," + std::to_string(record.caret.column) +
          "\n";
  file += "top=" + std::to_string(record.top_line) + "\n";
  return file;
}

bool decode_record(std::string_view file, Record& record) {
  std::size_t at = 0;
  const std::string_view first = next_line(file, at);
  const std::size_t equals = first.find('=');
  // Only the first line must be the version; the key lines after it may come in any order.
  if (equals == std::string_view::npos || first.substr(0, equals) != kVersionKey) return false;
  const auto version = number(first.substr(equals + 1));
  // Version 0 is rejected as well as any later than this release writes.
  if (!version || *version < 1 || *version > static_cast<std::size_t>(kRecordVersion)) {
    return false;
  }
  // Keys that are missing keep their defaults; a repeated key takes its last value; unknown keys
  // are skipped.
  Record read;
  while (at < file.size()) {
    const std::string_view line = next_line(file, at);
    const std::size_t sign = line.find('=');
    if (sign != std::string_view::npos)
      read_value(line.substr(0, sign), line.substr(sign + 1), read);
  }
  record = std::move(read);
  return true;
}

bool repair_text(std::string& text) {
  // While nothing has changed, out stays empty and text is left untouched, so a sound text is
  // never copied.
  bool fit = true;  // out is unused: text stands as it is
  bool damaged = false;
  std::string out;
  std::size_t copied = 0;  // text[copied, i) is still to go into out unchanged
  // Appends the unchanged run before i, then the replacement, and moves `copied` past the replaced
  // bytes.
  const auto replace = [&](std::size_t i, std::size_t length, std::string_view with) {
    if (fit) out.reserve(text.size());
    fit = false;
    out.append(text, copied, i - copied);
    out += with;
    copied = i + length;
  };
  std::size_t i = 0;
  if (text.starts_with(kByteOrderMark)) {
    // The mark's removal is no damage.
    replace(0, kByteOrderMark.size(), "");
    i = kByteOrderMark.size();
  }
  while (i < text.size()) {
    if (text[i] == '\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
      // CR LF and a lone CR both become LF, which is no damage either.
      replace(i, pair ? 2 : 1, "\n");
      i += pair ? 2 : 1;
      continue;
    }
    const std::size_t length = utf8_length(text, i);
    if (length == 0) {
      damaged = true;
      // Each bad byte becomes one U+FFFD and the scan resumes at the next byte: a trailing E4 B8
      // becomes two U+FFFD.
      replace(i, 1, kReplacement);
      ++i;
      continue;
    }
    i += length;
  }
  if (fit) return true;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return !damaged;
}

}  // namespace tavrel::app::keep
