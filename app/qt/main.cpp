// SPDX-License-Identifier: MIT
// tavrel: the calculator's window.
#include <cstdio>

#include "app/qt/command_line.h"
#include "app/qt/program.h"

int main(int argc, char** argv) {
  using tavrel::app::qt::InfoRequest;
  if (const InfoRequest request = tavrel::app::qt::info_request(argc, argv);
      request != InfoRequest::kNone)
    return tavrel::app::qt::answer_info_request(request, stdout);
  return tavrel::app::qt::run_program(argc, argv);
}
