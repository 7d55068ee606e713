#pragma once

/// The half of the expanded island under a file drag: the left half copies the files into the
/// tray, the right half moves them there.
enum class DropZone { copy, move };
