// The Note facet over the notes controller with in-memory settings and virtual time: the
// editor's keys and its binding to the draft, the saved notes, their expansion, ages and delete.

#include "controllers/NoteController.h"
#include "controls/LabelButton.h"
#include "core/FrameTicker.h"
#include "facets/NoteEditor.h"
#include "facets/NotePopover.h"
#include "facets/NoteRow.h"
#include "facets/RowViewport.h"
#include "model/IslandMetrics.h"
#include "model/IslandModel.h"
#include "paint/TextDrawing.h"
#include "support/IslandTestServices.h"
#include "support/PixelProbe.h"
#include "support/WheelNotches.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

struct NoteHost {
    IslandModelFixture fx;
    NoteController& notes = fx.model.note();
    std::unique_ptr<NotePopover> view;
    int typed = 0;
    int draftWrites = 0;
    Subscription counting;

    NoteHost()
    {
        fx.settings.quickNoteTimestamp = false;
        fx.settings.quickNoteSaveLocation = QStringLiteral("onmymac");
        fx.scheduler.runDue(); // the notes controller takes the settings on the next turn
        notes.onType = [this] { ++typed; };
        counting = notes.draft.subscribeLater([this](const QString&) { ++draftWrites; });
        view = std::make_unique<NotePopover>(notes, fx.model.expandedNoteID, fx.scheduler,
                                             QColor(QStringLiteral("#FFD60A")));
        fit();
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the facet was never shown");
    }
    ~NoteHost() { view.reset(); }
    void fit() { view->resize(410, view->heightForWidth(410)); }
    NoteEditor* editor() const { return view->editor(); }
    /// Rests on `row`, coming from the editor: the pointer may already be where the row is.
    void hover(NoteRow* row)
    {
        QTest::mouseMove(view->windowHandle(), editor()->geometry().center());
        QTest::mouseMove(view->windowHandle(), row->mapTo(view.get(), row->rect().center()));
    }
    /// Turns the wheel over the notes, downwards for a negative `notches`, and lets the next frame
    /// come, which scrolls.
    void wheel(int notches)
    {
        turnWheel(view.get(), QPointF(view->width() / 2.0, view->height() - 40.0), notches);
        nextFrame();
    }
    void nextFrame() { fx.scheduler.advance(fx.scheduler.frameTicker().frameInterval()); }
    /// The texts of the notes in the store, newest first.
    QStringList storedTexts() const
    {
        QStringList texts;
        const QByteArray bytes = fx.defaults.dataForKey(NoteController::notesKey).value_or(QByteArray());
        for (const QJsonValue& note : QJsonDocument::fromJson(bytes).array())
            texts << note.toObject().value(QStringLiteral("text")).toString();
        return texts;
    }
    /// Whether the note's row is made and wholly in sight.
    bool inView(const QUuid& id) const
    {
        NoteRow* row = view->row(id);
        return row && row->isVisible() && row->visibleRegion().boundingRect() == row->rect();
    }
    void saveNote(const QString& text)
    {
        notes.draft = text;
        notes.save();
        fit();
    }
};

} // namespace

class NotePopoverTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AnimationSwitch::setAnimationsDisabled(true); }

    void returnSavesAndInsertsNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("option") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("control") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("command") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier);
    }
    void returnSavesAndInsertsNothing()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        NoteHost host;
        QTest::keyClicks(host.editor(), QStringLiteral("buy milk"));
        QCOMPARE(host.notes.draft(), QStringLiteral("buy milk"));
        QTest::keyClick(host.editor(), Qt::Key(key), modifiers);
        QCOMPARE(host.notes.notes().size(), 1);
        QCOMPARE(host.notes.notes().first().text, QStringLiteral("buy milk"));
        QCOMPARE(host.editor()->toPlainText(), QString());
        QCOMPARE(host.notes.draft(), QString());
        QCOMPARE(host.view->rows().size(), 1);
    }

    void shiftReturnBreaksTheLine()
    {
        NoteHost host;
        QTest::keyClicks(host.editor(), QStringLiteral("one"));
        QTest::keyClick(host.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(host.editor(), QStringLiteral("two"));
        QCOMPARE(host.notes.draft(), QStringLiteral("one\ntwo"));
        QVERIFY(host.notes.notes().isEmpty());
        QTest::keyClick(host.editor(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QCOMPARE(host.notes.draft(), QStringLiteral("one\ntwo\n"));
    }

    void heldReturnSavesOnceAndRepeatsChangeNothing()
    {
        NoteHost host;
        QTest::keyClicks(host.editor(), QStringLiteral("note"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(host.editor(), &press);
        for (int i = 0; i < 3; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(host.editor(), &repeat);
        }
        QCOMPARE(host.notes.notes().size(), 1);
        QCOMPARE(host.editor()->toPlainText(), QString());
    }

    void returnOnAnEmptyDraftDoesNothing()
    {
        NoteHost host;
        QTest::keyClick(host.editor(), Qt::Key_Return);
        QTest::keyClicks(host.editor(), QStringLiteral("   "));
        QTest::keyClick(host.editor(), Qt::Key_Return);
        QVERIFY(host.notes.notes().isEmpty());
        QCOMPARE(host.editor()->toPlainText(), QStringLiteral("   "));
        QVERIFY(host.view->showsEmptyText());
    }

    void onlyTheUsersEditsWriteTheDraft()
    {
        NoteHost host;
        QTest::keyClicks(host.editor(), QStringLiteral("ab"));
        QCOMPARE(host.notes.draft(), QStringLiteral("ab"));
        QCOMPARE(host.draftWrites, 2);
        QCOMPARE(host.typed, 2);

        // The controller's own change is shown, not written back: no second typing reaction.
        host.notes.draft = QStringLiteral("restored\ntext");
        QCOMPARE(host.editor()->toPlainText(), QStringLiteral("restored\ntext"));
        QCOMPARE(host.draftWrites, 3);
        QCOMPARE(host.typed, 3);
        QCOMPARE(host.editor()->textCursor().position(), host.editor()->toPlainText().size());

        // A save empties the draft once; the editor follows without writing it again.
        host.notes.save();
        QCOMPARE(host.editor()->toPlainText(), QString());
        QCOMPARE(host.draftWrites, 4);
        QCOMPARE(host.typed, 3);
    }

    void aSavedNoteAppearsOnTopAndTheSaveButtonSaves()
    {
        NoteHost host;
        QVERIFY(host.view->showsEmptyText());
        host.saveNote(QStringLiteral("first"));
        QTest::keyClicks(host.editor(), QStringLiteral("second"));
        QTest::mouseClick(host.view->windowHandle(), Qt::LeftButton, {}, host.view->saveButton()->geometry().center());
        QCOMPARE(host.view->rows().size(), 2);
        QCOMPARE(host.view->rows().first()->note().text, QStringLiteral("second"));
        QCOMPARE(host.view->saveButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(host.editor()->focusPolicy(), Qt::ClickFocus);
    }

    // A save that could not reach the disk is told in red where the key hint is, until it can.
    void aSaveNoticeTakesTheHintsPlace()
    {
        NoteHost host;
        const QRectF header(0, 0, host.view->saveButton()->x(), host.view->saveButton()->geometry().bottom());
        const auto reds = [&] { return PixelProbe::count(PixelProbe::render(*host.view), header, PixelProbe::isReddish); };
        QCOMPARE(reds(), 0);
        host.notes.saveNotice = QStringLiteral("Can't save: the disk is full");
        QVERIFY(reds() > 30);
        host.notes.saveNotice = std::nullopt;
        QCOMPARE(reds(), 0);
    }

    void aLongNoteShowsOneLineUntilHovered()
    {
        NoteHost host;
        host.saveNote(QStringLiteral("<b>first</b> line\nsecond line\nthird line"));
        NoteRow* row = host.view->rows().first();
        QLabel* text = row->textLabel();
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(text->text(), QStringLiteral("<b>first</b> line\u2026"));
        const int collapsed = row->height();
        const int before = host.view->heightForWidth(410);

        QTest::mouseMove(host.view->windowHandle(), row->mapTo(host.view.get(), row->rect().center()));
        QCOMPARE(host.fx.model.expandedNoteID(), std::optional(row->note().id));
        QCOMPARE(text->text(), row->note().text);
        const int grown = host.view->heightForWidth(410) - before;
        QVERIFY2(grown >= 2 * QFontMetrics(text->font()).height() - 2, qPrintable(QString::number(grown)));
        QCOMPARE(row->height(), collapsed + grown);

        // Leaving for the editor collapses it again.
        QTest::mouseMove(host.view->windowHandle(), host.editor()->geometry().center());
        QCOMPARE(host.fx.model.expandedNoteID(), std::nullopt);
        QCOMPARE(row->height(), collapsed);
        QCOMPARE(text->text(), QStringLiteral("<b>first</b> line\u2026"));
    }

    // Hovered, a note shows as much as the list can hold from where the row begins, cut after
    // whole letters with an ellipsis that is in sight; collapsed, its first line. The saved note
    // keeps all of it.
    void aHugeNoteShowsWhatTheListCanHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("notesAbove");
        QString lines;
        for (int line = 0; line < 20000; ++line)
            lines += QStringLiteral("line %1 of a log\n").arg(line);
        QTest::newRow("20,000 lines") << lines.trimmed() << 0;
        QTest::newRow("20,000 lines, third row") << lines.trimmed() << 2;
        QTest::newRow("a megabyte line") << QStringLiteral("lorem ipsum dolor sit amet ").repeated(40000).trimmed() << 0;
        QTest::newRow("a megabyte line, second row")
            << QStringLiteral("lorem ipsum dolor sit amet ").repeated(40000).trimmed() << 1;
    }
    void aHugeNoteShowsWhatTheListCanHold()
    {
        QFETCH(QString, text);
        QFETCH(int, notesAbove);
        NoteHost host;
        host.saveNote(text);
        for (int i = 0; i < notesAbove; ++i)
            host.saveNote(QStringLiteral("short"));
        NoteRow* row = host.view->rows().at(notesAbove);
        const QChar ellipsis(0x2026);
        QVERIFY(row->textLabel()->text().endsWith(ellipsis));
        QVERIFY(row->textLabel()->text().size() < 200);

        host.hover(row);
        host.fit();
        QVERIFY(row->isExpanded());
        const QString shown = row->textLabel()->text();
        QVERIFY2(shown.endsWith(ellipsis) && text.startsWith(shown.chopped(1)), qPrintable(shown.right(20)));
        QVERIFY(shown.size() <= TextBound::panel().characters + 1);
        QVERIFY(shown.count(u'\n') < TextBound::panel().lines);
        // It ends where the list ends at the latest, its text not cut by its own edge: the "…" is
        // in sight.
        QLabel* label = row->textLabel();
        QVERIFY2(row->geometry().bottom() < host.view->list()->height(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(row->geometry().bottom()).arg(host.view->list()->height())));
        QVERIFY(host.view->height() < IslandMetrics::kPanelSize.height());
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(label->width())).arg(label->height())));
        QCOMPARE(host.notes.notes().at(notesAbove).text, text);
    }

    // A note reads in the order it was typed, whatever direction controls it holds; the editor
    // keeps them, since that is the user's own text being written.
    void directionControlsAreNotDrawn()
    {
        NoteHost host;
        const QString text = QStringLiteral("pay \u202Eeulb\u202C invoice\nsecond line");
        host.saveNote(text);
        NoteRow* row = host.view->rows().first();
        QCOMPARE(row->textLabel()->text(), QStringLiteral("pay eulb invoice\u2026"));
        host.hover(row);
        QCOMPARE(row->textLabel()->text(), QStringLiteral("pay eulb invoice\nsecond line"));
        QCOMPARE(host.notes.notes().first().text, text);

        host.notes.draft = QStringLiteral("a\u202Eb");
        QCOMPARE(host.editor()->toPlainText(), QStringLiteral("a\u202Eb"));
    }

    void deletingRemovesThatNoteOnly()
    {
        NoteHost host;
        host.saveNote(QStringLiteral("keep"));
        host.saveNote(QStringLiteral("drop"));
        QTest::keyClicks(host.editor(), QStringLiteral("draft"));
        host.fx.model.expandedNoteID = host.view->rows().first()->note().id;
        QTest::mouseClick(host.view->windowHandle(), Qt::LeftButton, {},
                          host.view->rows().first()->deleteButton()->mapTo(host.view.get(), QPoint(4, 8)));
        QCOMPARE(host.notes.notes().size(), 1);
        QCOMPARE(host.notes.notes().first().text, QStringLiteral("keep"));
        QCOMPARE(host.notes.draft(), QStringLiteral("draft"));
        QVERIFY(host.fx.model.expandedNoteID()); // stays until the next hover replaces it
        QCOMPARE(host.view->rows().size(), 1);

        host.notes.deleteNote(host.notes.notes().first());
        QVERIFY(host.view->showsEmptyText());
        QCOMPARE(host.editor()->toPlainText(), QStringLiteral("draft"));
    }

    // Thousands of notes: the card stays within the panel, rows are made for what is in view,
    // and the wheel reaches every note, which opens and goes like the first one.
    void aNoteFarDownTheListIsReachedOpenedAndDeleted()
    {
        NoteHost host;
        QList<QuickNote> list;
        for (int i = 0; i < 1500; ++i)
            list.append({QUuid::createUuid(), QStringLiteral("note %1").arg(i), host.fx.scheduler.wallNow()});
        host.notes.notes = list;
        host.fit();
        QVERIFY2(host.view->height() < IslandMetrics::kPanelSize.height(), qPrintable(QString::number(host.view->height())));
        QVERIFY(host.view->rows().size() < 100);
        QVERIFY(!host.inView(list.at(1200).id));

        for (int notch = 0; notch < 1500 && !host.inView(list.at(1200).id); ++notch)
            host.wheel(-1);
        QVERIFY(host.inView(list.at(1200).id));
        QVERIFY(host.view->rows().size() < 100);
        NoteRow* row = host.view->row(list.at(1200).id);
        QCOMPARE(row->textLabel()->text(), QStringLiteral("note 1200"));
        host.hover(row);
        QCOMPARE(host.fx.model.expandedNoteID(), std::optional(list.at(1200).id));
        QVERIFY(row->isExpanded());

        QTest::mouseClick(host.view->windowHandle(), Qt::LeftButton, {},
                          row->deleteButton()->mapTo(host.view.get(), row->deleteButton()->rect().center()));
        QCOMPARE(host.notes.notes().size(), 1499);
        QVERIFY(!host.notes.notes().contains(list.at(1200)));
        QCOMPARE(host.notes.notes().at(1200).text, QStringLiteral("note 1201"));
        // The neighbours close up under the pointer; the last note is reached too.
        QVERIFY(host.inView(list.at(1201).id));
        for (int notch = 0; notch < 1500 && !host.inView(list.last().id); ++notch)
            host.wheel(-1);
        QVERIFY(host.inView(list.last().id));
    }

    // However long the list, the last note opens in full where it lies, at the bottom of the
    // view, and the list scrolls so that all of it is in sight, under the pointer still; a
    // megabyte note opens to the view's height.
    void theLastNoteOpensInFullAndInView_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("huge");
        QTest::addColumn<bool>("animated");
        QTest::newRow("40 long notes") << 40 << false << false;
        QTest::newRow("40 long notes, springing open") << 40 << false << true;
        QTest::newRow("500 long notes") << 500 << false << false;
        QTest::newRow("10,000 long notes") << 10000 << false << false;
        QTest::newRow("10,000 notes, the last a megabyte") << 10000 << true << false;
    }
    void theLastNoteOpensInFullAndInView()
    {
        QFETCH(int, count);
        QFETCH(bool, huge);
        QFETCH(bool, animated);
        AnimationSwitch::setAnimationsDisabled(!animated);
        auto restore = qScopeGuard([] { AnimationSwitch::setAnimationsDisabled(true); });
        NoteHost host;
        QList<QuickNote> list;
        const QString lines = QStringLiteral("\nbuy milk\ncall the bank about the loan\nrenew the passport\nwater the plants");
        for (int i = 0; i < count; ++i)
            list.append({QUuid::createUuid(), QStringLiteral("note %1").arg(i) + lines, host.fx.scheduler.wallNow()});
        if (huge)
            list.last().text = QStringLiteral("lorem ipsum dolor sit amet ").repeated(40000).trimmed();
        host.notes.notes = list;
        host.fit();
        const QUuid last = list.last().id;
        host.wheel(-count); // far past the end: the list stops there
        QVERIFY(host.inView(last));
        NoteRow* row = host.view->row(last);
        RowViewport* view = host.view->list();
        QVERIFY(std::abs(row->geometry().bottom() + 1 - view->height()) <= 1);

        const QPoint pointer = row->mapTo(host.view.get(), row->rect().center());
        host.hover(row);
        host.fx.scheduler.advance(2.0);
        QCOMPARE(host.fx.model.expandedNoteID(), std::optional(last));
        QVERIFY(row->isExpanded());
        QLabel* label = row->textLabel();
        if (huge) {
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            QVERIFY2(row->height() > view->height() - 2 * QFontMetrics(label->font()).lineSpacing(),
                     qPrintable(QStringLiteral("%1 of %2").arg(row->height()).arg(view->height())));
        } else {
            QCOMPARE(label->text(), list.last().text);
            QVERIFY(std::abs(row->height() - row->expandedHeight(row->width())) <= 1);
        }
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(label->width())).arg(label->height())));
        QVERIFY2(host.inView(last), qPrintable(QStringLiteral("rows %1 to %2 of %3")
                                                   .arg(row->geometry().top())
                                                   .arg(row->geometry().bottom())
                                                   .arg(view->height())));
        QVERIFY(view->offset() == view->mostOffset());
        // The pointer is still on it: it stays open.
        QVERIFY(row->geometry().contains(view->mapFrom(host.view.get(), pointer)));
        QVERIFY(host.view->height() < IslandMetrics::kPanelSize.height());
    }

    // A free-spinning wheel over ten thousand notes: the steps that arrive before the next frame
    // move the list once, by all of them together, and the keys typed behind them are handled
    // as they come, the save reaching the store.
    void aBurstOfWheelStepsScrollsOnceAndTheKeysBehindItAreHandled()
    {
        NoteHost host;
        QList<QuickNote> list;
        for (int i = 0; i < 10000; ++i)
            list.append({QUuid::createUuid(), QStringLiteral("note %1").arg(i), host.fx.scheduler.wallNow()});
        host.notes.notes = list;
        host.fit();
        host.nextFrame();
        RowViewport* view = host.view->list();
        QSignalSpy scrolls(view, &RowViewport::scrolled);
        for (int step = 0; step < 3000; ++step)
            queueWheel(view, -1);
        const QString typed = QStringLiteral("typed after the burst");
        for (const QChar letter : typed) {
            QCoreApplication::postEvent(host.editor(), new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, letter));
            QCoreApplication::postEvent(host.editor(), new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, letter));
        }
        QCoreApplication::postEvent(host.editor(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(host.editor(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::sendPostedEvents();

        // Every key got through: the note is saved, the editor empty again.
        QCOMPARE(host.notes.notes().size(), 10001);
        QCOMPARE(host.notes.notes().first().text, typed);
        QCOMPARE(host.editor()->toPlainText(), QString());
        // The steps only gathered: nothing was laid out for them yet.
        QCOMPARE(scrolls.count(), 0);
        QCOMPARE(view->offset(), 0.0);

        host.nextFrame();
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(view->offset(), std::min(3000 * RowViewport::wheelStep, view->mostOffset()));
        QVERIFY(host.view->rows().size() < 100);
        // The rows made are those where the list now is.
        const double pitch = host.view->rows().first()->collapsedHeight(410) + 3;
        QVERIFY(host.inView(host.notes.notes().at(qsizetype((view->offset() + view->height() / 2) / pitch)).id));
        host.nextFrame();
        QCOMPARE(scrolls.count(), 1); // nothing more runs once the steps are spent
        QVERIFY(!host.fx.scheduler.frameTicker().isRunning());

        QTRY_VERIFY_WITH_TIMEOUT(!host.storedTexts().isEmpty() && host.storedTexts().first() == typed, 10000);
        QCOMPARE(host.storedTexts().size(), 10001);
    }

    void agesAreWorkedOutWhenDrawn_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("age");
        QTest::newRow("now") << 0 << "now";
        QTest::newRow("44 s") << 44 << "now";
        QTest::newRow("45 s") << 45 << "0m";
        QTest::newRow("a minute") << 60 << "1m";
        QTest::newRow("59 minutes") << 3599 << "59m";
        QTest::newRow("an hour") << 3600 << "1h";
        QTest::newRow("23 hours") << 86399 << "23h";
        QTest::newRow("a day") << 86400 << "1d";
        QTest::newRow("in the future") << -300 << "now";
    }
    void agesAreWorkedOutWhenDrawn()
    {
        QFETCH(int, seconds);
        QFETCH(QString, age);
        NoteHost host;
        host.saveNote(QStringLiteral("note"));
        QuickNote note = host.notes.notes().first();
        note.created = host.fx.scheduler.wallNow().addSecs(-seconds);
        host.notes.notes = QList<QuickNote>{note};
        QCOMPARE(host.view->rows().first()->ageText(), age);
    }
};

QTEST_MAIN(NotePopoverTest)
#include "tst_notepopover.moc"
