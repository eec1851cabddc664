// SPDX-License-Identifier: MIT
#include "core/error.hpp"

#include <locale.h>
#include <string.h>

namespace brismont {

std::string error_text(int error_number) {
  // The C locale's texts are the untranslated ones. The windows' toolkit sets the locale of the
  // user's environment, which would otherwise make plain strerror speak that language.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strerror_l(error_number, c_locale);
}

std::optional<std::string> error_text_in(int error_number, const char* locale_name) {
  // The character set comes with the messages: without it they would be converted to ASCII.
  const locale_t locale =
      newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, locale_name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  std::string text = strerror_l(error_number, locale);
  freelocale(locale);
  return text;
}

Error with_reason(std::string message, int error_number) {
  if (error_number != 0) message.append(": ").append(error_text(error_number));
  return Error(message, error_number);
}

namespace {
std::string undo_file_lost_text(UndoFileLost::Kind kind, const std::string& path,
                                const std::string& records_path) {
  if (kind == UndoFileLost::Kind::records_elsewhere)
    return "The undo file " + path + " was replaced or moved during the run; its records are in " +
           records_path;
  return "The undo file " + path +
         " was lost during the run (its folder is gone or no file can be "
         "made there): the renames cannot be turned back from it";
}
}  // namespace

UndoFileLost::UndoFileLost(Kind kind, std::string path, std::string records_path)
    : Error(undo_file_lost_text(kind, path, records_path)),
      kind_(kind),
      path_(std::move(path)),
      records_path_(std::move(records_path)) {}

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
