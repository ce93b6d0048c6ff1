// SPDX-License-Identifier: MIT
// tavrel: the calculator's window.
#include <cstdio>
#include <string>

#include "app/qt/command_line.h"
#include "app/qt/program.h"

int main(int argc, char** argv) {
  using tavrel::app::qt::InfoRequest;
  const InfoRequest request = tavrel::app::qt::info_request(argc, argv);
  if (request == InfoRequest::kUnknownArgument) {
    const std::string message =
        tavrel::app::qt::unknown_argument_message(tavrel::app::qt::unknown_argument(argc, argv));
    std::fprintf(stderr, "%s\n", message.c_str());
    // An unknown argument is named on standard error and ends the program with status 2, before
    // any window exists.
    return 2;
  }
  // An information request is answered on standard output without starting the window.
  if (request != InfoRequest::kNone) return tavrel::app::qt::answer_info_request(request, stdout);
  return tavrel::app::qt::run_program(argc, argv);
}
