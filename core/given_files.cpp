// SPDX-License-Identifier: MIT
#include "core/given_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <set>
#include <utility>

#include "core/fs.hpp"

namespace brismont {
namespace {

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Length of the scheme before ":", or 0 when the text does not start with one.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))
    return 0;
  std::size_t n = 1;
  while (n < text.size() && is_scheme_char(text[n])) ++n;
  return n < text.size() && text[n] == ':' ? n : 0;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escapes decode to the bytes they stand for, never through a character set: a name that is not
// UTF-8 arrives as it is on the disk. A "%" not followed by two hex digits stands for itself.
std::string percent_decoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

// The folder with "." segments and repeated separators taken out. A ".." cannot be taken out by
// reading the text (a link before it leads elsewhere), so a folder holding one is asked of the
// disk instead.
std::string clean_folder(const std::string& folder) {
  std::string clean = "/";
  bool parent_step = false;
  std::size_t start = 0;
  while (start < folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string_view part(folder.data() + start, end - start);
    if (part == "..") parent_step = true;
    if (!part.empty() && part != ".") clean.append(part).push_back('/');
    start = end + 1;
  }
  if (parent_step) {
    if (const std::optional<std::string> real = fs::real_path(folder))
      return fs::with_separator(*real);
  }
  return clean;
}

// The host part of a file URI that names this machine: none, "localhost", or this machine's
// own name (a file manager may write that, as RFC 8089 allows), in any letter case.
bool names_this_machine(std::string_view host) {
  if (host.empty() || equal_ignoring_case(host, "localhost")) return true;
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return false;
  return name[0] != '\0' && equal_ignoring_case(host, name);
}

GivenFiles refused(GivenRefusal why, std::string named, int error_number = 0) {
  GivenFiles given;
  given.refusal = why;
  given.named.push_back(std::move(named));
  given.error_number = error_number;
  return given;
}

}  // namespace

bool is_uri(std::string_view argument) {
  const std::size_t scheme = scheme_length(argument);
  if (scheme == 0) return false;
  const std::string_view rest = argument.substr(scheme + 1);
  return rest.starts_with("//") ||
         (equal_ignoring_case(argument.substr(0, scheme), "file") && rest.starts_with("/"));
}

std::optional<std::string> local_path(std::string_view uri) {
  const std::size_t scheme = scheme_length(uri);
  if (scheme == 0 || !equal_ignoring_case(uri.substr(0, scheme), "file")) return std::nullopt;
  std::string_view rest = uri.substr(scheme + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!names_this_machine(host)) return std::nullopt;
    if (slash == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with("/")) return std::nullopt;
  return percent_decoded(rest);
}

std::vector<std::string> uri_list(std::string_view text) {
  std::vector<std::string> uris;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && line[0] != '#') uris.emplace_back(line);
    start = end + 1;
  }
  return uris;
}

GivenFiles sort_given_files(const std::vector<std::string>& arguments) {
  GivenFiles given;
  std::vector<std::string> folders;  // the folder of each file, in order
  for (const std::string& argument : arguments) {
    std::string path = argument;
    if (is_uri(argument)) {
      std::optional<std::string> local = local_path(argument);
      if (!local) return refused(GivenRefusal::not_local, argument);
      path = std::move(*local);
    }
    // An empty path would name the working directory itself.
    if (path.empty() || path.find('\0') != std::string::npos)
      return refused(GivenRefusal::missing, argument);
    // A refusal names a file as the user reads it: a URI by its decoded path.
    const std::string named = path;
    path = fs::absolute(path);
    const fs::KindOrError found = fs::followed_kind(path);
    if (found.error_number == ENOENT) return refused(GivenRefusal::missing, named);
    if (!found.kind) return refused(GivenRefusal::unreachable, named, found.error_number);
    if (found.kind == fs::EntryKind::folder && arguments.size() == 1) {
      given.folder = clean_folder(fs::with_separator(path));
      given.folder_alone = true;
      return given;
    }
    if (found.kind != fs::EntryKind::file)
      return refused(GivenRefusal::not_regular, named);
    // A trailing separator or "." names the folder itself, which is no file: stat said so above.
    folders.push_back(clean_folder(std::string(fs::folder_part(path))));
    given.names.emplace_back(fs::name_part(path));
  }
  if (given.names.empty()) return given;
  // One folder may be spelt in several ways (through a link to it): folders are told apart by
  // their identity on the disk, each spelling looked up once.
  std::map<std::string, std::optional<fs::FileId>> ids;
  std::set<std::pair<unsigned long long, unsigned long long>> seen;
  std::vector<std::string> distinct;
  for (const std::string& folder : folders) {
    auto [it, added] = ids.try_emplace(folder);
    if (!added) continue;
    // The folder ends with a separator, so the look-up follows a link at its end.
    it->second = fs::file_id(folder);
    const bool is_new =
        it->second ? seen.insert({it->second->device, it->second->inode}).second : true;
    if (is_new) distinct.push_back(folder);
  }
  if (distinct.size() > 1) {
    GivenFiles several;
    several.refusal = GivenRefusal::several_folders;
    several.named = std::move(distinct);
    return several;
  }
  // One entry of the folder given twice ("a.jpg ./a.jpg", or through a link to the folder) is
  // one row, where it was first given: a second row would find the file renamed away. The entry
  // is its folder and its name, so two links to one file stay two rows.
  std::set<std::string> names_seen;
  std::vector<std::string> names;
  names.reserve(given.names.size());
  for (std::string& name : given.names)
    if (names_seen.insert(name).second) names.push_back(std::move(name));
  given.names = std::move(names);
  given.folder = folders.front();
  return given;
}

}  // namespace brismont
