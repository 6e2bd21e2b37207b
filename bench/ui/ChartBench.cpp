// Repaint time of Chart1 at its designed size (753 × 289) holding 10^3 .. 10^7 points.
//
// RepaintAfterDataChange: a series' revision moved, so the bounds are scanned and the picture
// rebuilt (the case after every action). RepaintAfterSettingChange: the picture is rebuilt from
// the cached bounds, as after a zoom or scroll step.
// RepaintCached: nothing changed, the cached picture is copied (a rubber band frame).
// For scale on a noisy machine, side by side: ReadPoints, one plain pass over the y values (the
// floor for any repaint that looks at every point), and DrawEachPoint, the same picture's
// series drawn with one QPainter call a segment and a marker.
// Times are wall-clock: the bounds scan and the rasteriser spread over threads.

#include "ui/WindowCharts.h"
#include "ui/chart/Chart.h"
#include "ui/chart/VectorState.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace zeltrovan::ui {
namespace {

constexpr TColour Red{255, 0, 0};

// A noisy sine sampled evenly, as a measurement file would give it.
TSeries NoisySine(std::int64_t count) {
    TSeries series(Red);
    series.Reserve(static_cast<std::size_t>(count));
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 0.1);
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count) * 100;
        series.Add(t, std::sin(t / 3) + noise(random), Red);
    }
    return series;
}

struct TChart1 {
    explicit TChart1(std::int64_t count) : Series(NoisySine(count)) {
        Chart.resize(Chart1Geometry.size());
        SetUpChart1(Chart, Series);
        Painter.begin(&Target);
        Chart.Draw(Painter, Target.rect());
    }

    TSeries Series;
    TChart Chart;
    QImage Target{Chart1Geometry.size(), QImage::Format_RGB32};
    QPainter Painter;
};

void RepaintAfterDataChange(benchmark::State& state) {
    TChart1 chart(state.range(0));
    const std::size_t last = chart.Series.Count() - 1;
    const double x = chart.Series.X(last), y = chart.Series.Y(last);
    for (auto _ : state) {
        chart.Series.Truncate(last);
        chart.Series.Add(x, y, Red);
        chart.Chart.Draw(chart.Painter, chart.Target.rect());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RepaintAfterSettingChange(benchmark::State& state) {
    TChart1 chart(state.range(0));
    bool decimalPoint = false;
    for (auto _ : state) {
        decimalPoint = !decimalPoint;
        chart.Chart.SetNumberSeparators(decimalPoint ? QChar('.') : QChar(','), QChar(' '));
        chart.Chart.Draw(chart.Painter, chart.Target.rect());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RepaintCached(benchmark::State& state) {
    TChart1 chart(state.range(0));
    for (auto _ : state) {
        chart.Chart.Draw(chart.Painter, chart.Target.rect());
    }
}

void ReadPoints(benchmark::State& state) {
    const TSeries series = NoisySine(state.range(0));
    for (auto _ : state) {
        // As the chart's own loops do, after Qt's painting.
        ClearUpperVectorState();
        // Four sums, so the pass is bound by memory, not by one chain of additions.
        const auto ys = series.YValues();
        double sums[4] = {};
        for (std::size_t i = 0; i + 4 <= ys.size(); i += 4) {
            sums[0] += ys[i];
            sums[1] += ys[i + 1];
            sums[2] += ys[i + 2];
            sums[3] += ys[i + 3];
        }
        benchmark::DoNotOptimize(sums);
    }
}

void DrawEachPoint(benchmark::State& state) {
    TChart1 chart(state.range(0));
    const TSeries& series = chart.Series;
    const QPointF first = chart.Chart.ValueToPixel(0, 0);
    const QPointF unit = chart.Chart.ValueToPixel(1, 1) - first;
    const auto at = [&](std::size_t i) {
        return first + QPointF(series.X(i) * unit.x(), series.Y(i) * unit.y());
    };
    for (auto _ : state) {
        chart.Painter.setPen(Qt::red);
        for (std::size_t i = 0; i + 1 < series.Count(); ++i) {
            chart.Painter.drawLine(at(i), at(i + 1));
        }
        for (std::size_t i = 0; i < series.Count(); ++i) {
            const QPointF centre = at(i);
            chart.Painter.fillRect(QRectF(centre.x() - 2, centre.y() - 2, 5, 5), Qt::red);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Point counts from a small file to a large one, timed on the wall clock.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(RepaintAfterDataChange)->Apply(Sizes);
BENCHMARK(RepaintAfterSettingChange)->Apply(Sizes);
BENCHMARK(RepaintCached)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadPoints)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawEachPoint)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zeltrovan::ui

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
