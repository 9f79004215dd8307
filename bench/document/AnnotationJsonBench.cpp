// Encoding and decoding one document of N annotations (N = 10, 200 and 1000), ours next to
// RapidJSON over the same document text.
//
//   Annotation_Encode       records -> text: Annotation::listToJsonText (what the document save
//                           path writes; the bytes of toJson().dump()).
//   Annotation_EncodeTree   the same text through the toJson() tree and dump().
//   RapidJSON_Encode        RapidJSON's DOM of that very text serialised by its Writer: the floor
//                           of a generic library, with no records to walk.
//   Annotation_Decode       text -> records: Annotation::listFromJsonText (strict types, omissions,
//                           legacy keys and bounds included).
//   Annotation_DecodeTree   the same through nlohmann::json::parse and fromJson().
//   RapidJSON_Decode        RapidJSON's DOM parse of the same text with its default flags (numbers
//                           may be off in the last bit), and with kParseFullPrecisionFlag, which
//                           reads every number exactly as our reader must.
//   Payload_Decode          what opening a document reads: EditablePayload::fromJsonText of a
//                           document holding the N annotations and 256 KB of base image (read as
//                           base64, which RapidJSON's side leaves a string).
//   RapidJSON_DecodePayload RapidJSON's DOM parse of that document's text (default flags).
//   Simdjson_Dom            the first stage of Annotation_Decode alone: the text copied behind
//                           simdjson's padding and parsed into its DOM, as our reader does it.
//   Simdjson_DomWalk        that, then a bare walk touching every key and value of the DOM with
//                           no records made: what any reader of the DOM pays before its own work.
//   Simdjson_TapeWalk       the same walk over the DOM's tape words read directly (the document's
//                           public tape and string buffer), with no element or iterator objects:
//                           what those layers cost a reader is the difference to DomWalk.
//   Simdjson_OnDemandWalk   the same text walked once with simdjson's On-Demand API, every value
//                           consumed (numbers read, strings unescaped) and no DOM built: the floor
//                           of a reader that decodes values as the walk meets them.
//
// The "bytes" counter is the length of the text each side writes or reads. Freed memory stays
// with the process (no mmap for large blocks, no trimming), so that no side pays page faults for
// the same megabytes again in every iteration and the order of the runs does not matter.

#include "RandomAnnotation.h"
#include "document/payload/EditablePayload.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>

using namespace pictavo;

namespace {

const std::vector<Annotation> &document(std::int64_t count) {
    static std::map<std::int64_t, std::vector<Annotation>> documents;
    auto &list = documents[count];
    if (list.empty()) {
        std::mt19937_64 rng(200);
        for (std::int64_t i = 0; i < count; ++i)
            list.push_back(test::randomAnnotation(rng));
    }
    return list;
}

const std::string &documentText(std::int64_t count) {
    static std::map<std::int64_t, std::string> texts;
    auto &text = texts[count];
    if (text.empty())
        text = Annotation::listToJsonText(document(count));
    return text;
}

const std::string &payloadText(std::int64_t count) {
    static std::map<std::int64_t, std::string> texts;
    auto &text = texts[count];
    if (text.empty()) {
        EditablePayload p;
        std::mt19937_64 rng(201);
        p.baseImagePNG.resize(256 << 10);
        for (char &c : p.baseImagePNG)
            c = static_cast<char>(rng());
        p.basePointWidth = 1440;
        p.basePointHeight = 900;
        p.annotations = document(count);
        text = p.toJsonText();
    }
    return text;
}

void report(benchmark::State &state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Annotation_Encode(benchmark::State &state) {
    const auto &list = document(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = Annotation::listToJsonText(list);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    report(state, bytes);
}

void Annotation_EncodeTree(benchmark::State &state) {
    const auto &list = document(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto &a : list)
            array.push_back(a.toJson());
        std::string text = array.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    report(state, bytes);
}

void RapidJSON_Encode(benchmark::State &state) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(documentText(state.range(0)).c_str());
    std::size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    report(state, bytes);
}

void Annotation_Decode(benchmark::State &state) {
    const std::string &text = documentText(state.range(0));
    for (auto _ : state) {
        auto list = Annotation::listFromJsonText(text);
        benchmark::DoNotOptimize(list);
    }
    report(state, text.size());
}

void Annotation_DecodeTree(benchmark::State &state) {
    const std::string &text = documentText(state.range(0));
    for (auto _ : state) {
        const auto array = nlohmann::json::parse(text);
        std::vector<Annotation> out;
        out.reserve(array.size());
        for (const auto &j : array)
            out.push_back(Annotation::fromJson(j));
        benchmark::DoNotOptimize(out);
    }
    report(state, text.size());
}

template <unsigned Flags> void RapidJSON_Decode(benchmark::State &state) {
    const std::string &text = documentText(state.range(0));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse<Flags>(text.c_str());
        benchmark::DoNotOptimize(doc.IsArray());
    }
    report(state, text.size());
}

void Payload_Decode(benchmark::State &state) {
    const std::string &text = payloadText(state.range(0));
    for (auto _ : state) {
        EditablePayload p = EditablePayload::fromJsonText(text);
        benchmark::DoNotOptimize(p);
    }
    report(state, text.size());
}

void RapidJSON_DecodePayload(benchmark::State &state) {
    const std::string &text = payloadText(state.range(0));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    report(state, text.size());
}

// The text parsed into simdjson's DOM the way the reader parses it (JsonReadDom.cpp).
simdjson::dom::element parseDom(simdjson::dom::parser &parser, std::string &padded,
                                const std::string &text) {
    padded.assign(text);
    padded.append(simdjson::SIMDJSON_PADDING, ' ');
    simdjson::dom::element root;
    if (parser.parse(padded.data(), text.size(), false).get(root) != simdjson::SUCCESS)
        std::abort(); // the writer's text is JSON
    return root;
}

void Simdjson_Dom(benchmark::State &state) {
    const std::string &text = documentText(state.range(0));
    simdjson::dom::parser parser;
    std::string padded;
    parseDom(parser, padded, text); // the buffers sized once, as the reader's kept parser has them
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDom(parser, padded, text));
    report(state, text.size());
}

