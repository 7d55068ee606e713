// Long outside text in the island on this machine: how long the main thread is busy when a view
// that shows it opens, is hovered or expands.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/release bench_long_text
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_long_text
//
// Each figure is the wall time of one step, from the change to the island repainted with it,
// all on the main thread: it is the stall a window manager's ping would see. The whole island
// view is built over the tests' fakes, at the screen's device pixel ratio (QT_SCALE_FACTOR=2 for
// ratio 2), with animations jumping to their ends. `worst_ms` is the longest step. Target: every
// step well under 250 ms.
//
// CardExpand/text: the collapsed island expanded on the now-playing card whose title is the text.
// NoteFacetOpen/text: the Note facet opened on the expanded island with one saved note.
// NoteRowHover/text: that note's row hovered open (its full text shown) on the open facet.
// ClipboardFacetOpen/text: the Clipboard facet opened with one text entry.
// Texts: 0 a short line; 1 one line of 1 MB; 2 20,000 short lines; 3 "Z" and 100,000 combining
// marks (one grapheme cluster); 4 64 short lines, a note that fills the panel: the island grows
// to the panel's height when it opens, and repainting its aura and body at that size is most of
// what a hover of 1 and 2 costs too.

#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "controllers/NowPlayingController.h"
#include "core/Animation.h"
#include "facets/NoteRow.h"
#include "island/IslandView.h"
#include "model/IslandFacet.h"
#include "paint/Fonts.h"
#include "support/IslandTestServices.h"
#include "support/PlayingSnapshot.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

enum class Text { shortLine, megabyteLine, manyLines, combiningMarks, panelOfLines };

QString hostileText(Text kind)
{
    switch (kind) {
    case Text::shortLine:
        return QStringLiteral("Call back about the invoice, then the train times");
    case Text::megabyteLine: {
        const QString words = QStringLiteral("lorem ipsum dolor sit amet ");
        return words.repeated(1024 * 1024 / words.size());
    }
    case Text::manyLines:
    case Text::panelOfLines: {
        QString text;
        const int lines = kind == Text::manyLines ? 20000 : 64;
        for (int line = 0; line < lines; ++line)
            text += QStringLiteral("line %1 of a note pasted from a log file\n").arg(line);
        return text;
    }
    case Text::combiningMarks:
        return QStringLiteral("Z") + QString(100000, QChar(0x0301));
    }
    return {};
}

double millisecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The whole island view, shown the size of the panel, over the tests' fakes.
struct Island {
    IslandModelFixture fixture;
    IslandView view{fixture.views()};

    Island()
    {
        fixture.settings.quickNoteTimestamp = false;
        fixture.settings.quickNoteSaveLocation = QStringLiteral("onmymac");
        fixture.scheduler.runDue(); // the notes controller takes its settings on the next turn
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        settle();
    }

    /// Runs what is due and what the event loop holds, then paints the window as it is now.
    void settle()
    {
        // Twice: the island grows to the height its new content reports on the first pass.
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            fixture.scheduler.advance(2);
            QCoreApplication::processEvents();
        }
        view.repaint();
    }
    void expand()
    {
        fixture.model.setState(IslandState::expanded);
        settle();
    }
    void collapse()
    {
        view.facet = std::nullopt;
        fixture.model.setState(IslandState::idle);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void saveNote(const QString& text)
    {
        NoteController& notes = fixture.model.note();
        notes.draft = text;
        notes.save();
    }
    void open(IslandFacet facet)
    {
        view.facet = facet;
        settle();
    }
};

/// Times `step` once per iteration after `prepare`, untimed, and reports the longest.
void timeSteps(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& step)
{
    double worst = 0;
    for (auto _ : state) {
        prepare();
        const double milliseconds = millisecondsOf(step);
        worst = std::max(worst, milliseconds);
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["worst_ms"] = worst;
}

void CardExpand(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(true);
    Island island;
    island.fixture.model.nowPlaying().snapshot = playingSnapshot(hostileText(Text(state.range(0))));
    island.settle();
    timeSteps(
        state, [&] { island.collapse(); }, [&] { island.expand(); });
}

void NoteFacetOpen(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(true);
    Island island;
    island.saveNote(hostileText(Text(state.range(0))));
    timeSteps(
        state, [&] { island.collapse(), island.expand(); }, [&] { island.open(IslandFacet::note); });
}

void NoteRowHover(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(true);
    Island island;
    island.saveNote(hostileText(Text(state.range(0))));
    island.expand();
    island.open(IslandFacet::note);
    auto row = [&] { return island.view.findChild<NoteRow*>(); };
    timeSteps(
        state,
        [&] {
            row()->onLeave();
            island.settle();
        },
        [&] {
            row()->onEnter();
            island.settle();
        });
    state.counters["expanded"] = row()->isExpanded();
}

void ClipboardFacetOpen(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(true);
    Island island;
    island.fixture.model.clipboard().configure(30, true, 0.8);
    island.fixture.model.clipboard().insert(ClipItem{QUuid::createUuid(), ClipKind::text,
                                                     hostileText(Text(state.range(0))), std::nullopt,
                                                     QDateTime::currentDateTimeUtc(), false});
    timeSteps(
        state, [&] { island.collapse(), island.expand(); }, [&] { island.open(IslandFacet::clipboard); });
}

void texts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("text")->DenseRange(0, 4)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(CardExpand)->Apply(texts);
BENCHMARK(NoteFacetOpen)->Apply(texts);
BENCHMARK(NoteRowHover)->Apply(texts);
BENCHMARK(ClipboardFacetOpen)->Apply(texts);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Fonts::registerInter();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
