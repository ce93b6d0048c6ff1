// SPDX-License-Identifier: MIT
// tavrel --help and --version: which arguments ask for them, and the program answering them
// without a display and with one, before the toolkit starts.
#include "app/qt/command_line.h"
#include "app/core/version.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace tavrel::app::qt {
namespace {

struct RequestRow {
  const char* name;
  std::vector<const char*> arguments;  // after the program name
  InfoRequest request;
};

TEST(InfoRequest, FindsTheFirstRequest) {
  const RequestRow rows[] = {
      {"none", {}, InfoRequest::kNone},
      {"help", {"--help"}, InfoRequest::kHelp},
      {"short_help", {"-h"}, InfoRequest::kHelp},
      {"version", {"--version"}, InfoRequest::kVersion},
      {"after_toolkit_options", {"-platform", "offscreen", "--version"}, InfoRequest::kVersion},
      {"first_wins", {"--version", "--help"}, InfoRequest::kVersion},
      {"toolkit_options_only", {"-style", "fusion", "-reverse"}, InfoRequest::kNone},
      {"toolkit_value_after_equals", {"-style=fusion", "-platform", "xcb"}, InfoRequest::kNone},
      // A toolkit option's value is never taken for a file or a request.
      {"value_that_looks_like_help", {"-qwindowtitle", "--help"}, InfoRequest::kNone},
      // Only the exact words: anything else is neither ours nor the toolkit's.
      {"no_abbreviation", {"--he"}, InfoRequest::kUnknownArgument},
      {"no_value", {"--help=all"}, InfoRequest::kUnknownArgument},
      {"single_dash_word", {"-help"}, InfoRequest::kUnknownArgument},
      {"a_file", {"notes.txt"}, InfoRequest::kUnknownArgument},
      {"file_before_help", {"notes.txt", "--help"}, InfoRequest::kUnknownArgument},
      {"empty_argument", {""}, InfoRequest::kUnknownArgument},
      // --no-keep changes how the window runs: no request, before or after the others.
      {"no_keep", {"--no-keep", "-style", "fusion"}, InfoRequest::kNone},
      {"no_keep_then_help", {"--no-keep", "--help"}, InfoRequest::kHelp},
      {"no_keep_with_value", {"--no-keep=yes"}, InfoRequest::kUnknownArgument},
  };
  for (const RequestRow& row : rows) {
    std::vector<const char*> argv{"tavrel"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.push_back(nullptr);
    EXPECT_EQ(info_request(static_cast<int>(argv.size() - 1), argv.data()), row.request)
        << row.name;
  }
}

TEST(InfoRequest, NoKeepIsFoundAmongTheToolkitsOptions) {
  struct KeepRow {
    const char* name;
    std::vector<const char*> arguments;
    bool keeps;
  };
  const KeepRow rows[] = {
      {"nothing", {}, true},
      {"no_keep", {"--no-keep"}, false},
      {"after_toolkit_options", {"-style", "fusion", "--no-keep"}, false},
      {"toolkit_value", {"-qwindowtitle", "--no-keep"}, true},  // the title, not the option
  };
  for (const KeepRow& row : rows) {
    std::vector<const char*> argv{"tavrel"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.push_back(nullptr);
    EXPECT_EQ(keeps_document(static_cast<int>(argv.size() - 1), argv.data()), row.keeps)
        << row.name;
  }
}

TEST(InfoRequest, NamesTheUnknownArgumentAndPointsFilesToTheFilter) {
  const char* argv[] = {"tavrel", "-style", "fusion", "notes.txt", nullptr};
  EXPECT_STREQ(unknown_argument(4, argv), "notes.txt");
  EXPECT_EQ(unknown_argument_message("notes.txt"),
            "tavrel: notes.txt: the window opens no files; to calculate a file, use tavrel-cli "
            "notes.txt");
  EXPECT_EQ(unknown_argument_message("-x"), "tavrel: -x: unknown option (see tavrel --help)");
}

TEST(InfoRequest, AFailedWriteIsNoSuccess) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(answer_info_request(InfoRequest::kHelp, full), 1);
  std::fclose(full);
}

// What the program wrote and how it ended.
struct ProgramRun {
  int status = -1;  // the exit code, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// Runs tavrel with the arguments, in this environment less DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM, plus `extra` ("NAME=value" entries). Standard error goes to a file, so that
// neither pipe can fill while the other is read.
ProgramRun run_tavrel(const std::vector<const char*>& arguments,
                      const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (variable.starts_with("DISPLAY=") || variable.starts_with("WAYLAND_DISPLAY=") ||
        variable.starts_with("QT_QPA_PLATFORM="))
      continue;
    environment.emplace_back(variable);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(TAVREL_EXE)};
  for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);

  ProgramRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  std::FILE* err = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(err), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    std::fclose(err);
    return run;
  }
  run.out = read_all(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::rewind(err);
  run.err = read_all(::dup(::fileno(err)));
  std::fclose(err);
  return run;
}

const std::string kVersionLine = "Tavrel " TAVREL_VERSION "\n";

TEST(TavrelProgram, AnswersHelpAndVersionWithoutADisplay) {
  const ProgramRun version = run_tavrel({"--version"}, {});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, kVersionLine);
  EXPECT_EQ(version.err, "");

  const ProgramRun help = run_tavrel({"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, info_text(InfoRequest::kHelp));
  EXPECT_NE(help.out.find("tavrel-cli"), std::string::npos);
  EXPECT_NE(help.out.find("man tavrel"), std::string::npos);
  // Where the typed text is kept, and how to keep nothing.
  EXPECT_NE(help.out.find("~/.local/state/tavrel/"), std::string::npos);
  EXPECT_NE(help.out.find("--no-keep"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

TEST(TavrelProgram, AnswersBeforeTheToolkitStarts) {
  // An unknown platform plugin would end the toolkit with status 1 and a message.
  const ProgramRun run =
      run_tavrel({"-platform", "no-such-plugin", "--version"}, {"QT_QPA_PLATFORM=no-such-plugin"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kVersionLine);
  EXPECT_EQ(run.err, "");
}

TEST(TavrelProgram, RefusesAFileWithoutOpeningTheWindow) {
  // Even where a window could open, a file name is refused before the toolkit starts.
  for (const char* display : {"DISPLAY=", "DISPLAY=:99"}) {
    const ProgramRun run = run_tavrel({"notes.txt"}, {display});
    EXPECT_EQ(run.status, 2) << display;
    EXPECT_EQ(run.out, "") << display;
    EXPECT_EQ(run.err, unknown_argument_message("notes.txt") + "\n") << display;
  }
  const ProgramRun short_help = run_tavrel({"-h"}, {});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, info_text(InfoRequest::kHelp));
}

TEST(TavrelProgram, ToolkitOptionsStillNeedADisplay) {
  const ProgramRun run = run_tavrel({"-style", "fusion"}, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tavrel::app::qt
