// SPDX-License-Identifier: MIT
// The main of the benchmarks that show windows: the application object comes first.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "ui/look.hpp"

int main(int argc, char** argv) {
  // Headless unless told otherwise; the fixed layouts are drawn at 96 dpi, scale 1.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  brismont::ui::apply_look(app);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
