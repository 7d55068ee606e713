#pragma once

#include "settings/SettingsPage.h"

class SettingsView;

/// The Behavior page: hover and collapse timing, and when the island peeks.
class BehaviorPage : public SettingsPage {
    Q_OBJECT
public:
    explicit BehaviorPage(SettingsView& view, QWidget* parent = nullptr);
};
