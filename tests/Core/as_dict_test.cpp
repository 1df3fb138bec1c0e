/*
 * Checks the conversion of a Value to a dictionary of its fields, in one form that reports failure
 * by an empty optional and one that throws. safe_as_dict gives a Mapping's items or a Record's
 * fields in their order, and an empty optional for the other kinds tried here. as_dict throws
 * ValueError for a value without fields as well as for a dictionary that would be empty. Most
 * results are compared through repr, so order and nesting are checked along with the values.
 */
#include "Core/as_dict.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "Core/App/confidential_data.hpp"
#include "Core/error.hpp"

namespace Core {
namespace {

class NamedKind : public ContainerKind {
  public:
    std::string name() const override { return "Named"; }
    std::shared_ptr<const ContainerKind> make_empty() const override {
        return std::make_shared<NamedKind>();
    }
};

TEST(AsDict, MappingsAndRecordsGiveTheirFields) {
    Mapping special{{"b", 1}, {"a", Sequence{2}}};
    // The result has to drop this kind; without setting one, the kind() check below would hold
    // even if kinds were carried over.
    special.set_kind(std::make_shared<NamedKind>());
    const auto from_mapping = safe_as_dict(special);
    ASSERT_TRUE(from_mapping.has_value());
    EXPECT_EQ(repr(*from_mapping), "{'b': 1, 'a': [2]}");
    EXPECT_EQ(from_mapping->kind(), nullptr);

    // Only the outer level is converted: the nested record stays a Record and prints as
    // Inner(x=1), not as {'x': 1}.
    const Value inner = Record{"Inner", {{"x", 1}}};
    const auto from_record = safe_as_dict(Record{"Outer", {{"z", "t"}, {"inner", inner}}});
    ASSERT_TRUE(from_record.has_value());
    EXPECT_EQ(repr(*from_record), "{'z': 't', 'inner': Inner(x=1)}");
    EXPECT_EQ(repr(as_dict(Record{"Outer", {{"z", "t"}}})), "{'z': 't'}");
}

TEST(AsDict, OtherValuesGiveNothing) {
    const Value others[] = {
        nullptr, 1, "text", PathValue{"p"}, Sequence{1, 2}, Object{"Func", "f", "<function f>"}};
    for (const Value& value : others) {
        SCOPED_TRACE(repr(value));
        EXPECT_FALSE(safe_as_dict(value).has_value());
    }
}

TEST(AsDict, NothingOrNoFieldsFails) {
    const Value empty_record = Record{"Empty", {}};
    // A record without fields is still a record, so the optional is present and holds an empty
    // mapping; as_dict refuses the same value in the first case below.
    ASSERT_TRUE(safe_as_dict(empty_record).has_value());
    EXPECT_TRUE(safe_as_dict(empty_record)->empty());
    struct Case {
        Value value;
        const char* message;
    };
    const Case cases[] = {
        {empty_record, "Cannot get dictionary from Empty()"},
        {Mapping{}, "Cannot get dictionary from {}"},
        {42, "Cannot get dictionary from 42"},
        // The message never carries a secret.
        {App::ConfidentialStr("pw"), "Cannot get dictionary from ********"},
        {Sequence{"a", App::ConfidentialStr("pw")}, "Cannot get dictionary from ['a', '********']"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            as_dict(c.value);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace Core
