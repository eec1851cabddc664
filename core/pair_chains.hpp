// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

#include "core/rename_list.hpp"

namespace brismont {

/// The first pair whose new name (as the run gives it) is, ignoring letter case, the current
/// name of a later pair: run in list order, that pair meets its new name still taken, so the
/// list does not rename it. Nothing when no pair chains so.
std::optional<std::size_t> first_pair_chained_ahead(const RenameList& list);

}  // namespace brismont
