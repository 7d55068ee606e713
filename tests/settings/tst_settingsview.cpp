// The settings window's view over the real settings store: every control writes its setting once
// per gesture and follows the store without writing back; the mouse wheel changes nothing;
// sliders land exactly on their steps; the shortcut recorder; displays; permissions; the reset
// confirmation; the toast; light and dark.

#include "SettingsViewFixture.h"

#include "app/SettingsWindowController.h"
#include "controllers/ClipboardController.h"
#include "controllers/HotkeyController.h"
#include "controllers/ShelfController.h"
#include "settings/SettingsTheme.h"
#include "settings/AccentSwatch.h"
#include "settings/ClipboardPage.h"
#include "settings/DialogButton.h"
#include "settings/FileTrayPage.h"
#include "settings/GeneralPage.h"
#include "settings/MenuPicker.h"
#include "settings/PermissionRow.h"
#include "settings/PlainButton.h"
#include "settings/QuickNotePage.h"
#include "settings/ResetConfirmation.h"
#include "settings/RowLabels.h"
#include "settings/SegmentedChips.h"
#include "settings/SettingsDetail.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsToast.h"
#include "settings/ShortcutPill.h"
#include "settings/ShortcutRecorder.h"
#include "settings/SidebarRow.h"
#include "settings/SliderRow.h"
#include "settings/StepSlider.h"
#include "settings/SwitchToggle.h"
#include "settings/TextBlock.h"
#include "platform/DesktopSettingsApplication.h"
#include "support/CapturedStandardError.h"
#include "support/FullDisk.h"
#include "support/PixelProbe.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Maps a switch's key to its Published<bool> member through a pointer-to-member built once in a
// static table; only the keys listed may be passed.
Published<bool>& boolSetting(SettingsModel& s, const QString& key)
{
    static const QHash<QString, Published<bool> SettingsModel::*> table{
        {"showMenuBarIcon", &SettingsModel::showMenuBarIcon},
        {"expandOnHover", &SettingsModel::expandOnHover},
        {"showSongPeek", &SettingsModel::showSongPeek},
        {"showChargingPeek", &SettingsModel::showChargingPeek},
        {"showAura", &SettingsModel::showAura},
        {"showShadow", &SettingsModel::showShadow},
        {"clipboardEnabled", &SettingsModel::clipboardEnabled},
        {"clipboardIgnoreSensitive", &SettingsModel::clipboardIgnoreSensitive},
        {"clipboardClearOnQuit", &SettingsModel::clipboardClearOnQuit},
        {"fileTrayEnabled", &SettingsModel::fileTrayEnabled},
        {"fileTrayRemoveAfterDrop", &SettingsModel::fileTrayRemoveAfterDrop},
        {"fileTrayPersist", &SettingsModel::fileTrayPersist},
        {"quickNoteEnabled", &SettingsModel::quickNoteEnabled},
        {"quickNoteTimestamp", &SettingsModel::quickNoteTimestamp},
        {"quickNoteReopenLast", &SettingsModel::quickNoteReopenLast},
    };
    return s.*table.value(key);
}

// Same as boolSetting for the slider rows' Published<double> members.
Published<double>& doubleSetting(SettingsModel& s, const QString& key)
{
    static const QHash<QString, Published<double> SettingsModel::*> table{
        {"hoverDelay", &SettingsModel::hoverDelay},
        {"autoCollapse", &SettingsModel::autoCollapse},
        {"peekDuration", &SettingsModel::peekDuration},
        {"springResponse", &SettingsModel::springResponse},
        {"springDamping", &SettingsModel::springDamping},
        {"clipboardPollInterval", &SettingsModel::clipboardPollInterval},
        {"quickNoteAutosave", &SettingsModel::quickNoteAutosave},
    };
    return s.*table.value(key);
}

/// All 17 digits, so 0.42 and 0.42000000000000004 differ.
QString exact(double value) { return QString::number(value, 'g', 17); }

// The knob's centre for a step index, rounded to whole pixels, at the slider's vertical middle; a
// click there must land on exactly that step.
QPoint knobAt(const SliderRow& row, int index)
{
    const StepSlider& slider = row.slider();
    return {static_cast<int>(std::lround(slider.knobCentre(index))), slider.height() / 2};
}

void clickSliderAt(SliderRow& row, int index)
{
    // The click goes to the slider itself, not the row around it.
    QTest::mouseClick(&row.slider(), Qt::LeftButton, {}, knobAt(row, index));
}

/// A turn of the mouse wheel over the middle of `widget`, sent to it alone.
void sendWheel(QWidget* widget, int delta)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // A vertical angle delta of `delta` with no pixel delta, buttons, modifiers or scroll phase,
    // not inverted; 120 is one notch of a wheel.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

/// A key press as the desktop delivers it: with the X keycode (evdev + 8) of the key.
bool pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, quint32 x11Keycode, const QString& text = {})
{
    // The X keycode travels as the native scan code; native virtual key and native modifiers are
    // zero.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, x11Keycode, 0, 0, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, x11Keycode, 0, 0, text);
    QApplication::sendEvent(target, &release);
    // Tells a caller whether the view consumed the press.
    return press.isAccepted();
}

ScreenInfo screen(const QString& id, const QString& name)
{
    // A 1920x1080 screen at the origin; fields not set here keep their defaults.
    ScreenInfo info;
    info.id = id;
    info.name = name;
    info.frame = QRectF(0, 0, 1920, 1080);
    return info;
}

// Renders the widget with grab and reads one pixel, so a check sees what the widget paints now.
QColor pixel(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

} // namespace

