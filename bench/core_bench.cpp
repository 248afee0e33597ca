// Benchmarks of the conversion core, each beside a baseline from the C library
// (or from the JSON library alone) on the same inputs. A closing table gives
// each benchmark's time as a ratio to its baseline ("X" against "baseline/X").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "arithmetic.h"
#include "conversion_command.h"
#include "field_set.h"
#include "json_lines.h"
#include "number_text.h"

using namespace velmora;

namespace {

// A short everyday input, so this pair of benchmarks shows the fixed cost of one parse, where the
// megabyte pair shows the cost per digit.
const std::string kShortText = "37.3";
// Built on the first call and then returned by reference, so later calls copy nothing. The length
// is exactly 2^20 characters: 2 for "0.", 2^20 - 3 zeros and the final 1.
const std::string& MegabyteText() {
  // A megabyte of fraction digits: "0.000…0001" (accepted, gives 0).
  static const std::string text = "0." + std::string((1 << 20) - 3, '0') + "1";
  return text;
}

// Must stay above kWatts and kExponent: constants at namespace scope in one file are initialised
// from top to bottom, and both of those parse their text with this separator.
const DecimalSeparator kDot = DecimalSeparator::Dot();

void NumberFromText_short(benchmark::State& state) {
  // DoNotOptimize makes the result count as used; without it the compiler could drop work whose
  // value nobody reads.
  for (auto _ : state) benchmark::DoNotOptimize(NumberFromText(kShortText, kDot));
}
void baseline_NumberFromText_short(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtold(kShortText.c_str(), nullptr));
}

void NumberFromText_1MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NumberFromText(MegabyteText(), kDot));
}
void baseline_NumberFromText_1MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtold(MegabyteText().c_str(), nullptr));
}

// About 10^0.7, the watts of 37 dBm. The text has 15 significant digits, as many as the baseline's
// "%.15Lg" prints.
const Extended kWatts = NumberFromText("5.01187233627272", kDot);
void NumberToText_(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NumberToText(kWatts, kDot));
}
void baseline_NumberToText_(benchmark::State& state) {
  char buf[40];
  // Converted once before the loop, so only the formatting is timed.
  const long double v = kWatts.Host();
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%.15Lg", v);
    benchmark::DoNotOptimize(buf);
  }
}

// The exponent that 37.3 dBm leads to: 37.3 / 10 - 3 = 0.73.
const Extended kExponent = NumberFromText("0.73", kDot);
void RaisePower_(benchmark::State& state) {
  const Extended ten = Extended::FromInt(10);
  for (auto _ : state) benchmark::DoNotOptimize(RaisePower(ten, kExponent));
}
void baseline_RaisePower_(benchmark::State& state) {
  // Not const on purpose: passing the variable itself to DoNotOptimize inside the loop makes the
  // compiler assume it may have changed, so it cannot compute the power once and reuse it.
  long double y = kExponent.Host();
  for (auto _ : state) {
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(std::pow(10.0L, y));
  }
}

void DecimalLogarithm_(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecimalLogarithm(kWatts));
}
void baseline_DecimalLogarithm_(benchmark::State& state) {
  // Left modifiable for the same reason as the exponent in baseline_RaisePower_.
  long double x = kWatts.Host();
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(std::log10(x));
  }
}

// Both rows: "37.3" dBm and "0.5" W.
void Conversion_two_rows(benchmark::State& state) {
  for (auto _ : state) {
    // A new field set for each iteration gives every conversion the same starting state; its
    // construction and the two presets are therefore part of the measured time.
    FieldSet fields;
    fields.Preset(FieldId::DbmInput, "37.3");
    fields.Preset(FieldId::WattInput, "0.5");
    RunConversion(fields, kDot);
    benchmark::DoNotOptimize(fields);
  }
}
void baseline_Conversion_two_rows(benchmark::State& state) {
  char watts[40], dbm[40];
  for (auto _ : state) {
    const long double d = std::strtold("37.3", nullptr);
    const long double w = std::strtold("0.5", nullptr);
    std::snprintf(watts, sizeof watts, "%.15Lg", std::pow(10.0L, d / 10 - 3));
    std::snprintf(dbm, sizeof dbm, "%.15Lg", 10 * std::log10(w * 1000));
    benchmark::DoNotOptimize(watts);
    benchmark::DoNotOptimize(dbm);
  }
}

