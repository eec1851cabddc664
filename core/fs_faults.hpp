// SPDX-License-Identifier: MIT
#pragma once

// The file-system layer's seam for tests: its calls made to fail on a real disk, so that tests
// reach every error path of the run and the undo file. The shipped programs never set a failure;
// each call of the layer asks injected_failure first, which costs one relaxed load then.

namespace brismont::fs {

/// The calls of the file-system layer that a test can make fail.
enum class Call {
  create,    ///< creating or opening a file for writing
  write,     ///< writing to a file
  truncate,  ///< cutting a file back
  sync,      ///< flushing a file to the disk
  rename,    ///< renaming an entry
  read,      ///< opening the undo file for reading back, or reading it back
};

/// Makes every call of one kind fail with `error_number` once `successes` more calls of that kind
/// have succeeded, until clear_failures(). The way tests reach the error paths on a real disk.
void fail_call(Call call, int error_number, unsigned successes = 0);
/// Ends every failure that fail_call set up.
void clear_failures();

namespace detail {
/// The error number a call of this kind is to fail with now, or 0 to make the call.
int injected_failure(Call call);
}  // namespace detail

}  // namespace brismont::fs
