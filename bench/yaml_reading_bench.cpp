// Reading YAML: the program's own logging document (the built-in default,
// as a user would write it to a file) and a document of 1 MiB, the most
// the reader takes, of nested mappings, sequences, flow collections and
// scalars of every style.
//
//     yaml_reading_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>

#include "Core/Logging/configure_logging.hpp"
#include "Core/Yaml/dump_formatted_yaml.hpp"
#include "Core/Yaml/yaml_reader.hpp"

namespace {

std::string logging_document() {
    return Core::Yaml::dump_formatted_yaml(Core::Logging::default_logging_config("DEBUG")) + "\n";
}

/// One entry of the large document; `i` makes each key different.
std::string entry(size_t i) {
    const std::string n = std::to_string(i);
    return "item" + n + ":\n" + "  name: 'entry " + n + "'\n" + "  size: " + n + "\n" +
           "  ratio: " + n + ".25\n" + "  enabled: true\n" + "  path: \"C:\\\\data\\\\file" + n +
           ".bin\"\n" + "  tags: [alpha, beta, \"gamma " + n + "\", {k: v}]\n" + "  parts:\n" +
           "    - id: " + n + "\n" + "      note: ~\n" + "    - plain text that goes on\n" +
           "      over two lines\n" + "  text: |\n" + "    first line " + n + "\n" +
           "    second line\n" + "  # a comment\n" + "  folded: >-\n" + "    folded " + n + "\n" +
           "    text\n";
}

std::string large_document() {
    const size_t limit = Core::Yaml::YamlLimits{}.max_text_size;
    std::string text;
    for (size_t i = 0;; ++i) {
        std::string next = entry(i);
        if (text.size() + next.size() > limit) break;
        text += next;
    }
    return text;
}

void read(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto value = Core::Yaml::load_yaml(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void logging(benchmark::State& state) {
    static const std::string text = logging_document();
    read(state, text);
}

void one_mebibyte(benchmark::State& state) {
    static const std::string text = large_document();
    read(state, text);
}

BENCHMARK(logging);
BENCHMARK(one_mebibyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
