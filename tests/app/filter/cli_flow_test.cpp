// SPDX-License-Identifier: MIT
#include "app/filter/cli_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/version.h"

namespace tavrel::app::filter {
namespace {

// A code page that knows no character beyond ASCII: every one is "?".
class AsciiCodePage : public core::CodePage {
 public:
  std::string encode(char16_t) override { return "?"; }
};

// One read of a fake input: its bytes, or the words of a failure, and whether more bytes are
// ready after them.
struct Piece {
  Piece(std::string piece_bytes, bool ready_after = false)
      : bytes(std::move(piece_bytes)), more_ready(ready_after) {}
  static Piece failure(std::string words) {
    Piece piece("");
    piece.error = std::move(words);
    return piece;
  }

  std::string bytes;
  bool more_ready = false;
  std::string error;
};

class FakeSystem;

// An input that hands out its pieces one read at a time and, at every read, notes what standard
// output had received by then.
class FakeInput : public CliInput {
 public:
  FakeInput(std::vector<Piece> pieces, FakeSystem& system)
      : m_pieces(std::move(pieces)), m_system(system) {}

  ReadResult read(std::span<char> buffer) override;
  bool ready() override { return m_last_ready; }

 private:
  std::vector<Piece> m_pieces;
  std::size_t m_next = 0;
  std::size_t m_at = 0;  // in the piece m_next
  bool m_last_ready = true;
  FakeSystem& m_system;
};

// A system in memory: named inputs, standard output as written and as flushed, and the lines of
// standard error, each of them noted in one log in the order they came.
class FakeSystem : public CliSystem {
 public:
  std::unique_ptr<CliInput> open(const std::string& name, std::string& error) override {
    const auto it = inputs.find(name);
    if (it == inputs.end()) {
      error = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<FakeInput>(it->second, *this);
  }
  void write(std::string_view text) override { held.append(text); }
  void flush() override {
    out.append(held);
    held.clear();
  }
  void close_output() override {
    flush();
    closed = true;
  }
  void report(std::string_view line) override {
    err.append(line).push_back('\n');
    log.push_back("err " + std::string(line));
  }

  std::map<std::string, std::vector<Piece>> inputs;
  std::string held;  // written, not yet flushed
  std::string out;   // flushed
  std::string err;
  std::vector<std::string> log;  // "read" with the output flushed by then, and the reports
  bool closed = false;
};

ReadResult FakeInput::read(std::span<char> buffer) {
  m_system.log.push_back("read after \"" + m_system.out + "\"");
  if (m_next == m_pieces.size()) return {};
  const Piece& piece = m_pieces[m_next];
  if (!piece.error.empty()) return {0, piece.error};
  // A piece larger than the buffer comes in several reads, all of them ready but the last.
  const std::size_t size = std::min(piece.bytes.size() - m_at, buffer.size());
  std::memcpy(buffer.data(), piece.bytes.data() + m_at, size);
  m_at += size;
  m_last_ready = m_at < piece.bytes.size() || piece.more_ready;
  if (m_at == piece.bytes.size()) m_at = 0, ++m_next;
  return {size, {}};
}

int run(FakeSystem& system, std::vector<const char*> args) {
  args.insert(args.begin(), "tavrel-cli");
  AsciiCodePage code_page;
  return run_cli(static_cast<int>(args.size()), args.data(), system, code_page);
}

TEST(CliFlow, AnswersBadOptionsHelpAndVersion) {
  const struct {
    const char* name;
    std::vector<const char*> args;
    int status;
    std::string out_start;
    std::string err;
  } rows[] = {
      {"unknown", {"--nope"}, 2, "", "tavrel-cli: unknown option '--nope' (see --help)\n"},
      {"no_argument", {"--decimals"}, 2, "", "tavrel-cli: option '--decimals' needs an argument\n"},
      {"help", {"--help", "missing.txt"}, 0, "Usage: tavrel-cli", ""},
      {"version", {"--version"}, 0, "Tavrel " TAVREL_VERSION "\n", ""},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    EXPECT_EQ(run(system, row.args), row.status) << row.name;
    EXPECT_EQ(system.out.substr(0, row.out_start.size()), row.out_start) << row.name;
    EXPECT_EQ(system.out.empty(), row.out_start.empty()) << row.name;
    EXPECT_EQ(system.err, row.err) << row.name;
  }
}

TEST(CliFlow, ReportsAnInputThatFailsAndReadsTheNext) {
  FakeSystem system;
  // b.txt fails part way: what was read of it counts. Its last line without a line end ends
  // with it: each input is a document of its own.
  system.inputs["a.txt"] = {{"1+1\n"}};
  system.inputs["b.txt"] = {{"2*3\n4", true}, Piece::failure("Input/output error")};
  system.inputs["-"] = {{"5\n"}};
  EXPECT_EQ(run(system, {"a.txt", "missing.txt", "b.txt", "-"}), 2);
  EXPECT_EQ(system.out, "1+1=2\n2*3=6\n4=4\n5=5\n");
  EXPECT_EQ(system.err,
            "tavrel-cli: missing.txt: No such file or directory\n"
            "tavrel-cli: b.txt: Input/output error\n");
  EXPECT_TRUE(system.closed);
  // The results of an input come out before the report of the failure after it.
  const auto report =
      std::find(system.log.begin(), system.log.end(), "err tavrel-cli: b.txt: Input/output error");
  ASSERT_NE(report, system.log.end());
  EXPECT_EQ(*std::prev(report), "read after \"1+1=2\n\"");
  EXPECT_EQ(*std::next(report), "read after \"1+1=2\n2*3=6\n4=4\n\"");
}

TEST(CliFlow, StandardInputFailsAsAnyInput) {
  FakeSystem system;
  system.inputs["-"] = {Piece::failure("Bad file descriptor")};
  EXPECT_EQ(run(system, {}), 2);
  EXPECT_EQ(system.out, "");
  EXPECT_EQ(system.err, "tavrel-cli: standard input: Bad file descriptor\n");
}

TEST(CliFlow, AnswersTheLinesReadWheneverNoMoreInputIsReady) {
  FakeSystem system;
  system.inputs["-"] = {
      // Ready bytes keep filling the batch: nothing is answered yet.
      {"1+1\n", true},
      {"2+2\n3", false},  // then none: both lines are answered, "3" waits for its line end
      {"+3\r", false},    // a CR may be the start of a line end: the line still waits
      {"\n4", false},
      {"\n", false},
  };
  EXPECT_EQ(run(system, {}), 0);
  EXPECT_EQ(system.log, (std::vector<std::string>{
                            "read after \"\"",
                            "read after \"\"",
                            "read after \"1+1=2\n2+2=4\n\"",
                            "read after \"1+1=2\n2+2=4\n\"",
                            "read after \"1+1=2\n2+2=4\n3+3=6\n\"",
                            "read after \"1+1=2\n2+2=4\n3+3=6\n4=4\n\"",
                        }));
  EXPECT_EQ(system.err, "");
}

TEST(CliFlow, AnswersAFirstLineOfOneByte) {
  // A first byte that begins no UTF-16 byte-order mark does not wait for the second.
  FakeSystem system;
  system.inputs["-"] = {{"\n", false}, {"1\n", false}};
  EXPECT_EQ(run(system, {}), 0);
  EXPECT_EQ(system.log[1], "read after \"=0\n\"");
}

TEST(CliFlow, HintsOnceAnInputIsNotUtf8) {
  using std::string_literals::operator""s;
  const std::string gbk = "\xA3\xB3\n";  // ３ in GBK: no UTF-8
  const struct {
    const char* name;
    std::vector<Piece> input;
    const char* encoding;
    bool hint;
  } rows[] = {
      {"gbk_read_as_utf8", {{gbk + gbk, false}, {gbk, false}}, "utf-8", true},
      {"cut_sequence_at_end", {{"1\n\xE4\xB8"}}, "utf-8", true},
      {"well_formed",
       {{"\xE4\xB8\x80\n\xF0\x9F\x98\x80"s + std::string(1, '\0') + "\n"}},
       "utf-8",
       false},
      {"option_gbk", {{gbk}}, "gbk", false},
      {"utf8_mark", {{"\xEF\xBB\xBF" + gbk}}, "utf-8", false},
      {"utf16_mark", {{"\xFF\xFE\x00\xD8\n\x00"s}}, "utf-8", false},
      // Lines enough for the worker threads.
      {"in_a_large_input", {{std::string(300000, '\n') + gbk}}, "utf-8", true},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    system.inputs["in.txt"] = row.input;
    system.inputs["clean.txt"] = {{"1\n"}};
    EXPECT_EQ(run(system, {"--encoding", row.encoding, "in.txt", "clean.txt", "in.txt"}), 0)
        << row.name;
    const std::string hint =
        "tavrel-cli: in.txt: bytes that are not UTF-8 (GBK input needs --encoding gbk)\n";
    EXPECT_EQ(system.err, row.hint ? hint + hint : "") << row.name;
  }
}

TEST(CliFlow, HintsAsSoonAsTheLineIsAnswered) {
  FakeSystem system;
  system.inputs["-"] = {{"\xA3\xB3\n", false}, {"1\n", false}};
  run(system, {});
  EXPECT_EQ(system.log[1],
            "err tavrel-cli: standard input: bytes that are not UTF-8 (GBK input needs "
            "--encoding gbk)");
}

}  // namespace
}  // namespace tavrel::app::filter
