#pragma once

/// What a clipboard history entry holds, as its badge shows it.
enum class ClipKind { text, link, color, code, image };
