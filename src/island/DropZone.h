#pragma once

/// The half of the expanded island under a file drag: a drop on the left half copies the file
/// into the tray, on the right half moves it there.
enum class DropZone { copy, move };
