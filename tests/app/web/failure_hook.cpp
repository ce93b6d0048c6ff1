// SPDX-License-Identifier: MIT
// The page test's own core program adds forceFailure(kind) to the page's core, so that the test
// can make the core fail as it may in use; the page's core has no such function.
#include <emscripten/bind.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "app/core/fatal_error.h"

namespace {

// Fails the way `kind` names: "fatal" (the run's index check), "memory" (an allocation that
// cannot be had), "abort", or anything else for an exception that nothing catches.
void force_failure(const std::string& kind) {
  namespace core = tavrel::app::core;
  if (kind == "fatal") core::fatal_error(core::kIndexBeyondLast, core::kIndexBeyondLastMessage);
  if (kind == "memory") {
    // 3 GiB: more than a WebAssembly page's memory may grow to.
    volatile std::size_t bytes = std::size_t{3} << 30;
    ::operator delete(::operator new(bytes));
  }
  if (kind == "abort") std::abort();
  throw std::runtime_error("forced failure");
}

}  // namespace

EMSCRIPTEN_BINDINGS(tavrel_failure_hook) {
  emscripten::function("forceFailure", &force_failure);
}
