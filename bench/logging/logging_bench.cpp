// Measures what a logging call costs on the scanner's hot path.
#include "logging/log_core.hpp"
#include "logging/log_format.hpp"
#include "logging/logger.hpp"
#include "logging/sinks.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace gemsight::logging;

LogRecord sample_record() {
    LogRecord record;
    record.time = std::chrono::system_clock::now();
    record.level = LogLevel::SUCCESS;
    record.message = "这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。";
    record.message_is_markup = true;
    record.location = SourceLocation{"/src/scanner/grid_engine.cpp", 321, "void ScannerEngine::scan_page()"};
    return record;
}

void BM_FormatConsoleColoured(benchmark::State& state) {
    const auto record = sample_record();
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_record(record, CONSOLE_LOG_FORMAT, true));
    }
}
BENCHMARK(BM_FormatConsoleColoured);

void BM_FormatFilePlain(benchmark::State& state) {
    const auto record = sample_record();
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_record(record, FILE_LOG_FORMAT, false));
    }
}
BENCHMARK(BM_FormatFilePlain);

std::string costly_description() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "field_" + std::to_string(i) + ": value\n";
    }
    return text;
}

// A DEBUG call that no sink takes: the lazy form skips building the text, the eager form does not.
void BM_DebugBelowThresholdLazy(benchmark::State& state) {
    auto core = std::make_shared<LogCore>();
    std::FILE* null_stream = std::fopen("/dev/null", "w");
    core->add_sink(std::make_shared<StreamSink>(null_stream, std::string(CONSOLE_LOG_FORMAT), false),
                   LogLevel::INFO);
    const Logger log(core);
    for (auto _ : state) {
        log.opt({.lazy = true}).debug("profile: {}", [] { return costly_description(); });
    }
    std::fclose(null_stream);
}
BENCHMARK(BM_DebugBelowThresholdLazy);

void BM_DebugBelowThresholdEager(benchmark::State& state) {
    auto core = std::make_shared<LogCore>();
    std::FILE* null_stream = std::fopen("/dev/null", "w");
    core->add_sink(std::make_shared<StreamSink>(null_stream, std::string(CONSOLE_LOG_FORMAT), false),
                   LogLevel::INFO);
    const Logger log(core);
    for (auto _ : state) {
        log.debug("profile: {}", costly_description());
    }
    std::fclose(null_stream);
}
BENCHMARK(BM_DebugBelowThresholdEager);

// One record through the core to a file sink, flushed per record as in production.
void BM_InfoToFileSink(benchmark::State& state) {
    auto core = std::make_shared<LogCore>();
    const auto path = std::filesystem::temp_directory_path() / "gemsight_logging_bench.log";
    core->add_sink(std::make_shared<FileSink>(path, std::string(FILE_LOG_FORMAT)), LogLevel::TRACE);
    const Logger log(core);
    int i = 0;
    for (auto _ : state) {
        log.opt({.colors = true}).info("<green>识别完成</> essence {} score {:.3f}", ++i, 0.987);
    }
    core->remove_all_sinks();
    std::filesystem::remove(path);
}
BENCHMARK(BM_InfoToFileSink);

} // namespace

BENCHMARK_MAIN();
