// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace brismont {

/// The system's error: ends the command that raised it; its text is shown to the user as it stands.
/// Where the system gave a reason, its error number comes with it, so that a caller tells "no
/// space" from "permission denied" without reading the text.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int error_number = 0)
      : std::runtime_error(message), error_number_(error_number) {}
  explicit Error(const char* message, int error_number = 0)
      : std::runtime_error(message), error_number_(error_number) {}

  /// The system's error number behind the error, or 0 when there is none.
  int error_number() const noexcept { return error_number_; }

 private:
  int error_number_ = 0;
};

/// The undo file is not at the path the user chose when the run ends (removed, replaced, lost
/// with its folder): the run ends with this error, which says where its records are, if anywhere.
class UndoFileLost : public Error {
 public:
  enum class Kind {
    records_elsewhere,  ///< the records of the run are in another file, records_path()
    lost,               ///< no file holds the records of the run
  };
  UndoFileLost(Kind kind, std::string path, std::string records_path);
  Kind kind() const { return kind_; }
  /// The path the undo file was chosen under.
  const std::string& path() const { return path_; }
  /// Where the records are (records_elsewhere), else empty.
  const std::string& records_path() const { return records_path_; }

 private:
  Kind kind_;
  std::string path_;
  std::string records_path_;
};

/// The system's message for an error number, in English whatever locale the program runs in.
std::string error_text(int error_number);

/// The system's message for an error number in an installed locale ("ru_RU.UTF-8"): the C
/// library's own translation, as its message catalogues give it. Nothing when the locale is not
/// installed.
std::optional<std::string> error_text_in(int error_number, const char* locale_name);

/// The error "<message>: <the system's reason>", carrying the error number; the message alone
/// when the number is 0.
Error with_reason(std::string message, int error_number);

/// "Cannot create file <path>", with the system's reason when there is one.
Error cannot_create_file(const std::string& path, int error_number);
/// "Cannot write file <path>", with the system's reason: a file made, but not written to the end.
Error cannot_write_file(const std::string& path, int error_number);
/// "Cannot open file <path>", the text the windows show as it stands; the number comes beside it.
Error cannot_open_file(const std::string& path, int error_number);
/// "Cannot open folder <path>", with the system's reason.
Error cannot_open_folder(const std::string& path, int error_number);

}  // namespace brismont
