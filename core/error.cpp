// SPDX-License-Identifier: MIT
#include "core/error.hpp"

#include <cstring>

namespace brismont {

std::string error_text(int error_number) { return std::strerror(error_number); }

Error with_reason(std::string message, int error_number) {
  if (error_number != 0) message.append(": ").append(error_text(error_number));
  return Error(message, error_number);
}

Error cannot_create_file(const std::string& path, int error_number) {
  return with_reason("Cannot create file " + path, error_number);
}

Error cannot_write_file(const std::string& path, int error_number) {
  return with_reason("Cannot write file " + path, error_number);
}

Error cannot_open_file(const std::string& path, int error_number) {
  return Error("Cannot open file " + path, error_number);
}

Error cannot_open_folder(const std::string& path, int error_number) {
  return with_reason("Cannot open folder " + path, error_number);
}

}  // namespace brismont
