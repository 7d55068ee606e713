#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageContext.h"


/// The Behavior page: hover and collapse timing, and when the island peeks.
class BehaviorPage : public SettingsPage {
    Q_OBJECT
public:
    explicit BehaviorPage(const SettingsPageContext& context, QWidget* parent = nullptr);
};
