// SPDX-License-Identifier: MIT
#include "core/name_rules.hpp"

#include <cerrno>

#include "core/utf8.hpp"

namespace brismont {

namespace {

// The characters Windows keeps out of names, which its file systems keep out wherever they are
// mounted; control characters below 0x20 as well.
constexpr std::string_view kWindowsForbidden = "\"*:<>?\\|";

// The first character of the name that Windows' file systems do not allow, or an empty text.
std::string windows_forbidden(std::string_view name) {
  for (const char c : name) {
    if (kWindowsForbidden.find(c) != std::string_view::npos ||
        (static_cast<unsigned char>(c) < 0x20 && c != '\0'))
      return std::string(1, c);
  }
  return {};
}

bool trailing_dot_or_space(std::string_view name) {
  return !name.empty() && (name.back() == '.' || name.back() == ' ') && name != "." &&
         name != "..";
}

// The length of valid UTF-8 text in UTF-16 units, as these file systems count a name.
std::size_t utf16_units(std::string_view name) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c;
    const std::size_t length = decode_utf8(name.substr(pos), c);
    units += c > 0xFFFF ? 2 : 1;
    pos += length == 0 ? 1 : length;
  }
  return units;
}

}  // namespace

NameReason forbidden_name(MountKind kind, std::string_view name) {
  if (!windows_names(kind)) return {};
  // Every one of them keeps names as Unicode, which bytes that are not UTF-8 do not spell.
  if (!is_valid_utf8(name)) return {ReasonKind::not_unicode, {}};
  if (utf16_units(name) > 255) return {ReasonKind::name_too_long, {}};
  // Windows drops a trailing dot or space, so such a name is stored otherwise or not found again:
  // an SMB share keeps it under another name, and FAT, exFAT and NTFS (whatever its options)
  // hold it out of Windows' reach.
  if (kind == MountKind::ntfs)
    return trailing_dot_or_space(name) ? NameReason{ReasonKind::trailing_dot_or_space, {}}
                                       : NameReason{};
  // On SMB a backslash separates folders in the protocol itself, and the others are refused by
  // Windows and by Samba as it is set up by default (smbnetfs even takes "?" as the end of the
  // name and stores "q?.txt" as "q").
  if (std::string c = windows_forbidden(name); !c.empty())
    return {ReasonKind::forbidden_character, std::move(c)};
  if (trailing_dot_or_space(name)) return {ReasonKind::trailing_dot_or_space, {}};
  return {};
}

bool may_forbid_name(MountKind kind, std::string_view name) {
  return kind == MountKind::ntfs && !windows_forbidden(name).empty() && !forbidden_name(kind, name);
}

NameReason failure_reason(MountKind kind, int error_number, std::string_view name) {
  switch (error_number) {
    case ENAMETOOLONG: return {ReasonKind::name_too_long, {}};
    // sshfs answers a name longer than the server's disk allows with "Bad message", an SMB
    // share with "Invalid argument".
    case EBADMSG:
      if (name.size() > 255) return {ReasonKind::name_too_long, {}};
      break;
    case EILSEQ: return {ReasonKind::not_unicode, {}};
    // An SMB share answers a name that is not UTF-8 with "No space left on device".
    case ENOSPC:
      if (!is_valid_utf8(name)) return {ReasonKind::not_unicode, {}};
      break;
    case ENOENT:
    case EPERM:
      if (!windows_names(kind)) break;
      [[fallthrough]];
    case EINVAL:
      if (std::string c = windows_forbidden(name); !c.empty())
        return {ReasonKind::forbidden_character, std::move(c)};
      // fusefat keeps names in ASCII and refuses any other character so.
      if (error_number == EPERM && kind == MountKind::fat) {
        for (std::size_t pos = 0; pos < name.size();) {
          char32_t c;
          const std::size_t length = decode_utf8(name.substr(pos), c);
          if (length > 1) return {ReasonKind::forbidden_character, std::string(name.substr(pos, length))};
          pos += length == 0 ? 1 : length;
        }
      }
      if (error_number == EINVAL && trailing_dot_or_space(name))
        return {ReasonKind::trailing_dot_or_space, {}};
      if (error_number == EINVAL && name.size() > 255) return {ReasonKind::name_too_long, {}};
      break;
    default: break;
  }
  return {reason_kind_of(error_number), {}};
}

}  // namespace brismont