// Every value of `e` touched once: numbers summed, key and string lengths counted.
double walk(simdjson::dom::element e, std::size_t &bytes) {
    double sum = 0;
    switch (e.type()) {
    case simdjson::dom::element_type::ARRAY:
        for (const auto x : simdjson::dom::array(e))
            sum += walk(x, bytes);
        break;
    case simdjson::dom::element_type::OBJECT:
        for (const auto field : simdjson::dom::object(e)) {
            bytes += field.key.size();
            sum += walk(field.value, bytes);
        }
        break;
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
        sum += e.get_double().value_unsafe();
        break;
    case simdjson::dom::element_type::STRING:
        bytes += e.get_string().value_unsafe().size();
        break;
    default:
        break;
    }
    return sum;
}

// The walk of `walk` over the tape words of the parse: every string (keys too) counted, every
// number summed, in text order.
double walkTape(const simdjson::dom::document &doc, std::size_t &bytes) {
    const std::uint64_t *tape = doc.tape.get();
    const std::uint8_t *strings = doc.string_buf.get();
    const std::size_t end = tape[0] & simdjson::internal::JSON_VALUE_MASK; // the closing root word
    double sum = 0;
    for (std::size_t i = 1; i < end;) {
        const std::uint64_t word = tape[i];
        switch (static_cast<char>(word >> 56)) {
        case '"': {
            std::uint32_t length;
            std::memcpy(&length, strings + (word & simdjson::internal::JSON_VALUE_MASK),
                        sizeof length);
            bytes += length;
            ++i;
            break;
        }
        case 'l':
            sum += static_cast<double>(static_cast<std::int64_t>(tape[i + 1]));
            i += 2;
            break;
        case 'u':
            sum += static_cast<double>(tape[i + 1]);
            i += 2;
            break;
        case 'd': {
            double d;
            std::memcpy(&d, &tape[i + 1], sizeof d);
            sum += d;
            i += 2;
            break;
        }
        default: // brackets, true, false, null
            ++i;
            break;
        }
    }
    return sum;
}

// The document parsed as the reader parses it, then walked by `walkParse(parser, root, bytes)`.
template <class W> void timeWalk(benchmark::State &state, W &&walkParse) {
    const std::string &text = documentText(state.range(0));
    simdjson::dom::parser parser;
    std::string padded;
    parseDom(parser, padded, text);
    for (auto _ : state) {
        std::size_t bytes = 0;
        benchmark::DoNotOptimize(walkParse(parser, parseDom(parser, padded, text), bytes));
        benchmark::DoNotOptimize(bytes);
    }
    report(state, text.size());
}

