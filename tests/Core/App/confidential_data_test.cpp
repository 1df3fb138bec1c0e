/*
 * Checks that confidential values behave as their plain value until `hide_confidential` builds a
 * copy with the secrets masked. The cases go from single texts, paths and formats to mappings,
 * sequences and records that hold them, where the structure must survive and the original must
 * stay as it was. The last ones cover a dictionary that is secret as a whole and a kind that
 * chooses its own mask.
 */
#include "Core/App/confidential_data.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/error.hpp"

namespace Core::App {
namespace {

TEST(ConfidentialData, KindsWorkAsTheirPlainValueAndHideAsAsterisks) {
    const Value text = ConfidentialStr("s3cret");
    EXPECT_EQ(text.as_text(), "s3cret");
    EXPECT_EQ(to_string(text), "s3cret");
    EXPECT_EQ(text.confidential()->kind_name(), "ConfidentialStr");
    const Value hidden_text = hide_confidential(text);
    EXPECT_EQ(hidden_text, Value("********"));
    // The copy is an ordinary text, so the mark does not outlive the secret.
    EXPECT_FALSE(hidden_text.is_confidential());

    const Value path = ConfidentialPath("C:/Users/me/key.pem");
    // A Windows path is stored with backslashes, whatever slashes it was given.
    EXPECT_EQ(path.as_path(), (PathValue{"C:\\Users\\me\\key.pem", PathFlavour::Windows}));
    EXPECT_EQ(path.confidential()->kind_name(), "ConfidentialPath");
    const Value hidden_path = hide_confidential(path);
    // Hiding replaces the path's text but keeps its flavour, so it is still a Windows path.
    EXPECT_EQ(hidden_path.as_path(), (PathValue{"********", PathFlavour::Windows}));
    EXPECT_EQ(to_string(hidden_path), "********");

    const Value joined = ConfidentialFormat("{}-{}", {"plain", ConfidentialStr("pw")});
    EXPECT_EQ(joined.as_text(), "plain-pw");
    EXPECT_EQ(joined.confidential()->kind_name(), "ConfidentialFormat");
    // A format is masked argument by argument: the plain part and the dash stay readable.
    EXPECT_EQ(hide_confidential(joined), Value("plain-********"));
}

TEST(ConfidentialData, FormatHidesOnlyItsConfidentialArguments) {
    const Value inner = ConfidentialFormat("{}@{}", {ConfidentialStr("me"), "host"});
    // `inner` is itself a format, so hiding must reach through two levels. `unused` has no
    // placeholder and must leave no trace in the output.
    const Value format =
        ConfidentialFormat("--login={0} --token={token:>10} --n={1:03d}", {inner, 7},
                           {{"token", ConfidentialStr("abc")}, {"unused", ConfidentialStr("x")}});
    EXPECT_EQ(to_string(format), "--login=me@host --token=       abc --n=007");
    // Format specs apply to the mask too: `>10` pads the three letters of `abc` with seven spaces,
    // but the eight asterisks with two.
    EXPECT_EQ(to_string(hide_confidential(format)),
              "--login=********@host --token=  ******** --n=007");
    // Hiding leaves the value itself as it was.
    EXPECT_EQ(to_string(format), "--login=me@host --token=       abc --n=007");
}

TEST(ConfidentialData, MappingsAndSequencesKeepOrderWithOnlySecretsReplaced) {
    const Value arguments = Mapping{
        {"user", "me"}, {"password", ConfidentialStr("pw")}, {"retries", 3}, {"dry", false}};
    const Value hidden = hide_confidential(arguments);
    EXPECT_EQ(repr(hidden), "{'user': 'me', 'password': '********', 'retries': 3, 'dry': False}");
    EXPECT_TRUE(arguments.as_mapping().at("password").is_confidential());
    // Equality ignores the confidential mark, which is why the line above tests the mark
    // separately.
    EXPECT_EQ(arguments.as_mapping().at("password"), Value("pw"));

    const Value words = Sequence{
        "tool", "--user", "me", "--password", ConfidentialStr("pw"), ConfidentialPath("D:\\keys")};
    // A text is masked as a quoted text, whereas a path keeps its type name around the mask.
    EXPECT_EQ(to_string(hide_confidential(words)),
              "['tool', '--user', 'me', '--password', '********', WindowsPath('********')]");
}

TEST(ConfidentialData, RecordsAreRebuiltWithHiddenFields) {
    const Value credentials =
        Record{"Credentials", {{"user", "me"}, {"password", ConfidentialStr("pw")}}};
    const Value job = Record{"Job", {{"name", "sync"}, {"login", credentials}}};
    const Value data = Sequence{job};
    const Value hidden = hide_confidential(data);
    // The secret sits two records deep inside a sequence, and the type names and field order of
    // both records must come through.
    EXPECT_EQ(to_string(hidden),
              "[Job(name='sync', login=Credentials(user='me', password='********'))]");
    EXPECT_EQ(hidden.as_sequence()[0].as_record().type_name, "Job");
    EXPECT_EQ(credentials.as_record().fields[1].second.as_text(), "pw");
    EXPECT_TRUE(credentials.as_record().fields[1].second.is_confidential());
}

TEST(ConfidentialData, PlainValuesComeBackUnchanged) {
    const Value values[] = {
        nullptr,
        true,
        0,
        -12,
        2.5,
        "plain",
        Decimal{"1.50"},
        Date{2024, 1, 2},
        PathValue{"a/b"},
        Record{"Empty", {}},
        Mapping{},
        Sequence({1, "x"}, SequenceKind::Tuple),
    };
    for (const Value& value : values) {
        SCOPED_TRACE(repr(value));
        const Value hidden = hide_confidential(value);
        EXPECT_EQ(hidden, value);
        // The printed form is compared as well, to catch a value that compares equal but prints
        // differently.
        EXPECT_EQ(repr(hidden), repr(value));
    }
}

TEST(ConfidentialData, ConfigDictIsHiddenWholeInsideAContainer) {
    const Value secret_config = ConfidentialConfigDict(Mapping{{"token", "abc"}, {"n", 1}});
    EXPECT_EQ(secret_config.as_mapping().at("token"), Value("abc"));
    EXPECT_EQ(secret_config.confidential()->kind_name(), "ConfidentialConfigDict");
    // The mask of a dictionary is written without quotes, unlike the text `'********'`, so `repr`
    // and `to_string` agree.
    EXPECT_EQ(to_string(secret_config.hidden()), "{********}");
    EXPECT_EQ(repr(secret_config.hidden()), "{********}");

    const Value outer = Mapping{{"name", "x"}, {"auth", secret_config}};
    EXPECT_EQ(repr(hide_confidential(outer)), "{'name': 'x', 'auth': {********}}");

    // Given whole, it is walked: what it holds is hidden, and it stays itself.
    const Value whole = ConfidentialConfigDict(Mapping{{"a", ConfidentialStr("s")}, {"b", 2}});
    const Value rebuilt = hide_confidential(whole);
    // Only `a` was secret by itself, so `b` stays readable here, while the same kind of dictionary
    // inside `outer` shows nothing.
    EXPECT_EQ(repr(rebuilt), "{'a': '********', 'b': 2}");
    EXPECT_TRUE(rebuilt.is_confidential());
}

TEST(ConfidentialData, ConvertibleToStrHidesThroughConfidentialToStr) {
    class Masked : public ConfidentialConvertibleToStr {
      public:
        std::string kind_name() const override { return "Masked"; }
        // Gets the plain value and decides on both forms: `abcdef` gives `ab...` when hidden and
        // itself otherwise.
        Value confidential_to_str(const Value& plain, bool hide) const override {
            const std::string& text = plain.as_text();
            return hide ? Value(text.substr(0, 2) + "...") : Value(text);
        }
    };
    // The mark is a shared object attached to an ordinary text, so one kind can serve many values.
    const Value value = Value("abcdef").with_confidential(std::make_shared<Masked>());
    EXPECT_EQ(hide_confidential(Sequence{value}), Value(Sequence{"ab..."}));
}

}  // namespace
}  // namespace Core::App
