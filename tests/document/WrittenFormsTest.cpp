// Documents and presets already on users' disks must read as they always did: the fixture holds
// annotations, framing presets and shape and line styles as the program wrote them (and a few
// objects older writers left, or that leave every key out), each with the text that reading and
// writing it again must give byte for byte and every value the reading must give. A renamed or
// dropped key, a changed default, a new writing order or a different rule for leaving a key out
// each change one or the other.
//
// Run with PICTAVO_WRITE_WRITTEN_FORMS=1 to write the fixture again after a change to the
// written form that is meant (and say in the change why old files still read as they should).

#include "RandomAnnotation.h"
#include "document/AnnotationKeys.h"
#include "document/presets/FramingPreset.h"
#include "document/presets/FramingPresetFields.h"
#include "document/presets/LineStyle.h"
#include "document/presets/ShapeStyle.h"

#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

using namespace pictavo;

namespace {

using nlohmann::json;

// One fixture line: `kind <tab> stored <tab> rewritten <tab> values`: what reading the stored
// text and writing it again gives ("=": the stored text itself), and the values read for the
// keys the stored text leaves out ("=": the rewritten text, for the records that write every key
// anyway). Reading leaves a missing key at its default and writing leaves a key out at its
// default, so a changed default shows in those values alone.
struct Form {
    std::string kind;
    std::string stored;
    std::string rewritten;
    std::string values;
};

// The fields of `a` whose keys `stored` leaves out (those it holds are seen in the text written
// back), under their keys in the key table's order; an absent optional is written as
// `"no key": true`.
std::string valuesLeftOut(const Annotation &a, const json &stored) {
    std::string text;
    {
        jsonwrite::TextWriter w(text);
        w.beginObject();
        annotation_keys::forEachKey([&]<class R>(const R &row) {
            if constexpr (!std::is_same_v<R, annotation_keys::Marker>) {
                if (stored.contains(std::string(row.key)))
                    return;
                using T = std::remove_cvref_t<decltype(a.*row.field)>;
                const T &v = a.*row.field;
                if constexpr (fieldcoding::IsOptional<T>::value) {
                    if (!v) {
                        w.key("no " + std::string(row.key));
                        w.boolean(true);
                        return;
                    }
                }
                w.key(row.key);
                if constexpr (std::is_enum_v<T>)
                    w.integer(static_cast<std::int64_t>(v));
                else
                    fieldcoding::encode(w, v, row.key);
            }
        });
        w.endObject();
    }
    return text;
}

// What reading `stored` as a `kind` gives: the text written again and every value read.
struct Reading {
    std::string rewritten;
    std::string values;
};
Reading read(const std::string &kind, const std::string &stored) {
    if (kind == "annotation") {
        const Annotation a = Annotation::fromJsonText(stored);
        return {a.toJsonText(), valuesLeftOut(a, json::parse(stored))};
    }
    const json object = json::parse(stored);
    std::string again;
    if (kind == "framingPreset")
        again = FramingPreset::fromJson(object).toJson().dump();
    else if (kind == "shapeStyle")
        again = ShapeStyle::fromJson(object).toJson().dump();
    else if (kind == "lineStyle")
        again = LineStyle::fromJson(object).toJson().dump();
    else
        ADD_FAILURE() << "unknown kind " << kind;
    return {again, again};
}

// An annotation with every other field of the key table put back to its default and the others
// random and off their defaults, so that over a few lines every key left out at its default is
// both left out and written.
Annotation halfDefaultAnnotation(std::mt19937_64 &rng, int line) {
    Annotation a = test::randomAnnotation(rng);
    const Annotation &fresh = annotation_keys::defaultRecord();
    int index = 0;
    annotation_keys::forEachKey([&]<class R>(const R &row) {
        if constexpr (!std::is_same_v<R, annotation_keys::Marker>) {
            if ((index++ + line) % 2 == 0) {
                a.*row.field = fresh.*row.field;
                return;
            }
            for (int tries = 0; a.*row.field == fresh.*row.field && tries < 64; ++tries)
                a.*row.field = test::randomAnnotation(rng).*row.field;
        }
    });
    return a;
}

template <class T> void randomValue(T &v, std::mt19937_64 &rng) {
    if constexpr (std::is_same_v<T, double>)
        v = std::uniform_real_distribution<double>(-500, 500)(rng);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        v = static_cast<std::int64_t>(rng() % 7);
    else if constexpr (std::is_same_v<T, bool>)
        v = rng() % 2;
    else if constexpr (std::is_same_v<T, std::vector<double>>)
        v = std::vector<double>(rng() % 5, std::uniform_real_distribution<double>(0, 1)(rng));
    else if constexpr (std::is_same_v<T, std::optional<std::vector<ShadowSpec>>>)
        v = rng() % 2 ? std::optional(std::vector<ShadowSpec>(rng() % 3)) : std::nullopt;
    else if constexpr (std::is_same_v<T, std::optional<HalftoneSpec>>)
        v = rng() % 2 ? std::optional(HalftoneSpec{}) : std::nullopt;
    else if constexpr (fieldcoding::IsOptional<T>::value) {
        if (rng() % 2) {
            typename T::value_type inner{};
            randomValue(inner, rng);
            v = inner;
        } else {
            v.reset();
        }
    }
}

// Some fields random, the others at their defaults (written all the same: a preset writes every
// key but absent optionals).
FramingPreset randomPreset(std::mt19937_64 &rng, int i) {
    FramingPreset p;
    p.name = QString::fromUtf8("枠 ") + QString::number(i);
    framing_preset_fields::forEach([&](const auto &row) {
        if (rng() % 3)
            randomValue(p.*row.preset, rng);
    });
    return p;
}

// The objects older writers left, and objects that leave every key out, read with today's
// defaults and conversions.
const std::vector<std::pair<std::string, std::string>> &handWrittenForms() {
    static const std::vector<std::pair<std::string, std::string>> forms{
        {"annotation", R"({"tool":5,"start":[1,2],"end":[30,40],"color":[1,0,0,1]})"},
        // Flags and a text style of a document from before the current look fields.
        {"annotation",
         R"({"tool":10,"start":[0,0],"end":[90,20],"color":[0,0,1,1],"text":"old",)"
         R"("blurIsGaussian":true,"isSquare":true,"arrowStartHead":true,"arrowEndHead":false,)"
         R"("filled":false,"dashed":true,"shadowEnabled":true,"textStyle":3,"fontSize":20})"},
        {"framingPreset", "{}"},
        {"shapeStyle", "{}"},
        {"lineStyle", "{}"},
    };
    return forms;
}

std::vector<Form> generatedForms() {
    std::mt19937_64 rng(0x5eed);
    std::vector<Form> forms;
    const auto add = [&](const std::string &kind, const std::string &stored) {
        const Reading r = read(kind, stored);
        forms.push_back({kind, stored, r.rewritten == stored ? "=" : r.rewritten,
                         r.values == r.rewritten ? "=" : r.values});
    };
    for (const auto &[kind, stored] : handWrittenForms())
        add(kind, stored);
    for (int i = 0; i < 8; ++i)
        add("annotation", halfDefaultAnnotation(rng, i).toJsonText());
    for (int i = 0; i < 6; ++i)
        add("framingPreset", randomPreset(rng, i).toJson().dump());
    for (int i = 0; i < 3; ++i) {
        const Annotation a = test::randomAnnotation(rng);
        add("shapeStyle", ShapeStyle::from(a).toJson().dump());
        add("lineStyle", LineStyle::from(a).toJson().dump());
    }
    return forms;
}

std::vector<Form> readFixture() {
    QFile file(QStringLiteral(PICTAVO_WRITTEN_FORMS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Form> forms;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 4) {
            ADD_FAILURE() << "malformed fixture line: " << line.left(80).toStdString();
            continue;
        }
        forms.push_back({parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString(),
                         parts[3].toStdString()});
    }
    return forms;
}

void writeFixture(const std::vector<Form> &forms) {
    QSaveFile file(QStringLiteral(PICTAVO_WRITTEN_FORMS));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const Form &f : forms)
        file.write(QByteArray::fromStdString(f.kind + '\t' + f.stored + '\t' + f.rewritten + '\t' +
                                             f.values + '\n'));
    ASSERT_TRUE(file.commit());
}

