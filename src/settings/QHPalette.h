#pragma once

#include <QColor>

/// The settings window's colours, one set for light and one for dark windows. Both are built once,
/// on first use, and never change.
struct QHPalette {
    /// The whole window and the detail area.
    QColor pageBg;
    /// Cards and the reset dialog.
    QColor card;
    QColor sidebar;
    /// Primary text.
    QColor text;
    /// Secondary text: subtitles, headers, value texts, the version line.
    QColor sub;
    /// The reset row's chevron.
    QColor faint;
    /// The lines between a card's rows.
    QColor divider;
    /// Small buttons, the shortcut pill, the chips' track.
    QColor field;
    /// Strokes of cards, buttons, the pill and the dialog; the sidebar's trailing line.
    QColor border;

    /// The desktop's usual status colours for this appearance (granted, refused or destructive,
    /// asked for later).
    QColor green;
    QColor red;
    QColor orange;

    static const QHPalette& light();
    static const QHPalette& dark();
};
