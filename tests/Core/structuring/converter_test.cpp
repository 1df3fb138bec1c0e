/*
 * Checks the conversion between generic values and typed structs, in both directions, and the
 * problems reported for data that doesn't fit. The structs below list their members through
 * fields(), and the converter walks these lists, nested ones included. Most tests use the
 * converter from strict(), which refuses unknown keys and has hooks for relative paths. A failed
 * conversion throws one StructureError that holds all the problems found, each with its place.
 */
#include "Core/structuring/converter.hpp"

#include <gtest/gtest.h>

#include <map>

#include "Core/structuring/rel_path.hpp"

namespace Core::structuring {
namespace {

// label may be null, but its key has to be there: data without it is reported as a missing field.
struct Inner {
    std::int64_t n = 0;
    std::optional<std::string> label;
    // Pairs each key with a member pointer. The order matters, since problems are reported in it.
    static constexpr auto fields() {
        return std::tuple{field("n", &Inner::n), field("label", &Inner::label)};
    }
    friend bool operator==(const Inner&, const Inner&) = default;
};

struct Tag {
    // The texts a Tag may hold. Others are refused with a message that lists these in this order.
    static constexpr std::array<std::string_view, 2> literal_values{"red", "blue"};
    std::string value;
    const std::string& text() const { return value; }
};

/// Entries in insertion order, as the converter expects of mappings.
struct Entries {
    using key_type = FileTools::RelPath;
    using mapped_type = Inner;
    std::vector<std::pair<FileTools::RelPath, Inner>> items;
    // Appends without sorting or searching, so the items keep the order in which the converter
    // hands them over.
    void insert_or_assign(FileTools::RelPath k, Inner v) {
        items.emplace_back(std::move(k), std::move(v));
    }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

struct Outer {
    std::string name;
    Inner inner;
    std::optional<Tag> tag;
    Entries entries;
    static constexpr auto fields() {
        return std::tuple{field("name", &Outer::name), field("inner", &Outer::inner),
                          field("tag", &Outer::tag), field("entries", &Outer::entries)};
    }
};

// RelPath needs a hook for each direction, because the keys of Entries are text in the data and
// paths in the struct.
Converter strict() {
    Converter c({.forbid_extra_keys = true});
    c.register_structure_hook<FileTools::RelPath>(structure_rel_path);
    c.register_unstructure_hook<FileTools::RelPath>(
        [](const FileTools::RelPath& p) { return Value(unstructure_rel_path(p)); });
    return c;
}

// "b/c" stands before "a" on purpose: a conversion that sorted its keys would be noticed. Value()
// is the null value.
Mapping good_data() {
    return Mapping{{"name", "x"},
                   {"inner", Mapping{{"n", 1}, {"label", Value()}}},
                   {"tag", "blue"},
                   {"entries", Mapping{{"b/c", Mapping{{"n", 2}, {"label", "two"}}},
                                       {"a", Mapping{{"n", 3}, {"label", Value()}}}}}};
}

TEST(Converter, RoundTripKeepsOrderAndKinds) {
    const Converter c = strict();
    const Outer outer = c.structure<Outer>(good_data());
    EXPECT_EQ(outer.name, "x");
    EXPECT_EQ(outer.tag->text(), "blue");
    ASSERT_EQ(outer.entries.items.size(), 2u);
    EXPECT_EQ(outer.entries.items[0].first.str(), "b/c");
    EXPECT_EQ(outer.entries.items[0].second.label, "two");
    EXPECT_EQ(c.unstructure(outer), Value(good_data()));
    // The printed form also fixes the order of the keys and the kind of each value.
    EXPECT_EQ(repr(c.unstructure(outer)), repr(Value(good_data())));
}

TEST(Converter, ReportsEveryProblemWithItsPlace) {
    // The problems are compared as a list, so their order counts. Those of nested members come
    // before the extra keys of the level around them: "$.inner" with z, then "$" with q and r. A
    // bad key doesn't end the walk, as the entry after '/abs' is still checked, and there true
    // doesn't pass for an int.
    struct Case {
        const char* what;
        Value data;
        std::vector<Problem> problems;
    } cases[] = {
        {"not a mapping", Sequence{1}, {{"$", "expected a mapping, got list"}}},
        {"missing optional member",
         Mapping{
             {"name", "x"}, {"inner", Mapping{{"n", 1}}}, {"tag", Value()}, {"entries", Mapping{}}},
         {{"$.inner.label", "required field missing"}}},
        {"extra members at two levels",
         Mapping{{"name", "x"},
                 {"inner", Mapping{{"n", 1}, {"label", "l"}, {"z", 0}}},
                 {"tag", Value()},
                 {"entries", Mapping{}},
                 {"q", 1},
                 {"r", 2}},
         {{"$.inner", "extra fields found (z)"}, {"$", "extra fields found (q, r)"}}},
        {"wrong kinds",
         Mapping{{"name", 5},
                 {"inner", Mapping{{"n", "1"}, {"label", 2}}},
                 {"tag", "green"},
                 {"entries", Mapping{}}},
         {{"$.name", "expected str, got int"},
          {"$.inner.n", "expected int, got str"},
          {"$.inner.label", "expected str, got int"},
          {"$.tag", "invalid value 'green', expected one of 'red', 'blue'"}}},
        {"bad key and bad entry",
         Mapping{{"name", "x"},
                 {"inner", Mapping{{"n", 1}, {"label", Value()}}},
                 {"tag", Value()},
                 {"entries", Mapping{{"/abs", Mapping{{"n", 1}, {"label", Value()}}},
                                     {"ok", Mapping{{"n", true}, {"label", Value()}}}}}},
         {{"$.entries['/abs']", "'/abs' is not a relative path"},
          {"$.entries['ok'].n", "expected int, got bool"}}},
    };
    const Converter c = strict();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            c.structure<Outer>(k.data);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "structured";
        } catch (const StructureError& e) {
            EXPECT_EQ(e.problems(), k.problems);
        }
    }
}

TEST(Converter, ExtraKeysAreAcceptedUnlessForbidden) {
    Mapping data = Mapping{{"n", 4}, {"label", Value()}, {"more", 1}};
    // By default the key "more" is ignored and the rest is structured as usual.
    EXPECT_EQ(Converter().structure<Inner>(data), (Inner{4, std::nullopt}));
    EXPECT_THROW(strict().structure<Inner>(data), StructureError);
}

TEST(Converter, ErrorTextAndTransformation) {
    try {
        // Two faults at once: n is missing and label has the wrong kind. Both must be reported, in
        // the order of fields().
        strict().structure<Inner>(Mapping{{"label", 1}});
        FAIL() << "structured";
    } catch (const StructureError& e) {
        EXPECT_EQ(transform_error(e),
                  (std::vector<std::string>{"required field missing @ $.n",
                                            "expected str, got int @ $.label"}));
        // what() joins the same lines with a line break and two spaces. Text around them is left
        // open.
        EXPECT_NE(std::string(e.what()).find(
                      "required field missing @ $.n\n  expected str, got int @ $.label"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace Core::structuring