// Where two texts first part, with a little of each around it.
std::string firstDifference(const std::string &got, const std::string &want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    const std::size_t from = i < 60 ? 0 : i - 60;
    return "at byte " + std::to_string(i) + "\n  read and written: ..." + got.substr(from, 140) +
           "\n  expected:         ..." + want.substr(from, 140);
}

class WrittenForms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsSet("PICTAVO_WRITE_WRITTEN_FORMS"))
            writeFixture(generatedForms());
    }
};

} // namespace

TEST_F(WrittenForms, StoredFormsReadAndWriteBackByteForByte) {
    const std::vector<Form> forms = readFixture();
    ASSERT_FALSE(forms.empty()) << "no fixture at " << PICTAVO_WRITTEN_FORMS;
    std::map<std::string, int> perKind;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const Form &f = forms[i];
        ++perKind[f.kind];
        const std::string wantText = f.rewritten == "=" ? f.stored : f.rewritten;
        const std::string wantValues = f.values == "=" ? wantText : f.values;
        Reading got;
        try {
            got = read(f.kind, f.stored);
        } catch (const std::exception &e) {
            ADD_FAILURE() << f.kind << " on fixture line " << i + 1
                          << " no longer reads: " << e.what();
            continue;
        }
        const char *rewrite = "\n(rewrite the fixture with PICTAVO_WRITE_WRITTEN_FORMS=1 only if "
                              "old files are meant to read so)";
        EXPECT_TRUE(got.values == wantValues)
            << f.kind << " on fixture line " << i + 1 << " reads other values "
            << firstDifference(got.values, wantValues) << rewrite;
        EXPECT_TRUE(got.rewritten == wantText)
            << f.kind << " on fixture line " << i + 1 << " is written back differently "
            << firstDifference(got.rewritten, wantText) << rewrite;
    }
    for (const char *kind : {"annotation", "framingPreset", "shapeStyle", "lineStyle"})
        EXPECT_GE(perKind[kind], 2) << kind;
}

// The line above notices a changed default only for keys that some stored annotation leaves out
// (the reader then fills in the default) and a changed writing rule only for keys some line
// writes: every key that is left out at its default must be both, somewhere in the fixture.
TEST_F(WrittenForms, EveryKeyLeftOutAtItsDefaultIsBothLeftOutAndWrittenSomewhere) {
    std::vector<json> stored;
    for (const Form &f : readFixture())
        if (f.kind == "annotation")
            stored.push_back(json::parse(f.stored));
    ASSERT_GE(stored.size(), 8u);
    int checked = 0;
    annotation_keys::forEachKey([&]<class R>(const R &row) {
        if constexpr (!std::is_same_v<R, annotation_keys::Marker>) {
            using annotation_keys::When;
            if (row.when == When::always || row.group != annotation_keys::Group::none)
                return;
            int with = 0;
            for (const json &o : stored)
                with += o.contains(std::string(row.key)) ? 1 : 0;
            ++checked;
            EXPECT_GT(with, 0) << row.key << " is written in no stored annotation";
            EXPECT_LT(with, static_cast<int>(stored.size()))
                << row.key << " is left out of no stored annotation";
        }
    });
    EXPECT_GT(checked, 100);
}