// 100,000 mixed request lines: both rows, one row, messages and failures.
const std::vector<std::string>& MixedLines() {
  static const std::vector<std::string> lines = [] {
    // The fixed seed, and the single construction of the list, give both JSON benchmarks the same
    // lines.
    std::mt19937_64 rng(1);
    std::vector<std::string> out;
    for (int i = 0; i < 100000; ++i) {
      char dbm[32], watts[32];
      // Both numbers are drawn for every line, even where the case below ignores them, so changing
      // one case's text does not shift the random values of the lines after it.
      std::snprintf(dbm, sizeof dbm, "%.4f", std::uniform_real_distribution<>(-200, 200)(rng));
      // The exponent is uniform, not the value, so small and large powers are equally frequent:
      // from about 9.4e-14 to 1.1e13, partly in exponent notation.
      std::snprintf(watts, sizeof watts, "%.6g", std::exp(std::uniform_real_distribution<>(-30, 30)(rng)));
      // Remainders 0 to 4 take 12,500 lines each; 5, 6 and 7 fall to the default, which gives
      // 37,500 lines with both rows filled.
      switch (i % 8) {
        case 0: out.push_back(std::string("{\"dbm_in\":\"") + dbm + "\"}"); break;
        case 1: out.push_back(std::string("{\"watt_in\":\"") + watts + "\"}"); break;
        case 2: out.push_back("{\"dbm_in\":\"12000\",\"watt_in\":\"1\"}"); break;
        case 3: out.push_back(std::string("{\"dbm_in\":\"") + dbm + "\",\"watt_in\":\"-1\"}"); break;
        case 4: out.push_back("{\"watt_in\":\"abc\",\"watt_out\":\"old\"}"); break;
        default: out.push_back(std::string("{\"dbm_in\":\"") + dbm + "\",\"watt_in\":\"" + watts + "\"}");
      }
    }
    return out;
  }();
  return lines;
}

void JsonLines_100k(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : MixedLines()) benchmark::DoNotOptimize(AnswerJsonLine(line, kDot));
  }
  // One iteration answers the whole list, so the item count is iterations times lines and the
  // console's rate is in lines per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(MixedLines().size()));
}
void baseline_JsonLines_100k(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : MixedLines()) {
      // Parses and writes back without converting, which leaves the cost of the JSON library
      // alone.
      benchmark::DoNotOptimize(nlohmann::json::parse(line).dump());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(MixedLines().size()));
}

}  // namespace

// The registered name is the function's name, and RatioReporter finds a baseline by putting
// "baseline_" before it. Rename both functions of a pair together, or the pair drops out of the
// closing table.
BENCHMARK(NumberFromText_short);
BENCHMARK(baseline_NumberFromText_short);
BENCHMARK(NumberFromText_1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_NumberFromText_1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberToText_);
BENCHMARK(baseline_NumberToText_);
BENCHMARK(RaisePower_);
BENCHMARK(baseline_RaisePower_);
BENCHMARK(DecimalLogarithm_);
BENCHMARK(baseline_DecimalLogarithm_);
BENCHMARK(Conversion_two_rows);
BENCHMARK(baseline_Conversion_two_rows);
BENCHMARK(JsonLines_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_JsonLines_100k)->Unit(benchmark::kMillisecond);

namespace {

// Console output as usual, then each benchmark against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Leaves out aggregates such as mean and median, which repetitions add, and runs without
      // iterations, which would divide by zero below.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // The accumulated time is in seconds over all iterations: 0.5 s over 1,000,000 iterations
      // gives 500 ns. The unit chosen at registration does not matter here. Repetitions share a
      // name, so the last one stays.
      nsPerIteration_[run.benchmark_name()] = run.real_accumulated_time * 1e9 / run.iterations;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %14s %14s %8s\n", "benchmark", "ns/iteration", "baseline ns", "ratio");
    for (const auto& [name, ns] : nsPerIteration_) {
      if (name.starts_with("baseline_")) continue;
      auto base = nsPerIteration_.find("baseline_" + name);
      // A filter on the command line can select a benchmark without its baseline; it then gets no
      // row.
      if (base == nsPerIteration_.end()) continue;
      // A ratio above 1 means slower than the baseline: 300 ns against 150 ns prints 2.00.
      std::printf("%-28s %14.1f %14.1f %8.2f\n", name.c_str(), ns, base->second, ns / base->second);
    }
  }

 private:
  std::map<std::string, double> nsPerIteration_;
};

}  // namespace

int main(int argc, char** argv) {
  fpu::Initialise();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv, so whatever is left is a mistake and ends
  // the program before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // The reporter passed here replaces the library's default one, which is why RatioReporter calls
  // ConsoleReporter for the usual output.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