// Each test builds its own SettingsViewFixture, so the settings file, model and view are fresh for
// every test; init restores the default application palette first so no palette left by an earlier
// test carries over.
class TestSettingsView : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::setPalette(QPalette()); }

    // ---- Controls and the store ------------------------------------------------------------

    void switchesWriteOnceAndFollowTheStore_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // The second of each pair is both the store key and the switch's object name.
        const QList<std::pair<const char*, const char*>> rows{
            {"general", "showMenuBarIcon"},           {"behavior", "expandOnHover"},
            {"behavior", "showSongPeek"},             {"behavior", "showChargingPeek"},
            {"appearance", "showAura"},               {"appearance", "showShadow"},
            {"clipboard", "clipboardEnabled"},        {"clipboard", "clipboardIgnoreSensitive"},
            {"clipboard", "clipboardClearOnQuit"},    {"filetray", "fileTrayEnabled"},
            {"filetray", "fileTrayRemoveAfterDrop"},  {"filetray", "fileTrayPersist"},
            {"quicknote", "quickNoteEnabled"},        {"quicknote", "quickNoteTimestamp"},
            {"quicknote", "quickNoteReopenLast"},
        };
        for (const auto& [section, key] : rows)
            QTest::newRow(key) << QString(section) << QString(key);
    }
    void switchesWriteOnceAndFollowTheStore()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        SettingsViewFixture f;
        // Every section name in the rows exists, so the optional is always filled.
        f.make(*settingsSectionFromString(section));
        Published<bool>& setting = boolSetting(f.settings(), key);
        auto* toggle = f.find<SwitchToggle>(key);
        QVERIFY(toggle);
        // Read before the click so the check works whatever the default is.
        const bool before = setting();
        QCOMPARE(toggle->isChecked(), before);
        QCOMPARE(f.defaults.writes(key), 0); // showing the page wrote nothing

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(setting(), !before);
        QCOMPARE(f.defaults.writes(key), 1);
        // totalWrites 1: the click wrote only its own key.
        QCOMPARE(f.defaults.totalWrites(), 1);

        setting = before; // from elsewhere: the switch follows and writes nothing back
        QCOMPARE(toggle->isChecked(), before);
        // The store's own assignment is the second write; a switch writing back would make a
        // third.
        QCOMPARE(f.defaults.writes(key), 2);
        QCOMPARE(f.defaults.totalWrites(), 2);
    }

    void clickingARowsLabelsLeavesTheSwitchAlone()
    {
        SettingsViewFixture f;
        f.make(SettingsSection::behavior);
        auto* toggle = f.find<SwitchToggle>("expandOnHover");
        QWidget* row = toggle->parentWidget();
        // x = 30 lies in the labels, left of the switch; the click changes nothing, and the switch
        // stays checked.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
        QCOMPARE(f.defaults.totalWrites(), 0);
        QVERIFY(toggle->isChecked());
    }

    void switchesKeepThePointersOwnShape()
    {
        SettingsViewFixture f;
        f.make(SettingsSection::behavior);
        for (SwitchToggle* toggle : f.view->findChildren<SwitchToggle*>()) {
            // No switch ever called setCursor, so each shows the arrow it inherits.
            QVERIFY2(!toggle->testAttribute(Qt::WA_SetCursor), qPrintable(toggle->objectName()));
            QCOMPARE(toggle->cursor().shape(), Qt::ArrowCursor);
        }
    }

    void slidersLandExactlyOnTheirEndsAndDefaults_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("defaultValue");
        // Value texts use two decimals for the sub-second delays and the springs and one for the
        // rest.
        QTest::addColumn<QStringList>("texts"); // lower, upper, default
        QTest::newRow("hoverDelay") << "behavior" << "hoverDelay" << 0.0 << 0.6 << 0.12
                                    << QStringList{"0.00 s", "0.60 s", "0.12 s"};
        QTest::newRow("autoCollapse") << "behavior" << "autoCollapse" << 0.0 << 1.5 << 0.35
                                      << QStringList{"0.00 s", "1.50 s", "0.35 s"};
        QTest::newRow("peekDuration") << "behavior" << "peekDuration" << 1.0 << 6.0 << 2.5
                                      << QStringList{"1.0 s", "6.0 s", "2.5 s"};
        QTest::newRow("springResponse") << "appearance" << "springResponse" << 0.15 << 0.8 << 0.42
                                        << QStringList{"0.15", "0.80", "0.42"};
        QTest::newRow("springDamping") << "appearance" << "springDamping" << 0.5 << 1.0 << 0.68
                                       << QStringList{"0.50", "1.00", "0.68"};
        QTest::newRow("clipboardPollInterval") << "clipboard" << "clipboardPollInterval" << 0.4 << 2.0 << 0.8
                                               << QStringList{"0.4 s", "2.0 s", "0.8 s"};
        QTest::newRow("quickNoteAutosave") << "quicknote" << "quickNoteAutosave" << 0.5 << 5.0 << 1.5
                                           << QStringList{"0.5 s", "5.0 s", "1.5 s"};
    }
    void slidersLandExactlyOnTheirEndsAndDefaults()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, defaultValue);
        QFETCH(QStringList, texts);
        SettingsViewFixture f;
        f.make(*settingsSectionFromString(section));
        Published<double>& setting = doubleSetting(f.settings(), key);
        auto* row = f.find<SliderRow>(key);
        QVERIFY(row);
        QCOMPARE(row->valueText(), texts[2]);
        // The slider's value is a step index; indexOf finds the default's step, so each default
        // lies on a step.
        QCOMPARE(row->slider().value(), row->range().indexOf(defaultValue));

        clickSliderAt(*row, 0);
        // exact compares all 17 digits, so the end value must be bit for bit the bound, not a sum
        // of steps.
        QCOMPARE(exact(setting()), exact(lower));
        QCOMPARE(row->valueText(), texts[0]);
        QCOMPARE(f.defaults.writes(key), 1);

        // A press past the end holds the knob at the end.
        QTest::mouseClick(&row->slider(), Qt::LeftButton, {}, QPoint(row->slider().width() + 40, 5));
        // Past the right end the knob holds at the last step, and the upper bound is stored
        // exactly.
        QCOMPARE(exact(setting()), exact(upper));
        QCOMPARE(row->valueText(), texts[1]);
        QCOMPARE(f.defaults.writes(key), 2);

        // Back to the default's step: the stored value must equal the default exactly, where steps
        // added up could land on something like 0.42000000000000004.
        clickSliderAt(*row, row->range().indexOf(defaultValue));
        QCOMPARE(exact(setting()), exact(defaultValue));
        QCOMPARE(row->valueText(), texts[2]);
        QCOMPARE(f.defaults.writes(key), 3);

        // Every step of a drag is taken, and only positions on the steps.
        QTest::mousePress(&row->slider(), Qt::LeftButton, {}, knobAt(*row, 1));
        QTest::mouseMove(&row->slider(), knobAt(*row, 2));
        QTest::mouseMove(&row->slider(), knobAt(*row, 3));
        QTest::mouseRelease(&row->slider(), Qt::LeftButton, {}, knobAt(*row, 3));
        // The press at step 1 and moves to 2 and 3 write once each, from 3 writes to 6; the
        // release on the same step adds none.
        QCOMPARE(f.defaults.writes(key), 6);
        QCOMPARE(exact(setting()), exact(row->range().valueAt(3)));
    }

    void aStoredValueBetweenStepsIsShownAndKept()
    {
        SettingsViewFixture f;
        f.make(SettingsSection::behavior);
        auto* row = f.find<SliderRow>("hoverDelay");
        // 0.125 lies between steps, and the store keeps it as set.
        f.settings().hoverDelay = 0.125;
        QCOMPARE(row->valueText(), QStringLiteral("0.12 s")); // printf's rounding of 0.125
        f.settings().hoverDelay = 0.5;
        // 0.5 sits on step 50, so hover-delay steps are 0.01 apart from 0.
        QCOMPARE(row->slider().value(), 50);
        f.settings().hoverDelay = 9; // beyond the range: the knob sits at the end, the text says 9
        QCOMPARE(row->valueText(), QStringLiteral("9.00 s"));
        QCOMPARE(row->slider().value(), row->range().lastIndex());
        // The three writes are the store assignments alone: the view never writes back, nor clamps
        // 9 into the range.
        QCOMPARE(f.defaults.writes("hoverDelay"), 3);
        QCOMPARE(f.settings().hoverDelay(), 9.0);
    }

    void eachRowShowsTheValueInUseAndKeepsTheStoredOne_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        // shown is the value the settings use: a non-finite value falls back to the default, a
        // huge one is capped, one below the floor is raised. index is that value's step on the
        // slider, held at an end outside the range. Hover delay 1e308 is used as 3600 but the knob
        // stays at step 60, the 0.6 s end at 0.01 steps; spring response 0 is used as 0.01 while
        // the knob sits at step 0; a tray maximum of -5 is used as 1 with the knob at step 0,
        // which is 3.
        const struct {
            const char* row;
            const char* section;
            const char* key;
            double stored;
            const char* shown;
            int index;
        } rows[] = {
            {"hover delay 1e308: an hour", "behavior", "hoverDelay", 1e308, "3600.00 s", 60},
            {"hover delay NaN: the default", "behavior", "hoverDelay", nan, "0.12 s", 12},
            {"hover delay -5: none", "behavior", "hoverDelay", -5, "0.00 s", 0},
            {"auto-collapse NaN", "behavior", "autoCollapse", nan, "0.35 s", 7},
            {"peek 1e308", "behavior", "peekDuration", 1e308, "3600.0 s", 50},
            {"peek -infinity: the default", "behavior", "peekDuration", -infinity, "2.5 s", 15},
            {"spring response 1e308", "appearance", "springResponse", 1e308, "10.00", 65},
            {"spring response 0", "appearance", "springResponse", 0, "0.01", 0},
            {"spring damping NaN", "appearance", "springDamping", nan, "0.68", 18},
            {"spring damping -5", "appearance", "springDamping", -5, "0.00", 0},
            {"poll interval 0: the floor", "clipboard", "clipboardPollInterval", 0, "0.1 s", 0},
            {"poll interval 1e308", "clipboard", "clipboardPollInterval", 1e308, "3600.0 s", 16},
            {"auto-save NaN", "quicknote", "quickNoteAutosave", nan, "1.5 s", 2},
            {"auto-save 1e308", "quicknote", "quickNoteAutosave", 1e308, "3600.0 s", 9},
            {"history size -5: one", "clipboard", "clipboardHistorySize", -5, "1 items", 0},
            {"history size 0: one", "clipboard", "clipboardHistorySize", 0, "1 items", 0},
            {"history size 1e308: the most an integer holds", "clipboard", "clipboardHistorySize", 1e308,
             "9223372036854775807 items", 26},
            {"tray maximum -5: one", "filetray", "fileTrayMaxItems", -5, "1 items", 0},
            {"tray maximum 0: one", "filetray", "fileTrayMaxItems", 0, "1 items", 0},
        };
        // The row name is the data tag QtTest prints.
        for (const auto& row : rows)
            QTest::newRow(row.row) << QString(row.section) << QString(row.key) << row.stored << QString(row.shown)
                                   << row.index;
    }
    void eachRowShowsTheValueInUseAndKeepsTheStoredOne()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(int, index);
        SettingsViewFixture f;
        // Written as a hand-edited file would hold it; a whole-number setting reads a double as the
        // nearest integer it can hold.
        f.defaults.setDouble(key, stored);
        // Taken after the setDouble above, so only building and showing the view could change the
        // count.
        const int writes = f.defaults.totalWrites();
        SettingsView& view = f.make(*settingsSectionFromString(section));
        auto* row = f.find<SliderRow>(key);
        QVERIFY(row);
        QCOMPARE(row->valueText(), shown);
        QCOMPARE(row->slider().value(), index);

        // In the row's own width: the page is never wider than the area that shows it.
        QScrollArea& scroll = view.detail().scrollArea();
        // The page's widget fits inside the scroll area's viewport even with long texts such as
        // the 19-digit count.
        QVERIFY2(scroll.widget()->width() <= scroll.viewport()->width(),
                 qPrintable(QString::number(scroll.widget()->width())));
        QVERIFY(row->geometry().right() < scroll.viewport()->width());
        QCOMPARE(f.defaults.totalWrites(), writes);
        // The file still holds what was written: showing a fallback never rewrites it.
        const QVariant kept = f.defaults.object(key);
        QVERIFY(kept.isValid());
        // Compared as text so NaN matches NaN, which == on doubles never does, and infinities and
        // 1e308 match as well.
        QCOMPARE(QString::number(kept.toDouble()), QString::number(stored));
    }

    void valueTextsIgnoreTheUsersLocale()
    {
        // setlocale switches the C library's locale, where a German locale writes 0,12 with a
        // decimal comma.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            QSKIP("no German locale here");
        SettingsViewFixture f;
        f.make(SettingsSection::behavior);
        QCOMPARE(f.find<SliderRow>("hoverDelay")->valueText(), QStringLiteral("0.12 s"));
        // Back to the C locale so later tests format as before.
        std::setlocale(LC_ALL, "C");
    }

    void countSlidersTakeTheirValueWhenLetGo_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("History size") << "clipboard" << "clipboardHistorySize";
        QTest::newRow("Maximum items") << "filetray" << "fileTrayMaxItems";
    }
    void countSlidersTakeTheirValueWhenLetGo()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        SettingsViewFixture f;
        f.make(*settingsSectionFromString(section));
        // setting() yields a qint64 for either count setting.
        auto& setting = key == "fileTrayMaxItems" ? f.settings().fileTrayMaxItems : f.settings().clipboardHistorySize;
        auto* row = f.find<SliderRow>(key);
        const qint64 before = setting();
        // The text is the count followed by " items".
        QCOMPARE(row->valueText(), QString::number(before) + " items");

        QTest::mousePress(&row->slider(), Qt::LeftButton, {}, knobAt(*row, 0));
        // The text follows the knob from the press on.
        QCOMPARE(row->valueText(), QString::number(row->range().lower()) + " items"); // the text follows the knob
        QTest::mouseMove(&row->slider(), knobAt(*row, row->range().lastIndex()));
        QTest::mouseMove(&row->slider(), knobAt(*row, 5));
        QCOMPARE(setting(), before);
        // Nothing is stored while the button is down.
        QCOMPARE(f.defaults.writes(key), 0);
        QTest::mouseRelease(&row->slider(), Qt::LeftButton, {}, knobAt(*row, 5));
        // The release stores the step it ends on, once.
        QCOMPARE(setting(), static_cast<qint64>(row->range().valueAt(5)));
        QCOMPARE(f.defaults.writes(key), 1);
        QCOMPARE(row->valueText(), QString::number(setting()) + " items");

        // The ends, exactly.
        clickSliderAt(*row, 0);
        QCOMPARE(setting(), static_cast<qint64>(row->range().lower()));
        clickSliderAt(*row, row->range().lastIndex());
        QCOMPARE(setting(), static_cast<qint64>(row->range().upper()));
    }

    void aRepeatThatLooksLikeAReleaseDoesNotEndAKeyRun()
    {
        // Qt on X11 may hand over the first repeat of a held key as a release and a press of the
        // same time, neither marked as a repeat.
        SettingsViewFixture f;
        f.make(SettingsSection::filetray);
        auto* row = f.find<SliderRow>("fileTrayMaxItems");
        // Each event carries the given timestamp, which is how a release is told from a repeat.
        auto send = [&](QEvent::Type type, quint64 time) {
            QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier, 114, 0, 0);
            event.setTimestamp(time);
            QApplication::sendEvent(&row->slider(), &event);
        };
        send(QEvent::KeyPress, 100);
        send(QEvent::KeyRelease, 760);
        send(QEvent::KeyPress, 760);
        // From 12 items, the press and the same-time release and press each move one step, so 14
        // shows, yet nothing is written while the key is down.
        f.scheduler.advance(1);
        QCOMPARE(row->valueText(), QStringLiteral("14 items"));
        QCOMPARE(f.defaults.writes("fileTrayMaxItems"), 0);
        send(QEvent::KeyRelease, 900);
        QCOMPARE(f.defaults.writes("fileTrayMaxItems"), 0);
        // The real release leaves the run open for keyRepeatGrace; only after it is 14 written,
        // once.
        f.scheduler.advance(StepSlider::keyRepeatGrace);
        QCOMPARE(f.defaults.writes("fileTrayMaxItems"), 1);
        QCOMPARE(f.settings().fileTrayMaxItems(), 14);

        // Let go and pressed again at once: the first run is taken before the second begins.
        send(QEvent::KeyPress, 1000);
        send(QEvent::KeyRelease, 1100);
        send(QEvent::KeyPress, 1120);
        QCOMPARE(f.defaults.writes("fileTrayMaxItems"), 2);
        QCOMPARE(f.settings().fileTrayMaxItems(), 15);
        send(QEvent::KeyRelease, 1200);
        f.scheduler.advance(StepSlider::keyRepeatGrace);
        QCOMPARE(f.settings().fileTrayMaxItems(), 16);
        // The second run's 16 is written after the grace, three writes in all.
        QCOMPARE(f.defaults.writes("fileTrayMaxItems"), 3);
    }

    void aDragThroughALowMaximumTrashesNoTrayFiles()
    {
        SettingsViewFixture f;
        const QString tray = f.fillTray(12);
        f.make(SettingsSection::filetray);
        auto* row = f.find<SliderRow>("fileTrayMaxItems");
        // The knob passes 3 items on its way to 12, but count sliders store only on release, so
        // the store never holds 3 and all twelve files stay.
        QTest::mousePress(&row->slider(), Qt::LeftButton, {}, knobAt(*row, 0)); // 3 items
        QTest::mouseMove(&row->slider(), knobAt(*row, 9));                     // 12 items
        QTest::mouseRelease(&row->slider(), Qt::LeftButton, {}, knobAt(*row, 9));
        QCOMPARE(f.settings().fileTrayMaxItems(), 12);
        QCOMPARE(QDir(tray).entryList(QDir::Files).size(), 12);
        QCOMPARE(f.model->shelf().items().size(), 12);
    }

    void theMouseWheelChangesNoSetting_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::newRow("hover delay") << "behavior" << "hoverDelay";
        QTest::newRow("spring damping") << "appearance" << "springDamping";
        QTest::newRow("history size") << "clipboard" << "clipboardHistorySize";
        QTest::newRow("maximum items") << "filetray" << "fileTrayMaxItems";
        QTest::newRow("auto-save delay") << "quicknote" << "quickNoteAutosave";
        // The two pickers as well as the slider rows.
        QTest::newRow("target display") << "general" << "displayTarget";
        QTest::newRow("save location") << "quicknote" << "quickNoteSaveLocation";
    }
    void theMouseWheelChangesNoSetting()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        SettingsViewFixture f;
        // One screen, so the display picker has more than its fixed entries a wheel could step
        // through.
        f.screens.setScreens({screen("A", "Left")});
        f.make(*settingsSectionFromString(section));
        QWidget* control = f.view->findChild<QWidget*>(name);
        QVERIFY(control);
        // For a slider row the wheel goes to its slider, which holds the steps; a picker takes it
        // itself.
        QWidget* target = qobject_cast<SliderRow*>(control) ? &qobject_cast<SliderRow*>(control)->slider() : control;
        // Up one notch, down three, up one: enough to move past a choice either way.
        for (int delta : {120, -120, -120, -120, 120})
            sendWheel(target, delta);
        QCOMPARE(f.defaults.totalWrites(), 0);
        if (auto* picker = qobject_cast<MenuPicker*>(control))
            QCOMPARE(picker->currentText(), name == "displayTarget" ? QString("Automatic") : QString("Nimbrel Notes in Documents"));
    }

    void saveLocationsOfferOnlyWhatWorksHere_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // empty: no choice shown
        QTest::addColumn<QString>("afterChoosing");
        // Without a cloud drive folder, both write into Documents.
        QTest::newRow("the default") << "icloud" << "Nimbrel Notes in Documents" << "icloud";
        QTest::newRow("this computer") << "onmymac" << "Nimbrel Notes in Documents" << "onmymac";
        // The Notes application has no counterpart here: not offered, and what is sent to it
        // lands in Documents too.
        QTest::newRow("the Notes application") << "notes" << "Nimbrel Notes in Documents" << "notes";
        // An unknown stored value shows no choice; choosing the only item stores icloud.
        QTest::newRow("unknown") << "dropbox" << "" << "icloud";
    }
    void saveLocationsOfferOnlyWhatWorksHere()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, afterChoosing);
        SettingsViewFixture f;
        f.settings().quickNoteSaveLocation = stored;
        f.make(SettingsSection::quicknote);
        auto* picker = f.find<MenuPicker>("quickNoteSaveLocation");
        QStringList labels;
        for (int i = 0; i < picker->count(); ++i)
            labels << picker->itemText(i);
        QCOMPARE(labels, QStringList{"Nimbrel Notes in Documents"});
        QCOMPARE(picker->currentText(), shown);
        // -1 means no current item.
        QCOMPARE(picker->currentIndex(), shown.isEmpty() ? -1 : 0);
        const int writes = f.defaults.writes("quickNoteSaveLocation");

        // Choosing writes at once; a stored value that does the same is kept as it is.
        emit picker->activated(0);
        QCOMPARE(f.settings().quickNoteSaveLocation(), afterChoosing);
        // Every row writes once, even when the value stays the same.
        QCOMPARE(f.defaults.writes("quickNoteSaveLocation"), writes + 1);
        QCOMPARE(picker->currentText(), QStringLiteral("Nimbrel Notes in Documents"));
    }

    void aPickerShowsTheStoredValueAsItChanges()
    {
        SettingsViewFixture f;
        f.make(SettingsSection::quicknote);
        auto* picker = f.find<MenuPicker>("quickNoteSaveLocation");
        // Both notes and onmymac show the single Documents choice.
        f.settings().quickNoteSaveLocation = "notes";
        QCOMPARE(picker->currentText(), QStringLiteral("Nimbrel Notes in Documents"));
        f.settings().quickNoteSaveLocation = "dropbox";
        QCOMPARE(picker->currentIndex(), -1);
        f.settings().quickNoteSaveLocation = "onmymac";
        QCOMPARE(picker->currentText(), QStringLiteral("Nimbrel Notes in Documents"));
        f.settings().quickNoteSaveLocation = "dropbox"; // no such option: nothing shown, nothing rewritten
        QCOMPARE(picker->currentIndex(), -1);
        // A stored value with no option stays as it is in the store.
        QCOMPARE(f.settings().quickNoteSaveLocation(), QStringLiteral("dropbox"));
    }

    void chipsWriteTheirValueOnEveryTap()
    {
        SettingsViewFixture f;
        f.make(SettingsSection::quicknote);
        auto* chips = f.find<SegmentedChips>("quickNoteFormat");
        QCOMPARE(chips->chips().size(), 2);
        ChipButton* plain = chips->chips()[0];
        ChipButton* markdown = chips->chips()[1];
        QCOMPARE(plain->label(), QStringLiteral("Plain text"));
        // Markdown is selected by default.
        QVERIFY(markdown->isSelected() && !plain->isSelected());

        QTest::mouseClick(plain, Qt::LeftButton);
        QCOMPARE(f.settings().quickNoteFormat(), QStringLiteral("plain"));
        QVERIFY(plain->isSelected() && !markdown->isSelected());
        QTest::mouseClick(plain, Qt::LeftButton); // the selected chip again: the same value, written again
        // Two writes, one per tap.
        QCOMPARE(f.defaults.writes("quickNoteFormat"), 2);

        // rich matches no chip: both deselect, and the store's assignment is the third write.
        f.settings().quickNoteFormat = "rich";
        QVERIFY(!plain->isSelected() && !markdown->isSelected());
        QCOMPARE(f.defaults.writes("quickNoteFormat"), 3);
    }

    void swatchesStoreTheListedTextAndMatchIgnoringCase()
    {
        SettingsViewFixture f;
        f.make(SettingsSection::appearance);
        // Each swatch's object name is the hex text it stores.
        auto* first = f.find<AccentSwatch>("#5E9EFF");
        auto* second = f.find<AccentSwatch>("#0A84FF");
        QVERIFY(first->isSelected() && !second->isSelected());

        // Lower case still selects the matching swatch.
        f.settings().accentHex = "#0a84ff";
        QVERIFY(second->isSelected() && !first->isSelected());
        f.settings().accentHex = "5E9EFF"; // without "#": no swatch
        for (AccentSwatch* swatch : f.view->findChildren<AccentSwatch*>())
            QVERIFY(!swatch->isSelected());

        const int writes = f.defaults.writes("accentHex");
        // The corner of the square lies outside the swatch's clickable shape, so nothing is
        // written.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(1, 1)); // the bounding square's corner
        QCOMPARE(f.defaults.writes("accentHex"), writes);
        QTest::mouseClick(second, Qt::LeftButton);
        // The listed text is stored, upper case, not the lower-case value set earlier.
        QCOMPARE(f.settings().accentHex(), QStringLiteral("#0A84FF"));
        QCOMPARE(f.defaults.writes("accentHex"), writes + 1);
    }

    // ---- General page -----------------------------------------------------------------------

    void displaysAreOfferedByIdentifierUnderTheirNames()
    {
        SettingsViewFixture f;
        // The second screen has an empty identifier and gets no entry.
        f.screens.setScreens({screen("5C1A7B7E-0000-5000-8000-000000000001", "DELL U2720Q"),
                              screen("", "HDMI-2"), // nothing identifies it
                              screen("5C1A7B7E-0000-5000-8000-000000000002", "eDP-1")});
        f.settings().displayTarget = "0E0E0E0E-0000-5000-8000-00000000000F"; // not connected now
        const int writes = f.defaults.writes("displayTarget");
        f.make(SettingsSection::general);
        auto* picker = f.find<MenuPicker>("displayTarget");
        QStringList labels, values;
        for (int i = 0; i < picker->count(); ++i) {
            labels << picker->itemText(i);
            values << picker->valueAt(i);
        }
        // Automatic and Main display come first, then screens that have identifiers in the order
        // given; the stored but unconnected display gets no entry, so nothing is current.
        QCOMPARE(labels, (QStringList{"Automatic", "Main display", "DELL U2720Q", "eDP-1"}));
        QCOMPARE(values[3], QStringLiteral("5C1A7B7E-0000-5000-8000-000000000002"));
        QCOMPARE(picker->currentIndex(), -1);
        // Showing the page wrote nothing.
        QCOMPARE(f.defaults.writes("displayTarget"), writes);

        // Choosing index 3 stores that screen's identifier, not its name.
        emit picker->activated(3);
        QCOMPARE(f.settings().displayTarget(), values[3]);
        QCOMPARE(f.defaults.writes("displayTarget"), writes + 1);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Up); // a choice on the closed button
        // Up from index 3 picks index 2 and writes it at once.
        QCOMPARE(f.settings().displayTarget(), values[2]);
        QCOMPARE(f.defaults.writes("displayTarget"), writes + 2);

        f.screens.setScreens({});
        f.screens.emitChange();
        // With no screens only the two fixed entries remain, and the stored identifier matches
        // neither.
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->currentIndex(), -1);
    }

    void identicalDisplaysAreToldApartByTheirConnectors()
    {
        SettingsViewFixture f;
        auto connected = [](const QString& id, const QString& name, const QString& connector) {
            ScreenInfo info = screen(id, name);
            info.connector = connector;
            return info;
        };
        f.screens.setScreens({connected("5C1A7B7E-0000-5000-8000-000000000001", "DELL U2720Q", "DP-1"),
                              connected("5C1A7B7E-0000-5000-8000-000000000002", "DELL U2720Q", "DP-2"),
                              connected("5C1A7B7E-0000-5000-8000-000000000003", "Dell Inc. P2419H", "HDMI-1"),
                              connected("5C1A7B7E-0000-5000-8000-000000000004", "eDP-1", "eDP-1")});
        f.make(SettingsSection::general);
        auto* picker = f.find<MenuPicker>("displayTarget");
        QStringList labels;
        for (int i = 0; i < picker->count(); ++i)
            labels << picker->itemText(i);
        // Only the two with the same name get their connector appended; a screen named like its
        // connector appears once, without a suffix.
        QCOMPARE(labels, (QStringList{"Automatic", "Main display", "DELL U2720Q (DP-1)", "DELL U2720Q (DP-2)",
                                      "Dell Inc. P2419H", "eDP-1"}));
    }

    void launchAtLoginShowsTheItemsRealStateAfterAFailure()
    {
        SettingsViewFixture f;
        // Registration will fail with this reason.
        f.fakeLoginItems.failRegister(QStringLiteral("the autostart folder is read-only"));
        f.make(SettingsSection::general);
        auto* toggle = f.find<SwitchToggle>("launchAtLogin");
        QVERIFY(!toggle->isChecked());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The switch falls back to off: the store shows the service's real state after the
        // failure.
        QVERIFY(!toggle->isChecked());
        QVERIFY(!f.settings().launchAtLogin());
        // The logged line ends with the reason after an em dash.
        QCOMPARE(f.log.lines().last(), QStringLiteral("LoginItem: failed to register \u2014 the autostart folder is read-only"));

        // An empty reason lets registration succeed again.
        f.fakeLoginItems.failRegister({});
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        // One register call per click.
        QCOMPARE(f.fakeLoginItems.calls(), (QStringList{"register", "register"}));
    }

    void permissionsAreReadWhenThePageShowsAndWhenTheProgramComesBack()
    {
        SettingsViewFixture f;
        f.fakes.accessibilityTrust.setTrusted(false);
        // Status codes set on the fake; the badge texts below are what the page makes of them.
        f.automation.setStatus("com.apple.Music", -1743);
        SettingsView& view = f.make(SettingsSection::general);
        auto* page = qobject_cast<GeneralPage*>(view.page(SettingsSection::general));
        PermissionRow& accessibility = page->accessibilityRow();
        PermissionRow& automation = page->automationRow();
        QCOMPARE(accessibility.badgeText(), QStringLiteral("Not granted"));
        QVERIFY(accessibility.requestButton().isVisible());
        QCOMPARE(automation.badgeText(), QStringLiteral("Not granted"));

        f.fakes.accessibilityTrust.setTrusted(true);
        f.automation.setStatus("com.apple.Music", -1744);
        f.automation.setStatus("com.spotify.client", -1744);
        f.automation.setStatus("com.apple.systemevents", -1744);
        f.automation.setStatus("com.apple.Notes", -1744);
        // The page reads both states again when the application becomes active.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(accessibility.badgeText(), QStringLiteral("Granted"));
        QVERIFY(!accessibility.requestButton().isVisible());
        QCOMPARE(automation.badgeText(), QStringLiteral("When prompted"));
        // The not-determined badge uses the theme's orange.
        QCOMPARE(permissionBadge(PermissionState::notDetermined, view.theme()).tint, view.theme().palette().orange);

        // "Request Access" asks the players, then reads both states again.
        for (const char* app : {"com.apple.Music", "com.spotify.client", "com.apple.systemevents", "com.apple.Notes"})
            f.automation.setStatus(app, 12345);
        QTest::mouseClick(&automation.requestButton(), Qt::LeftButton);
        // Polled until the page has read both states again after the request.
        QTRY_COMPARE(automation.badgeText(), QStringLiteral("When needed"));
        const auto calls = f.automation.calls();
        // Each call is a pair of identifier and flag; both players are asked with the flag set.
        QVERIFY(calls.contains(qMakePair(QStringLiteral("com.apple.Music"), true)));
        QVERIFY(calls.contains(qMakePair(QStringLiteral("com.spotify.client"), true)));

        f.fakes.accessibilityTrust.setTrusted(false);
        QTest::mouseClick(&accessibility.recheckButton(), Qt::LeftButton);
        // Recheck reads the trust again at once.
        QCOMPARE(accessibility.badgeText(), QStringLiteral("Not granted"));
        QTest::mouseClick(&accessibility.requestButton(), Qt::LeftButton);
        // One request through the fake per click on Request Access.
        QCOMPARE(f.fakes.accessibilityTrust.requests(), 1);
    }

    void openSystemSettingsStartsTheDesktopsSettingsApplication()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::general);
        auto* page = qobject_cast<GeneralPage*>(view.page(SettingsSection::general));
        QTest::mouseClick(&page->automationRow().openSettingsButton(), Qt::LeftButton);
        QVERIFY(f.fakes.workspace.launched.isEmpty()); // none installed: it says so
        // The toast says so when nothing is installed.
        QCOMPARE(view.toast().message(), std::optional<QString>("No system settings application found"));
        // Moves time on so the toast has gone before the next clicks.
        f.scheduler.advance(3);

        f.fakes.workspace.install(DesktopSettingsApplication::bundleIdentifier, "/usr/share/applications/org.gnome.Settings.desktop");
        QTest::mouseClick(&page->accessibilityRow().openSettingsButton(), Qt::LeftButton);
        QTest::mouseClick(&page->automationRow().openSettingsButton(), Qt::LeftButton);
        // Both rows' buttons open the same entry: two launches.
        QCOMPARE(f.fakes.workspace.launched, QStringList(2, "/usr/share/applications/org.gnome.Settings.desktop"));
        QVERIFY(f.fakes.workspace.openedUrls.isEmpty()); // never an address of the original platform
        QVERIFY(!view.toast().message());

        // Installed, but its program cannot be started: said as well.
        f.fakes.workspace.launchesFail = true;
        QTest::mouseClick(&page->accessibilityRow().openSettingsButton(), Qt::LeftButton);
        // A failed launch gives the same toast as none installed.
        QCOMPARE(view.toast().message(), std::optional<QString>("No system settings application found"));
    }

    // ---- Clipboard and File Tray pages -------------------------------------------------------

    void clipboardCountFollowsTheHistoryAndClearEmptiesIt()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::clipboard);
        auto* page = qobject_cast<ClipboardPage*>(view.page(SettingsSection::clipboard));
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 stored now"));
        QVERIFY(!page->clearButton().isEnabled());

        ClipItem item;
        item.text = "copied";
        // Assigning the list shows at once in the page's label and button.
        f.model->clipboard().items = QList<ClipItem>{item, item, item};
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("3 stored now"));
        QVERIFY(page->clearButton().isEnabled());

        QTest::mouseClick(f.find<SwitchToggle>("clipboardEnabled"), Qt::LeftButton); // off keeps the history
        QCOMPARE(f.model->clipboard().items().size(), 3);

        QTest::mouseClick(&page->clearButton(), Qt::LeftButton);
        // Clear empties the history even while the clipboard is off.
        QVERIFY(f.model->clipboard().items().isEmpty());
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 stored now"));
        QVERIFY(!page->clearButton().isEnabled());
        // Each clear toasts.
        QCOMPARE(view.toast().message(), std::optional<QString>("Clipboard history cleared"));
    }

    void trayCountFollowsTheFolderAndClearEmptiesIt()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::filetray);
        auto* page = qobject_cast<FileTrayPage*>(view.page(SettingsSection::filetray));
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 in the tray"));
        QVERIFY(!page->clearButton().isEnabled());
        QCOMPARE(page->showButton().title(), QStringLiteral("Show in File Manager"));

        const QString tray = f.model->shelf().trayPath();
        // Opening each file for writing creates it empty; reload makes the shelf read the folder.
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(tray + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.model->shelf().reload();
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("2 in the tray"));

        QTest::mouseClick(&page->showButton(), Qt::LeftButton);
        // The revealer is given the tray folder's path.
        QCOMPARE(f.fakes.revealer.revealed, QStringList{tray});

        QTest::mouseClick(&page->clearButton(), Qt::LeftButton);
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 in the tray"));
        QVERIFY(!page->clearButton().isEnabled());
        // Clear deletes the files themselves, not only the shelf's list.
        QVERIFY(QDir(tray).isEmpty());
        QCOMPARE(view.toast().message(), std::optional<QString>("File Tray cleared"));
    }

    // A setting changed while the disk is full: the open window says so once per spell of
    // failures; a closed one says so when it opens; the setting reaches the disk with room again.
    void aSettingTheDiskRefusedIsToastedOncePerSpell()
    {
        SettingsViewFixture f;
        // A small filesystem mounted over the settings folder; fill and makeRoom switch it between
        // full and having room.
        FullDisk disk(f.folder.filePath(QStringLiteral("Quillhaven")));
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        SettingsView& view = f.make(SettingsSection::clipboard);
        auto* toggle = f.find<SwitchToggle>(QStringLiteral("clipboardEnabled"));
        const QString full = QStringLiteral("Can't save: the disk is full");
        CapturedStandardError standardError;

        QVERIFY(disk.fill());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(view.toast().message(), std::optional<QString>(full));
        // Time moves past the toast's hold.
        f.scheduler.advance(3);
        QVERIFY(!view.toast().message());
        QTest::mouseClick(toggle, Qt::LeftButton); // the same spell: told already
        QVERIFY(!view.toast().message());

        disk.makeRoom();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!view.toast().message());
        // Read through a fresh JsonFileUserDefaults, the file holds false, the state after the
        // third click from the default, which is on.
        QVERIFY(!JsonFileUserDefaults(f.defaults.filePath()).boolForKey("clipboardEnabled"));

        QVERIFY(disk.fill());
        view.hide();
        f.settings().showAura = false; // a new spell while the window is closed
        // A write refused while the window is hidden shows nothing yet.
        QVERIFY(!view.toast().message());
        view.show();
        // Showing the window again reports that spell.
        QCOMPARE(view.toast().message(), std::optional<QString>(full));
    }

    void aPageWorksWithoutTheWindowAroundIt()
    {
        SettingsViewFixture f;
        const QString tray = f.fillTray(2);
        const ViewEnvironment environment = f.environment();
        SettingsTheme theme(f.settings(), f.scheme);
        QStringList toasts;
        // The page takes its theme, environment and a toast function, here one that only collects
        // messages.
        FileTrayPage page({theme, environment, [&toasts](const QString& message) { toasts << message; }});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.countLabels().subtitle().text(), QStringLiteral("2 in the tray"));

        QTest::mouseClick(&page.clearButton(), Qt::LeftButton);
        QVERIFY(QDir(tray).isEmpty());
        QCOMPARE(page.countLabels().subtitle().text(), QStringLiteral("0 in the tray"));
        // The page asked for exactly one toast.
        QCOMPARE(toasts, QStringList{QStringLiteral("File Tray cleared")});
    }

    // ---- The shortcut recorder ---------------------------------------------------------------

    void theRecorderTakesAKeyWithAModifier_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("x11Keycode");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("flags");
        QTest::addColumn<QString>("text"); // stored as the original platform writes it
        QTest::addColumn<QString>("shown"); // as Linux desktops write it
        // All four modifiers together.
        const int all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
        // code and flags are the stored key code and modifier flags, text the stored label, shown
        // the pill's text.
        QTest::newRow("Option+Space") << int(Qt::Key_Space) << int(Qt::AltModifier) << 65u << qint64(49)
                                      << qint64(0x80000) << QString("\u2325 Space") << QString("Alt+Space");
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << 71u << qint64(96) << qint64(0x20000)
                                  << QString("\u21E7 Key 96") << QString("Shift+F5");
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 113u << qint64(123)
                                    << qint64(0x20000) << QString("\u21E7 Key 123") << QString("Shift+Left");
        QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << 9u << qint64(53)
                                   << qint64(0x20000) << QString("\u21E7 Esc") << QString("Shift+Esc");
        QTest::newRow("Control+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                           << 23u << qint64(48) << qint64(0x60000) << QString("\u2303\u21E7 Tab")
                                           << QString("Ctrl+Shift+Tab");
        QTest::newRow("Shift+Command+A") << int(Qt::Key_A) << int(Qt::ShiftModifier | Qt::MetaModifier) << 38u
                                         << qint64(0) << qint64(0x120000) << QString("\u21E7\u2318 A") << QString("Shift+Super+A");
        // The keypad modifier adds nothing to the stored flags.
        QTest::newRow("Command+Left, keypad flag dropped")
            << int(Qt::Key_Left) << int(Qt::MetaModifier | Qt::KeypadModifier) << 113u << qint64(123)
            << qint64(0x100000) << QString("\u2318 Key 123") << QString("Super+Left");
        QTest::newRow("Control+Esc") << int(Qt::Key_Escape) << int(Qt::ControlModifier) << 9u << qint64(53)
                                     << qint64(0x40000) << QString("\u2303 Esc") << QString("Ctrl+Esc");
        QTest::newRow("Option+Backspace") << int(Qt::Key_Backspace) << int(Qt::AltModifier) << 22u << qint64(51)
                                          << qint64(0x80000) << QString("\u2325 Delete") << QString("Alt+Backspace");
        QTest::newRow("all four with Return") << int(Qt::Key_Return) << all << 36u << qint64(36) << qint64(0x1E0000)
                                              << QString("\u2303\u2325\u21E7\u2318 Return")
                                              << QString("Ctrl+Alt+Shift+Super+Return");
        QTest::newRow("Control+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << 45u << qint64(40)
                                   << qint64(0x40000) << QString("\u2303 K") << QString("Ctrl+K");
    }
    void theRecorderTakesAKeyWithAModifier()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(uint, x11Keycode);
        QFETCH(qint64, code);
        QFETCH(qint64, flags);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SettingsViewFixture f;
        f.settings().quickNoteHotkeyKeyCode = 7;
        f.settings().quickNoteHotkeyModifiers = 0x100000;
        // A stored shortcut unlike the default, so the pill's first text must come from these
        // settings.
        f.settings().quickNoteHotkey = "\u2318 X";
        SettingsView& view = f.make(SettingsSection::quicknote);
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));
        QCOMPARE(page->pill().shownText(), QStringLiteral("Super+X"));
        QCOMPARE(page->recordButton().title(), QStringLiteral("Change\u2026"));

        QStringList order;
        // subscribeLater calls back only on later changes, recording the order in which the three
        // settings change.
        Subscription a = f.settings().quickNoteHotkeyKeyCode.subscribeLater([&](qint64) { order << "code"; });
        Subscription b = f.settings().quickNoteHotkeyModifiers.subscribeLater([&](qint64) { order << "modifiers"; });
        Subscription c = f.settings().quickNoteHotkey.subscribeLater([&](const QString&) { order << "text"; });

        QTest::mouseClick(&page->recordButton(), Qt::LeftButton);
        QVERIFY(view.recorder().isRecording());
        QCOMPARE(page->pill().shownText(), QStringLiteral("Press keys\u2026"));
        QCOMPARE(page->recordButton().title(), QStringLiteral("Cancel"));

        // Modifier keys pressed on their own pass untouched.
        QVERIFY(!pressKey(&view, Qt::Key_Alt, Qt::AltModifier, 64) || view.recorder().isRecording());
        QVERIFY(view.recorder().isRecording());
        // Modifier keys alone store nothing.
        QVERIFY(order.isEmpty());

        pressKey(&view, key, Qt::KeyboardModifiers(modifiers), x11Keycode);
        QVERIFY(!view.recorder().isRecording());
        QVERIFY(!view.recorder().isWatching());
        QCOMPARE(f.settings().quickNoteHotkeyKeyCode(), code);
        QCOMPARE(f.settings().quickNoteHotkeyModifiers(), flags);
        QCOMPARE(f.settings().quickNoteHotkey(), text);
        // Code, then modifiers, then text: when the text changes, the other two are already set.
        QCOMPARE(order, (QStringList{"code", "modifiers", "text"}));
        QCOMPARE(page->pill().shownText(), shown);
        QCOMPARE(page->recordButton().title(), QStringLiteral("Change\u2026"));
        // An accepted key gives no toast.
        QVERIFY(!view.toast().message());
    }

    void theRecorderRefusesOrSkipsKeysItCannotStore_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("x11Keycode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("A alone") << int(Qt::Key_A) << 0 << 38u << true;
        // Caps lock is not a Qt modifier, so the event is the same as the row above.
        QTest::newRow("A with caps lock on (not a modifier)") << int(Qt::Key_A) << 0 << 38u << true;
        QTest::newRow("Esc alone") << int(Qt::Key_Escape) << 0 << 9u << true;
        QTest::newRow("keypad 1 alone") << int(Qt::Key_1) << int(Qt::KeypadModifier) << 87u << true;
        // Shift alone with a key that types: the shortcut would take that character from everyone.
        QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << 38u << true;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 23u << true;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << 65u << true;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 36u << true;
        QTest::newRow("Shift+7") << int(Qt::Key_Slash) << int(Qt::ShiftModifier) << 16u << true;
        QTest::newRow("Shift+comma") << int(Qt::Key_Semicolon) << int(Qt::ShiftModifier) << 59u << true;
        QTest::newRow("Shift+keypad 5") << int(Qt::Key_5) << int(Qt::ShiftModifier | Qt::KeypadModifier) << 84u << true;
        QTest::newRow("Shift+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << 104u << true;
        // Keys that have no stored code are skipped without a toast, and recording goes on.
        QTest::newRow("Control+Print: no stored code") << int(Qt::Key_Print) << int(Qt::ControlModifier) << 107u << false;
        QTest::newRow("Control+Menu: no stored code") << int(Qt::Key_Menu) << int(Qt::ControlModifier) << 135u << false;
    }
    void theRecorderRefusesOrSkipsKeysItCannotStore()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(uint, x11Keycode);
        QFETCH(bool, refused);
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::quicknote);
        view.recorder().startRecording();
        const int writes = f.defaults.totalWrites();
        // Every key is consumed, refused or skipped, so none passes to other widgets.
        QVERIFY(pressKey(&view, key, Qt::KeyboardModifiers(modifiers), x11Keycode));
        QVERIFY(view.recorder().isRecording());
        QCOMPARE(f.defaults.totalWrites(), writes);
        QCOMPARE(view.toast().message().has_value(), refused);
        if (refused)
            QCOMPARE(*view.toast().message(), QStringLiteral("Use at least one modifier (Ctrl, Alt, Shift, Super)"));
        // The default shortcut stays.
        QCOMPARE(f.settings().quickNoteHotkey(), QStringLiteral("\u2325 Space"));
    }

    void recordingLetsGoOfTheShortcutsGrab_data()
    {
        QTest::addColumn<bool>("quickNoteOn");
        QTest::addColumn<bool>("recordKey");
        QTest::addColumn<uint>("grabbedKeycode");
        QTest::addColumn<int>("grabbedModifiers");
        // Cancel brings back the default's grab.
        QTest::newRow("Cancel: the old shortcut again") << true << false << 65u << int(KeyModifier::alt);
        QTest::newRow("a key taken: the new one") << true << true << 45u << int(KeyModifier::control);
        // Quick Note off: the recorder still takes a key, and nothing is grabbed before or after.
        QTest::newRow("off: a key taken, nothing grabbed") << false << true << 0u << 0;
    }
    void recordingLetsGoOfTheShortcutsGrab()
    {
        QFETCH(bool, quickNoteOn);
        QFETCH(bool, recordKey);
        QFETCH(uint, grabbedKeycode);
        QFETCH(int, grabbedModifiers);
        SettingsViewFixture f;
        // Builds the model first so its hotkey controller exists to start.
        f.environment();
        f.settings().quickNoteEnabled = quickNoteOn;
        f.model->quickNoteHotkey().start();
        FakeKeyGrabber& grabber = f.fakes.keyGrabber;
        // Only with Quick Note on is the default shortcut grabbed.
        QCOMPARE(grabber.isGrabbed(KeyCombination::fromKeycode(65, KeyModifier::alt)), quickNoteOn);
        SettingsView& view = f.make(SettingsSection::quicknote);
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));

        QTest::mouseClick(&page->recordButton(), Qt::LeftButton);
        QCOMPARE(grabber.activeGrabs(), 0); // the shortcut in force reaches the recorder
        if (recordKey)
            pressKey(&view, Qt::Key_K, Qt::ControlModifier, 45);
        else
            QTest::mouseClick(&page->recordButton(), Qt::LeftButton);
        QVERIFY(!view.recorder().isRecording());
        // 40 is the recorded key's code, 49 the default's left after Cancel.
        QCOMPARE(f.settings().quickNoteHotkeyKeyCode(), qint64(recordKey ? 40 : 49));
        const int grabs = quickNoteOn ? 1 : 0;
        // Afterwards exactly one grab when on, none when off.
        QCOMPARE(grabber.activeGrabs(), grabs);
        if (quickNoteOn)
            QVERIFY(grabber.isGrabbed(
                KeyCombination::fromKeycode(uint8_t(grabbedKeycode), KeyModifiers(grabbedModifiers))));

        view.recorder().startRecording();
        view.close(); // a recording ended by closing the window gives the grab back too
        QCOMPARE(grabber.activeGrabs(), grabs);
    }

    void whileRecordingNoKeyReachesTheApplication()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::quicknote);
        QLineEdit editor;
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.setFocus();
        int shortcuts = 0;
        // An application-wide shortcut that would fire if the recorder let the key through.
        QShortcut quit(QKeySequence(Qt::CTRL | Qt::Key_Q), &editor);
        quit.setContext(Qt::ApplicationShortcut);
        connect(&quit, &QShortcut::activated, this, [&] { ++shortcuts; });

        view.recorder().startRecording();
        // Typed text is swallowed while recording.
        QTest::keyClicks(&editor, "x");
        QCOMPARE(editor.text(), QString());
        QTest::keyClick(&editor, Qt::Key_Q, Qt::ControlModifier); // no keycode: consumed, nothing stored
        QCOMPARE(shortcuts, 0);
        QVERIFY(view.recorder().isRecording());
        // The same combination with its keycode is recorded, and still does not fire the shortcut.
        pressKey(&editor, Qt::Key_Q, Qt::ControlModifier, 24);
        QCOMPARE(shortcuts, 0);
        QCOMPARE(f.settings().quickNoteHotkeyKeyCode(), 12); // Q's place on the keyboard
        QVERIFY(!view.recorder().isRecording());

        // Recording over: keys and shortcuts reach the application again.
        QTest::keyClick(&editor, Qt::Key_Q, Qt::ControlModifier);
        // The shortcut fires again once recording is over.
        QCOMPARE(shortcuts, 1);
        QTest::keyClicks(&editor, "y");
        QCOMPARE(editor.text(), QStringLiteral("y"));
    }

    void recordingGoesOnAcrossPagesAndEndsOnCancelOrClose()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::quicknote);
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));
        QTest::mouseClick(&page->recordButton(), Qt::LeftButton);
        view.setSection(SettingsSection::general);
        // Switching pages away and back keeps the recording going.
        view.setSection(SettingsSection::quicknote);
        QVERIFY(view.recorder().isRecording());
        QCOMPARE(page->recordButton().title(), QStringLiteral("Cancel"));

        QTest::mouseClick(&page->recordButton(), Qt::LeftButton); // Cancel
        QVERIFY(!view.recorder().isRecording());
        QCOMPARE(page->pill().shownText(), QStringLiteral("Alt+Space"));
        // Cancel stores nothing.
        QCOMPARE(f.defaults.totalWrites(), 0);

        f.settings().quickNoteEnabled = false; // the feature off: a shortcut can still be recorded
        QTest::mouseClick(&page->recordButton(), Qt::LeftButton);
        view.setSection(SettingsSection::general);
        // Recording continues on another page, and a key taken there is stored.
        pressKey(&view, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 45);
        QCOMPARE(f.settings().quickNoteHotkey(), QStringLiteral("\u2303\u21E7 K"));

        view.recorder().startRecording();
        view.close(); // the window closes: the recording ends, nothing is stored
        QVERIFY(!view.recorder().isRecording());
        QVERIFY(!view.recorder().isWatching());
        const int writes = f.defaults.totalWrites();
        // After close, a key stores nothing.
        pressKey(&view, Qt::Key_J, Qt::ControlModifier, 44);
        QCOMPARE(f.defaults.totalWrites(), writes);
    }

    void aStoredShortcutTextIsShownAsPlainText()
    {
        SettingsViewFixture f;
        f.settings().quickNoteHotkey = "<b>&amp; \u2318</b> K";
        SettingsView& view = f.make(SettingsSection::quicknote);
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));
        // Markup and entities are shown as typed.
        QCOMPARE(page->pill().shownText(), QStringLiteral("<b>&amp; \u2318</b> K"));
    }

    // ---- The reset confirmation --------------------------------------------------------------

    void thePressedResetRowKeepsToTheCardsCorners()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::general);
        ResetRow& row = qobject_cast<GeneralPage*>(view.page(SettingsSection::general))->resetRow();
        QWidget& card = *row.parentWidget();
        QCOMPARE(row.geometry(), card.rect()); // the card's only row
        const QImage released = PixelProbe::render(card);
        // Pressed at the row's centre; the card is rendered while the row is down.
        QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(row.width() / 2, row.height() / 2));
        QVERIFY(row.isDown());
        const QImage pressed = PixelProbe::render(card);
        QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(row.width() / 2, row.height() / 2));
        // Releasing completes a click that opens the confirmation, so it is closed again.
        view.setConfirmReset(false);

        // The pressed fill changes the pixel near the top middle.
        QVERIFY(PixelProbe::at(pressed, QPointF(row.width() / 2.0, 4))
                != PixelProbe::at(released, QPointF(row.width() / 2.0, 4)));
        // Every corner pixel of the card stays fully transparent while pressed: the highlight
        // keeps to the card's rounded corners.
        for (const QPointF corner :
             {QPointF(0.5, 0.5), QPointF(card.width() - 0.5, 0.5), QPointF(0.5, card.height() - 0.5),
              QPointF(card.width() - 0.5, card.height() - 0.5)})
            QCOMPARE(PixelProbe::at(pressed, corner).alpha(), 0);
    }

    void theResetConfirmationCoversTheWindow()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::general);
        auto* page = qobject_cast<GeneralPage*>(view.page(SettingsSection::general));
        ResetConfirmation& dialog = view.resetConfirmation();
        QVERIFY(!dialog.isVisible());
        // A click near the right end of the row opens the confirmation.
        QTest::mouseClick(&page->resetRow(), Qt::LeftButton, {}, QPoint(page->resetRow().width() - 60, 8));
        QVERIFY(view.confirmReset());
        QVERIFY(dialog.isVisible());
        // The dialog covers the whole view.
        QCOMPARE(dialog.geometry(), view.rect());
        QCOMPARE(dialog.card().width(), 340);
        QCOMPARE(dialog.title().text(), QStringLiteral("Reset all settings?"));
        QCOMPARE(dialog.explanation().text(),
                 QStringLiteral("This restores every option, accent color, and widget layout to defaults, and turns "
                                "off Launch at Login. This can't be undone."));
        QCOMPARE(dialog.cancelButton().title(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.resetButton().title(), QStringLiteral("Reset"));
        QVERIFY(!view.sidebar().isEnabled()); // nothing beneath takes clicks or keys

        // A click inside the card keeps it open.
        QTest::mouseClick(&dialog.card(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(view.confirmReset());
        QTest::keyClick(&dialog, Qt::Key_Escape); // no key closes it
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(view.confirmReset());

        // A click over the sidebar closes it and does not reach the row beneath.
        const QPoint behaviorRow = view.sidebar().row(SettingsSection::behavior)->geometry().center();
        // The click at the point where the behavior row lies beneath closes the dialog but leaves
        // the section on general.
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, behaviorRow);
        QVERIFY(!view.confirmReset());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(view.section(), SettingsSection::general);
        QVERIFY(view.sidebar().isEnabled());

        view.setConfirmReset(true);
        QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!view.confirmReset());
        // Cancelling writes nothing and calls the login service not at all.
        QCOMPARE(f.defaults.totalWrites(), 0);
        QCOMPARE(f.fakeLoginItems.calls(), QStringList());
    }

    void resetRestoresEveryDefaultAndSaysSo()
    {
        SettingsViewFixture f;
        // Launch at login starts enabled.
        f.fakeLoginItems.setStatus(LoginItemService::Status::enabled);
        f.settings().accentHex = "#FF375F";
        f.settings().hoverDelay = 0.5;
        f.settings().quickNoteHotkey = "\u2318 K";
        SettingsView& view = f.make(SettingsSection::general);
        QVERIFY(f.settings().launchAtLogin());
        view.showToast("File Tray cleared");
        // 60 to the right of the centre of the selected row, on its accent fill.
        const QPoint selectedRow = view.sidebar().row(SettingsSection::general)->geometry().center()
                                   + QPoint(60, 0); // beside the title
        QCOMPARE(pixel(view, selectedRow), QColor("#FF375F"));

        view.setConfirmReset(true);
        QTest::mouseClick(&view.resetConfirmation().resetButton(), Qt::LeftButton);
        QVERIFY(!view.confirmReset());
        QCOMPARE(view.toast().message(), std::optional<QString>("All settings reset to defaults"));
        QVERIFY(!f.settings().launchAtLogin());
        // Reset unregisters the login item once.
        QCOMPARE(f.fakeLoginItems.calls(), QStringList{"unregister"});
        // Every setting returns to its default.
        QCOMPARE(f.settings().hoverDelay(), 0.12);
        QCOMPARE(f.settings().quickNoteHotkey(), QStringLiteral("\u2325 Space"));
        const QStringList keys = f.defaults.storedKeys();
        QCOMPARE(keys.size(), 33); // the 31 settings and the widget map and order
        QVERIFY(keys.contains("widgetEnabled") && keys.contains("widgetOrder"));
        // The sidebar repaints in the default accent.
        QCOMPARE(pixel(view, selectedRow), QColor("#5E9EFF"));
    }

    // ---- Frame, theme and toast --------------------------------------------------------------

    void theWindowFollowsTheColourSchemeAndTheAccent()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::behavior);
        // Points near the bottom of the sidebar and of the page.
        const QPoint sidebarBottom(100, 600), pageBottom(400, 610);
        QCOMPARE(pixel(view, sidebarBottom), QColor("#E6E6E9"));
        QCOMPARE(pixel(view, pageBottom), QColor("#F2F2F4"));
        // The trailing line, black 0.09 over the sidebar, inside its 218 pixels.
        const QColor line = pixel(view, QPoint(217, 300));
        // Black at 0.09 over #E6E6E9: red 230 × 0.91 ≈ 209, blue 233 × 0.91 ≈ 212, within one for
        // rounding.
        QVERIFY2(std::abs(line.red() - 209) <= 1 && std::abs(line.blue() - 212) <= 1, qPrintable(line.name()));

        // Dark mode repaints both backgrounds.
        f.scheme.setPrefersDark(true);
        QCOMPARE(pixel(view, sidebarBottom), QColor("#252527"));
        QCOMPARE(pixel(view, pageBottom), QColor("#1C1C1E"));

        auto* toggle = f.find<SwitchToggle>("expandOnHover");
        // 8 pixels in from the switch's left edge, on the track filled with the accent.
        const QPoint track = toggle->mapTo(&view, QPoint(8, toggle->height() / 2));
        QCOMPARE(pixel(view, track), QColor("#5E9EFF"));
        f.settings().accentHex = "#30D158";
        QCOMPARE(pixel(view, track), QColor("#30D158"));
        f.settings().accentHex = "#12"; // not six digits: white, as the colour rule says
        // A malformed accent paints the track white.
        QCOMPARE(pixel(view, track), QColor(Qt::white));
    }

    void sidebarRowsSwitchThePage()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::general);
        QStringList titles;
        // allSettingsSections fixes the order the titles are checked in.
        for (SettingsSection section : allSettingsSections) {
            QTest::mouseClick(view.sidebar().row(section), Qt::LeftButton);
            QCOMPARE(view.section(), section);
            QCOMPARE(view.detail().currentPage(), view.page(section));
            QVERIFY(view.page(section)->isVisible());
            QVERIFY(view.sidebar().row(section)->isSelected());
            titles << view.detail().pageTitle().text();
        }
        QCOMPARE(titles, (QStringList{"General", "Behavior", "Appearance", "Clipboard", "File Tray", "Quick Note"}));
        int pagesShown = 0;
        for (SettingsSection section : allSettingsSections)
            pagesShown += view.page(section)->isVisible() ? 1 : 0;
        // Exactly one page is visible at a time.
        QCOMPARE(pagesShown, 1);
    }

    void aClickOnASidebarRowShowsNoFocusRing()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::quicknote);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));
        // Focus given for a mouse reason, as a click would.
        page->recordButton().setFocus(Qt::MouseFocusReason);
        SidebarRow* general = view.sidebar().row(SettingsSection::general);
        QTest::mouseClick(general, Qt::LeftButton);
        QCOMPARE(view.section(), SettingsSection::general);
        for (SettingsSection section : allSettingsSections)
            QVERIFY(!view.sidebar().row(section)->showsFocusRing());

        // From the keyboard the ring shows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab then Backtab brings focus back to the general row for a keyboard reason, and the
        // ring shows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), general);
        QVERIFY(general->showsFocusRing());
    }

    void theToastHoldsFromTheLatestCall()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::general);
        SettingsToast& toast = view.toast();
        QVERIFY(!toast.message());
        view.showToast("Clipboard history cleared");
        // A call shows the toast at full opacity with a hold pending.
        QVERIFY(toast.isHoldPending());
        QCOMPARE(toast.opacity(), 1.0);

        // The pill stays dark in a light window, centred 26 above the bottom.
        const QRectF pill = toast.pillRect();
        // The centre x of 380 and bottom edge of 620 imply a view 760 wide and 620 high, so the
        // pill's bottom is 594.
        QCOMPARE(pill.center().x(), 380.0);
        QCOMPARE(pill.bottom(), 620.0 - 26);
        const QColor fill = pixel(view, QPoint(int(pill.right()) - 6, int(pill.center().y())));
        // A lightness below 40 is dark, in a light window.
        QVERIFY2(fill.lightness() < 40, qPrintable(fill.name()));

        f.scheduler.advance(1.0);
        for (int i = 0; i < 10; ++i)
            view.showToast(QStringLiteral("message %1").arg(i));
        // Ten calls at 1.0 each restart the hold; 2.0 after the last one the last message still
        // shows.
        f.scheduler.advance(2.0); // 3.0 s after the first call: still held for the last one
        QCOMPARE(toast.message(), std::optional<QString>("message 9"));
        f.scheduler.advance(0.5);
        // By 2.5 after the last call the toast is gone, so the hold ends between 2.0 and 2.5.
        QVERIFY(!toast.message());
        QVERIFY(!toast.isHoldPending());
        QCOMPARE(toast.opacity(), 0.0);
    }

    void theViewIsBuiltOnceForTheWindowAndKeepsItsSection()
    {
        SettingsViewFixture f;
        // The model is built before the controller takes the environment.
        f.environment();
        SettingsWindowController controller(f.environment());
        // The controller builds its view through this factory with the fixture's colour scheme.
        controller.makeSettingsView = [&f](const ViewEnvironment& views) { return new SettingsView(views, f.scheme); };
        controller.show();
        auto* view = controller.window()->findChild<SettingsView*>();
        QVERIFY(view);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Nimbrel Settings"));
        view->setSection(SettingsSection::filetray);
        view->recorder().startRecording();
        controller.window()->close();
        // Closing the window ends the recording.
        QVERIFY(!view->recorder().isRecording());
        controller.show();
        // The same view object comes back, and its section is kept.
        QCOMPARE(controller.window()->findChild<SettingsView*>(), view);
        QCOMPARE(view->section(), SettingsSection::filetray);
    }
};

// A full QApplication, since the tests show widgets.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
