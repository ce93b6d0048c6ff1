// SPDX-License-Identifier: MIT
#include "app/window/program.h"

#include <cfenv>

#include "app/window/program_memory.h"
#include "app/window/shutdown.h"

namespace tavrel::app::window {

int run_program(Toolkit& toolkit, core::FatalReporter reporter,
                const std::function<void()>& after_shutdown) {
  // 1. The services: memory set aside for the fatal report, the toolkit, and the report's box.
  reserve_memory_for_report();
  if (!toolkit.start()) return 1;
  core::set_fatal_reporter(reporter != nullptr ? reporter : toolkit.report_box());

  // 2. The floating-point defaults: every exception masked (1/0 gives an infinity), rounding to
  // nearest.
  std::fesetenv(FE_DFL_ENV);

  // 3. The shutdown routine, which releases the result lines that the window keeps from one run
  // to the next (the formula normaliser keeps no texts between calls), and stops showing fatal
  // reports in a box, since the toolkit's services go away after it.
  core::ResultCache results;
  ShutdownRoutine shutdown(results, after_shutdown);

  // 5. The main window and 6. the event loop, until the window has been closed.
  toolkit.run_main_window(results);

  // The end sequence: the shutdown routine once.
  shutdown.run();
  return 0;
}

}  // namespace tavrel::app::window
