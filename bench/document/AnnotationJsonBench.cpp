// Encoding and decoding one document of 200 annotations.
//
//   Annotation/*  our coding: Annotation::toJson + dump, and parse + Annotation::fromJson (strict
//                 types, omissions, legacy keys and bounds included).
//   RapidJSON/*   the same document text through RapidJSON's DOM: parse and serialise only,
//                 without mapping to a record, as the floor a generic JSON library reaches.

#include "RandomAnnotation.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using namespace pictavo;

namespace {
const std::vector<Annotation> &document() {
    static const std::vector<Annotation> annotations = [] {
        std::mt19937_64 rng(200);
        std::vector<Annotation> list;
        for (int i = 0; i < 200; ++i)
            list.push_back(test::randomAnnotation(rng));
        return list;
    }();
    return annotations;
}

std::string encodeDocument() {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto &a : document())
        array.push_back(a.toJson());
    return array.dump();
}

void Annotation_Encode(benchmark::State &state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = encodeDocument();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

void Annotation_Decode(benchmark::State &state) {
    const std::string text = encodeDocument();
    for (auto _ : state) {
        const auto array = nlohmann::json::parse(text);
        std::vector<Annotation> out;
        out.reserve(array.size());
        for (const auto &j : array)
            out.push_back(Annotation::fromJson(j));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}

void RapidJSON_Encode(benchmark::State &state) {
    const std::string text = encodeDocument();
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}

void RapidJSON_Decode(benchmark::State &state) {
    const std::string text = encodeDocument();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        benchmark::DoNotOptimize(doc.IsArray());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
} // namespace

BENCHMARK(Annotation_Encode);
BENCHMARK(RapidJSON_Encode);
BENCHMARK(Annotation_Decode);
BENCHMARK(RapidJSON_Decode);
BENCHMARK_MAIN();
