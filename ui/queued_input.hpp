// SPDX-License-Identifier: MIT
#pragma once

namespace brismont::ui {

/// Drops the input the user made while a command held the thread (a long rename run): every
/// click, key, wheel turn or touch already made by now reaches no widget, so none of it is taken
/// as a new command once the command ends. The window system is synced first, so that input
/// still on its way counts too; everything else waiting (paints, timers) is handled as usual.
/// Input to a modal window that something opens meanwhile is left alone.
void drop_queued_input();

}  // namespace brismont::ui
