// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <source_location>

#include "core/error.hpp"

namespace brismont::test {

/// Runs `call`, which is to throw brismont::Error, and gives that error back for the caller's
/// checks; a failure at the caller's line when nothing, or something else, was thrown.
template <typename Call>
Error error_of(Call&& call, std::source_location where = std::source_location::current()) {
  try {
    call();
  } catch (const Error& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "threw another error: " << e.what();
    return Error(e.what());
  }
  ADD_FAILURE_AT(where.file_name(), where.line()) << "no error was thrown";
  return Error("(no error)");
}

}  // namespace brismont::test
