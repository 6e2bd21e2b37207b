// Repaint time of Chart1 at its designed size (753 × 289) holding 10^3 .. 10^7 points.
//
// RepaintAfterDataChange: a series' revision moved, so the bounds are scanned and the picture
// rebuilt (the case after every action). RepaintAfterZoom: the ranges changed, bounds cached.
// RepaintCached: nothing changed, the cached picture is copied (a rubber band frame).

#include "ui/chart/Chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace zeltrovan::ui {
namespace {

constexpr TColour kRed{255, 0, 0};

// A noisy sine sampled evenly, as a measurement file would give it.
TSeries NoisySine(std::int64_t count);
}}
zeltrovan::TSeries NoisySineX(std::int64_t count) { return zeltrovan::ui::NoisySine(count); }
namespace zeltrovan::ui { namespace {
TSeries NoisySine(std::int64_t count) {
    TSeries series(kRed);
    series.Reserve(static_cast<std::size_t>(count));
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 0.1);
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count) * 100;
        series.Add(t, std::sin(t / 3) + noise(random), kRed);
    }
    return series;
}

struct TChart1 {
    explicit TChart1(std::int64_t count) : Series(NoisySine(count)) {
        Chart.resize(753, 289);
        Chart.SetGradient(QColor(255, 255, 128), QColor(255, 128, 192));
        Chart.SetBottomAxis({QStringLiteral("Время"), QString(), 0, 10});
        Chart.SetLeftAxis({QStringLiteral("Функция"), QStringLiteral("#######0.00###"), 0.01, 15});
        Chart.AddSeries(&Series, TSeriesKind::Line);
        Painter.begin(&Target);
        Chart.Draw(Painter, Target.rect());
    }

    TSeries Series;
    TChart Chart;
    QImage Target{753, 289, QImage::Format_RGB32};
    QPainter Painter;
};

void RepaintAfterDataChange(benchmark::State& state) {
    TChart1 chart(state.range(0));
    const std::size_t last = chart.Series.Count() - 1;
    const double x = chart.Series.X(last), y = chart.Series.Y(last);
    for (auto _ : state) {
        chart.Series.Delete(last);
        chart.Series.Add(x, y, kRed);
        chart.Chart.Draw(chart.Painter, chart.Target.rect());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RepaintAfterZoom(benchmark::State& state) {
    TChart1 chart(state.range(0));
    bool decimalPoint = false;
    for (auto _ : state) {
        // A setting change invalidates the picture just as a zoom does, without moving the view.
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

BENCHMARK(RepaintAfterDataChange)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintAfterZoom)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintCached)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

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
#include "ui/chart/LineRaster.h"
namespace zeltrovan::ui { namespace {
void RasterOnly(benchmark::State& state) {
    using namespace zeltrovan; using namespace zeltrovan::ui;
    TSeries s = NoisySineX(state.range(0));
    std::vector<std::uint32_t> px(753 * 289);
    TPixelCanvas canvas(px.data(), 753, {57, 11, 737, 246});
    TScaleMap xm({0, 100}, 60, 734), ym({-1.6, 1.6}, 243, 14);
    for (auto _ : state) RasteriseLineSeries(s, xm, ym, 2, canvas);
}
BENCHMARK(RasterOnly)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
void RasterChartSeries(benchmark::State& state) {
    using namespace zeltrovan; using namespace zeltrovan::ui;
    TChart1 chart(state.range(0));
    std::vector<std::uint32_t> px(753 * 289);
    TPixelCanvas canvas(px.data(), 753, {57, 11, 737, 246});
    TScaleMap xm({0, 100}, 60, 734), ym({-1.6, 1.6}, 243, 14);
    for (auto _ : state) RasteriseLineSeries(chart.Series, xm, ym, 2, canvas);
}
BENCHMARK(RasterChartSeries)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
void RasterQImage(benchmark::State& state) {
    using namespace zeltrovan; using namespace zeltrovan::ui;
    TSeries s = NoisySineX(state.range(0));
    QImage image(753, 289, QImage::Format_RGB32);
    TPixelCanvas canvas(reinterpret_cast<std::uint32_t*>(image.bits()), 753, {57, 11, 737, 246});
    TScaleMap xm({0, 100}, 60, 734), ym({-1.6, 1.6}, 243, 14);
    for (auto _ : state) RasteriseLineSeries(s, xm, ym, 2, canvas);
}
BENCHMARK(RasterQImage)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
}
}
