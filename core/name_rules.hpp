// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "core/mount_info.hpp"
#include "core/result_lists.hpp"

namespace brismont {

/// Why a new name cannot be used, as a reason kind and what it names (the character, ...).
struct NameReason {
  ReasonKind kind = ReasonKind::none;
  std::string detail;
  explicit operator bool() const { return kind != ReasonKind::none; }
};

/// Why every file system of this kind refuses a new name (its last part), known before any
/// rename: a character Windows does not allow (FAT, exFAT, SMB), a trailing dot or space (also
/// on NTFS, which makes such a name only for Linux), bytes that are not UTF-8, or more than 255
/// UTF-16 units. Nothing for a name it takes, or one that only its options decide (NTFS).
NameReason forbidden_name(MountKind kind, std::string_view name);

/// True when a file system of this kind may refuse the name by options that cannot be seen
/// from here (NTFS with `windows_names`), which forbidden_name does not refuse: a forecast
/// cannot tell.
bool may_forbid_name(MountKind kind, std::string_view name);

/// The reason of a rename to `name` that the system refused with `error_number`, in words
/// where the name shows what the error means (":" in a name answered "Invalid argument"; on
/// the kinds above also "No such file or directory" and "Operation not permitted").
NameReason failure_reason(MountKind kind, int error_number, std::string_view name);

}  // namespace brismont
