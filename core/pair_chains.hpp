// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/rename_list.hpp"

namespace brismont {

/// The first pair whose new name (as the run in `folder` gives it) is, ignoring letter case, the
/// current name of a later pair: run in list order, that pair meets its new name still taken, so
/// the list does not rename it. Nothing when no pair chains so. With `taken`, only a pair whose new
/// name `taken` says is taken now counts: in a list in run order the pair itself may make the
/// file that the later pair then moves on (a swap through a free name).
std::optional<std::size_t> first_pair_chained_ahead(
    const RenameList& list, std::string_view folder,
    const std::function<bool(const std::string&)>& taken = {});

}  // namespace brismont