void Simdjson_DomWalk(benchmark::State &state) {
    timeWalk(state, [](simdjson::dom::parser &, simdjson::dom::element root, std::size_t &bytes) {
        return walk(root, bytes);
    });
}

void Simdjson_TapeWalk(benchmark::State &state) {
    {
        // Both walks see the same document: the same bytes, the same sum (added up in another
        // order: the element walk sums each array and object first).
        simdjson::dom::parser parser;
        std::string padded;
        std::size_t viaElements = 0, viaTape = 0;
        const double a = walk(parseDom(parser, padded, documentText(state.range(0))), viaElements);
        const double b = walkTape(parser.doc, viaTape);
        if (viaElements != viaTape || std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(a)))
            std::abort();
    }
    timeWalk(state, [](simdjson::dom::parser &parser, simdjson::dom::element, std::size_t &bytes) {
        return walkTape(parser.doc, bytes);
    });
}

// Every value of `v` consumed in text order, as `walk` does over the DOM; false on any error.
bool walkOnDemand(simdjson::ondemand::value v, double &sum, std::size_t &bytes) {
    simdjson::ondemand::json_type type;
    if (v.type().get(type))
        return false;
    switch (type) {
    case simdjson::ondemand::json_type::array: {
        simdjson::ondemand::array list;
        if (v.get_array().get(list))
            return false;
        for (auto x : list) {
            simdjson::ondemand::value e;
            if (x.get(e) || !walkOnDemand(e, sum, bytes))
                return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object fields;
        if (v.get_object().get(fields))
            return false;
        for (auto field : fields) {
            std::string_view key;
            simdjson::ondemand::value value;
            if (field.unescaped_key().get(key) || field.value().get(value))
                return false;
            bytes += key.size();
            if (!walkOnDemand(value, sum, bytes))
                return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::number: {
        double d;
        if (v.get_double().get(d))
            return false;
        sum += d;
        return true;
    }
    case simdjson::ondemand::json_type::string: {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        bytes += s.size();
        return true;
    }
    case simdjson::ondemand::json_type::boolean: {
        bool b;
        return !v.get_bool().get(b);
    }
    case simdjson::ondemand::json_type::null:
        return v.is_null();
    }
    return false;
}

void Simdjson_OnDemandWalk(benchmark::State &state) {
    const std::string &text = documentText(state.range(0));
    simdjson::ondemand::parser parser;
    std::string padded;
    const auto run = [&](std::size_t &bytes) {
        padded.assign(text);
        padded.append(simdjson::SIMDJSON_PADDING, ' ');
        simdjson::ondemand::document doc;
        simdjson::ondemand::value root;
        double sum = 0;
        if (parser.iterate(padded.data(), text.size(), padded.size()).get(doc) ||
            doc.get_value().get(root) || !walkOnDemand(root, sum, bytes))
            std::abort(); // the writer's text is JSON
        return sum;
    };
    {
        // The same keys, strings and numbers as the DOM walk sees.
        simdjson::dom::parser domParser;
        std::string domPadded;
        std::size_t viaDom = 0, viaOnDemand = 0;
        const double a = walk(parseDom(domParser, domPadded, text), viaDom);
        const double b = run(viaOnDemand);
        if (viaDom != viaOnDemand || std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(a)))
            std::abort();
    }
    for (auto _ : state) {
        std::size_t bytes = 0;
        benchmark::DoNotOptimize(run(bytes));
        benchmark::DoNotOptimize(bytes);
    }
    report(state, text.size());
}

} // namespace

BENCHMARK(Annotation_Encode)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Annotation_EncodeTree)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(RapidJSON_Encode)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Annotation_Decode)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Annotation_DecodeTree)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK_TEMPLATE(RapidJSON_Decode, rapidjson::kParseDefaultFlags)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK_TEMPLATE(RapidJSON_Decode, rapidjson::kParseFullPrecisionFlag)
    ->Arg(10)
    ->Arg(200)
    ->Arg(1000);
BENCHMARK(Payload_Decode)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(RapidJSON_DecodePayload)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Simdjson_Dom)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Simdjson_DomWalk)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Simdjson_TapeWalk)->Arg(10)->Arg(200)->Arg(1000);
BENCHMARK(Simdjson_OnDemandWalk)->Arg(10)->Arg(200)->Arg(1000);
int main(int argc, char **argv) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
