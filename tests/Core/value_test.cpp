/*
 * Pins down how the dynamic Value and its containers behave: their written forms, equality,
 * hashing, truth, typed access and type names, then the key rules of Mapping and the uniqueness
 * rule of set sequences. The expected results follow Python, down to the quoting of strings and
 * the layout of floats. Equality and hashing carry the container tests, since 1 and 1.0 must be
 * one key and one set item. Most tests walk a table of cases and trace the current one, so a
 * failure names its row.
 */
#include "Core/value.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "Core/error.hpp"
#include "Core/uuid.hpp"

namespace Core {
namespace {

// 12345678-9abc-def0-0123-456789abcdef
const Uuid SAMPLE_UUID{{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x23, 0x45, 0x67,
                        0x89, 0xab, 0xcd, 0xef}};

// One row: a value, the form repr gives and the form to_string gives. The two differ mainly for
// text and for types whose repr names a constructor.
struct ReprCase {
    Value value;
    std::string repr;
    std::string text;
};

TEST(ValueTest, ReprAndTextForm) {
    Time naive{3, 4, 5, 0, std::nullopt};
    // An hour east of UTC, with the offset held in seconds. Its seconds and microseconds are zero,
    // so repr leaves them out while the text form still writes :00.
    Time plus_hour{3, 4, 0, 0, 3600};
    // Floats change to an exponent at 1e16 and below 0.0001. A negative offset is written as
    // Python normalises it: -5:30 is -19800 seconds, which is -1 day (-86400) plus 66600.
    // Unprintable characters are escaped by code point, and a byte that is not UTF-8 as \xff. A
    // tuple of one item keeps its comma, and an empty set is set() because {} is the empty
    // mapping.
    const ReprCase cases[] = {
        {Value(), "None", "None"},
        {true, "True", "True"},
        {false, "False", "False"},
        {-42, "-42", "-42"},
        {1.0, "1.0", "1.0"},
        {-0.0, "-0.0", "-0.0"},
        {1.5, "1.5", "1.5"},
        {0.1, "0.1", "0.1"},
        {1e16, "1e+16", "1e+16"},
        {1e15, "1000000000000000.0", "1000000000000000.0"},
        {1e-05, "1e-05", "1e-05"},
        {0.0001, "0.0001", "0.0001"},
        {1.5e-7, "1.5e-07", "1.5e-07"},
        {123456789.125, "123456789.125", "123456789.125"},
        {1.2345e+200, "1.2345e+200", "1.2345e+200"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::nan(""), "nan", "nan"},
        {Decimal{"1.50"}, "Decimal('1.50')", "1.50"},
        {"a", "'a'", "a"},
        {"it's", "\"it's\"", "it's"},
        {"it's \"x\"", "'it\\'s \"x\"'", "it's \"x\""},
        {"a\\b\n\r\t", "'a\\\\b\\n\\r\\t'", "a\\b\n\r\t"},
        {"\x1b[0m\x7f", "'\\x1b[0m\\x7f'", "\x1b[0m\x7f"},
        {"\xc2\xa0\xc2\xad", "'\\xa0\\xad'", "\xc2\xa0\xc2\xad"},
        {"\xe2\x80\x8b|\xf3\xa0\x80\x81", "'\\u200b|\\U000e0001'", "\xe2\x80\x8b|\xf3\xa0\x80\x81"},
        {"Stra\u00dfe \u20ac", "'Stra\u00dfe \u20ac'", "Stra\u00dfe \u20ac"},
        {"\xff", "'\\xff'", "\xff"},
        {PathValue{"a/b c", PathFlavour::Posix}, "PosixPath('a/b c')", "a/b c"},
        {PathValue{"C:\\x\\y", PathFlavour::Windows}, "WindowsPath('C:/x/y')", "C:\\x\\y"},
        {Date{2024, 1, 2}, "datetime.date(2024, 1, 2)", "2024-01-02"},
        {DateTime{{2024, 1, 2}, {0, 0, 0, 0, std::nullopt}}, "datetime.datetime(2024, 1, 2, 0, 0)",
         "2024-01-02 00:00:00"},
        {DateTime{{2024, 1, 2}, {3, 4, 5, 6, 0}},
         "datetime.datetime(2024, 1, 2, 3, 4, 5, 6, tzinfo=datetime.timezone.utc)",
         "2024-01-02 03:04:05.000006+00:00"},
        {DateTime{{2024, 1, 2}, plus_hour},
         "datetime.datetime(2024, 1, 2, 3, 4, "
         "tzinfo=datetime.timezone(datetime.timedelta(seconds=3600)))",
         "2024-01-02 03:04:00+01:00"},
        {Time{23, 59, 0, 0, -3600 * 5 - 1800},
         "datetime.time(23, 59, "
         "tzinfo=datetime.timezone(datetime.timedelta(days=-1, seconds=66600)))",
         "23:59:00-05:30"},
        {naive, "datetime.time(3, 4, 5)", "03:04:05"},
        {SAMPLE_UUID, "UUID('12345678-9abc-def0-0123-456789abcdef')",
         "12345678-9abc-def0-0123-456789abcdef"},
        {Uuid{}, "UUID('00000000-0000-0000-0000-000000000000')",
         "00000000-0000-0000-0000-000000000000"},
        {Mapping{}, "{}", "{}"},
        {Mapping{{"a", 1}, {2, Sequence{1.5, "x"}}, {Value(), true}},
         "{'a': 1, 2: [1.5, 'x'], None: True}", "{'a': 1, 2: [1.5, 'x'], None: True}"},
        {Sequence{}, "[]", "[]"},
        {Sequence({}, SequenceKind::Tuple), "()", "()"},
        {Sequence({1}, SequenceKind::Tuple), "(1,)", "(1,)"},
        {Sequence({1, "b"}, SequenceKind::Tuple), "(1, 'b')", "(1, 'b')"},
        {Sequence({}, SequenceKind::Set), "set()", "set()"},
        {Sequence({2, 1, 2}, SequenceKind::Set), "{2, 1}", "{2, 1}"},
        {Record{"Point", {{"x", 1}, {"name", "p"}}}, "Point(x=1, name='p')",
         "Point(x=1, name='p')"},
        {Record{"Empty", {}}, "Empty()", "Empty()"},
        {Object{"function", "<function f>", "<function f at 0x1>"}, "<function f at 0x1>",
         "<function f>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repr);
        EXPECT_EQ(repr(c.value), c.repr);
        EXPECT_EQ(to_string(c.value), c.text);
    }
}

// A minimal marker for confidential values: whatever value it is given, it shows the same eight
// stars.
class Hider : public Confidential {
  public:
    std::string kind_name() const override { return "ConfidentialStr"; }
    Value hide(const Value&) const override { return "********"; }
};

// The marker changes only what hidden returns. Text forms, equality and hash still work on the
// plain value, so code that prints a secret must ask for hidden itself.
TEST(ValueTest, ConfidentialBehavesAsPlainValue) {
    Value secret = Value("pw").with_confidential(std::make_shared<Hider>());
    EXPECT_TRUE(secret.is_confidential());
    EXPECT_EQ(repr(secret), "'pw'");
    EXPECT_EQ(to_string(secret), "pw");
    EXPECT_EQ(secret, Value("pw"));
    // Were the hashes to differ, a marked key would not be found under its plain equal.
    EXPECT_EQ(hash_value(secret), hash_value(Value("pw")));
    EXPECT_EQ(secret.hidden(), Value("********"));
    EXPECT_FALSE(secret.without_confidential().is_confidential());
    // A value without a marker has nothing to hide and comes back as it is.
    EXPECT_EQ(Value("pw").hidden(), Value("pw"));
}

// Numbers compare by value across int, float and Decimal, but a bool equals no number here, unlike
// in Python. Lists and tuples with the same items differ, sets ignore order, and records also
// compare by name.
TEST(ValueTest, EqualityAndHashAgree) {
    struct Case {
        Value a, b;
        bool equal;
    };
    const Case cases[] = {
        {1, 1.0, true},
        {1, 1.5, false},
        {true, 1, false},
        {false, 0.0, false},
        {Value(), Value(), true},
        {Decimal{"1.50"}, Decimal{"1.5"}, true},
        {Decimal{"100"}, Decimal{"1E+2"}, true},
        {Decimal{"-0.0"}, Decimal{"0"}, true},
        {Decimal{"2.0"}, 2, true},
        {Decimal{"2.0"}, 2.0, true},
        {Decimal{"2.5"}, 2, false},
        {"1", 1, false},
        {Sequence{1, 2}, Sequence{1.0, 2}, true},
        {Sequence{1, 2}, Sequence({1, 2}, SequenceKind::Tuple), false},
        {Sequence({1, 2}, SequenceKind::Set), Sequence({2, 1}, SequenceKind::Set), true},
        {Mapping{{"a", 1}}, Mapping{{"a", 1.0}}, true},
        {Mapping{{"a", 1}}, Mapping{{"a", 2}}, false},
        {Record{"R", {{"x", 1}}}, Record{"S", {{"x", 1}}}, false},
        {PathValue{"a"}, PathValue{"a", PathFlavour::Windows}, false},
        {SAMPLE_UUID, parse_uuid("12345678-9ABC-DEF0-0123-456789ABCDEF"), true},
        {SAMPLE_UUID, Uuid{}, false},
        {SAMPLE_UUID, "12345678-9abc-def0-0123-456789abcdef", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(repr(c.a) + " vs " + repr(c.b));
        EXPECT_EQ(c.a == c.b, c.equal);
        // Tried in both directions, since operands of different types could take different paths.
        EXPECT_EQ(c.b == c.a, c.equal);
        // Equal values must hash alike or hashed lookups would miss them: Decimal 1.50 and 1.5
        // need one hash, as do 1 and 1.0. Unequal values may share a hash, so nothing is checked
        // for them.
        if (c.equal) {
            EXPECT_EQ(hash_value(c.a), hash_value(c.b));
        }
    }
}

TEST(ValueTest, TruthFollowsTheDynamicLanguage) {
    // Null, false, zeros of any numeric type, empty text and empty containers are false. A list
    // holding only null is true because it has an item, and an empty path, midnight and the
    // all-zero UUID are true as well.
    const std::pair<Value, bool> cases[] = {
        {Value(), false},
        {false, false},
        {0, false},
        {0.0, false},
        {"", false},
        {Mapping{}, false},
        {Sequence{}, false},
        {Decimal{"0.00"}, false},
        {1, true},
        {"x", true},
        {Sequence{Value()}, true},
        {Decimal{"0.1"}, true},
        {PathValue{""}, true},
        {Time{}, true},
        {Uuid{}, true},
    };
    for (const auto& [v, truth] : cases) {
        SCOPED_TRACE(repr(v));
        EXPECT_EQ(static_cast<bool>(v), truth);
    }
}

TEST(ValueTest, TypedAccessFailsWithTypeError) {
    Value v = "x";
    EXPECT_EQ(v.as_text(), "x");
    // An int may be read as a float; the wider access is allowed.
    EXPECT_DOUBLE_EQ(Value(3).as_float(), 3.0);
    try {
        v.as_int();
        FAIL() << "no failure";
    } catch (const TypeError& e) {
        EXPECT_STREQ(e.what(), "expected int, got str");
    }
    // A bool is not accepted as an int, in line with true and 1 being unequal.
    EXPECT_THROW(Value(true).as_int(), TypeError);
    EXPECT_THROW(Value(1).as_mapping(), TypeError);
}

TEST(ValueTest, TypeNames) {
    class Kind : public ContainerKind {
      public:
        std::string name() const override { return "ConfigDict"; }
        std::shared_ptr<const ContainerKind> make_empty() const override {
            return std::make_shared<Kind>();
        }
    };
    Mapping special;
    // A mapping with a kind reports the name of that kind instead of dict.
    special.set_kind(std::make_shared<Kind>());
    // A record is named after its own type, so Point and not a general word for records.
    const std::pair<Value, std::string> cases[] = {
        {Value(), "None"},
        {1, "int"},
        {"s", "str"},
        {Mapping{}, "dict"},
        {special, "ConfigDict"},
        {Sequence({}, SequenceKind::Tuple), "tuple"},
        {Record{"Point", {}}, "Point"},
        {SAMPLE_UUID, "UUID"},
    };
    for (const auto& [v, name] : cases) EXPECT_EQ(type_name(v), name);
}

TEST(MappingTest, KeepsInsertionOrderAndPositionOnAssignment) {
    // The second b does not add an entry: it overwrites the value 1 with 3 and leaves b in first
    // place, hence a size of 2.
    Mapping m{{"b", 1}, {"a", 2}, {"b", 3}};
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(repr(m), "{'b': 3, 'a': 2}");
    m.set("c", 4);
    m.set("b", 5);
    m[1.0] = "one";
    // Only the value is replaced, so the entry is still written with the key 1.0.
    m[1] = "uno";  // the same key as 1.0; the first key is kept
    EXPECT_EQ(repr(m), "{'b': 5, 'a': 2, 'c': 4, 1.0: 'uno'}");
    EXPECT_TRUE(m.erase("a"));
    // Erasing a key that is absent is no failure; the result just says that nothing was removed.
    EXPECT_FALSE(m.erase("a"));
    EXPECT_EQ(repr(m), "{'b': 5, 'c': 4, 1.0: 'uno'}");
    EXPECT_EQ(m.find("zzz"), nullptr);
    // Like std::map, operator[] inserts a null value for an absent key. Use find or at to look
    // without changing the mapping.
    Value& missing = m["new"];
    EXPECT_TRUE(missing.is_null());
    EXPECT_EQ(m.at("c"), Value(4));
}

TEST(MappingTest, AtFailsWithKeyErrorNamingTheKey) {
    Mapping m{{"a", 1}};
    // The message is the repr of the key, so the text 'missing' shows quotes and the number 7 does
    // not.
    const std::pair<Value, std::string> cases[] = {
        {"missing", "'missing'"}, {"it's", "\"it's\""}, {7, "7"}, {Value(), "None"}};
    for (const auto& [k, message] : cases) {
        try {
            m.at(k);
            ADD_FAILURE() << "no failure for " << message;
        } catch (const KeyError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(MappingTest, LargeMappingsStayFastAndCorrect) {
    constexpr int N = 50000;
    // Without the index, each lookup would scan: billions of comparisons.
    auto start = std::chrono::steady_clock::now();
    Mapping m;
    for (int i = 0; i < N; ++i) m.set("key" + std::to_string(i), i);
    // Assigns to the 25000 even keys a second time. These must be found and overwritten, so the
    // size checked below stays at N.
    for (int i = 0; i < N; i += 2) m.set("key" + std::to_string(i), -i);
    for (int i = 0; i < N; ++i) {
        const Value* v = m.find("key" + std::to_string(i));
        // Stops the test at a missing key, since the next line dereferences the pointer.
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->as_int(), i % 2 == 0 ? -i : i);
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    // A generous bound: it is meant to catch quadratic lookups, not to measure speed on a slow
    // machine.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    ASSERT_EQ(m.size(), static_cast<size_t>(N));
    EXPECT_EQ(m.begin()->first, Value("key0"));
    // The last key inserted is still last, so overwriting the even keys moved nothing.
    EXPECT_EQ((m.end() - 1)->first, Value("key49999"));

    // Copies, erasures and integer/float keys keep the index consistent.
    Mapping copy = m;
    EXPECT_TRUE(copy.erase("key5"));
    EXPECT_FALSE(copy.contains("key5"));
    // The copy has entries of its own: erasing from it leaves the source alone.
    EXPECT_TRUE(m.contains("key5"));
    // This entry stood behind the erased one, so its place has shifted by one and the lookup must
    // allow for that.
    EXPECT_EQ(copy.at("key49999"), Value(49999));
    copy.set(3, "three");
    EXPECT_EQ(copy.at(3.0), Value("three"));
    // One key erased and one added, 3, bring the count back to N.
    EXPECT_EQ(copy.size(), static_cast<size_t>(N));
}

TEST(SequenceTest, SetsKeepUniqueItems) {
    Sequence s({1, 2}, SequenceKind::Set);
    // 2.0 equals the 2 already held, so it is dropped and the first form stays.
    s.push_back(2.0);
    s.push_back(3);
    EXPECT_EQ(repr(s), "{1, 2, 3}");
    // The list is the counterpart: equal items are kept, both from the initialiser and from
    // push_back.
    Sequence list{1, 1};
    list.push_back(1);
    EXPECT_EQ(list.size(), 3u);
}

}  // namespace
}  // namespace Core
