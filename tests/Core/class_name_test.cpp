/*
 * Checks class_name, which gives a readable name for a type named at compile time, for a type_info
 * and for the kind of a Value.
 */
#include "Core/class_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Core {
namespace probe {

struct Manifest {
    // This text takes the place of the namespace in the name; Plain has no such member and is
    // named by its namespace, Core.probe.
    static constexpr std::string_view class_module = "zazodeverovev.impl.manifest";
};
struct Plain {};
struct Base {
    // A virtual member makes Base polymorphic. Without one, typeid on the Base reference below
    // would give Base instead of Derived.
    virtual ~Base() = default;
};
struct Derived : Base {};

}  // namespace probe

namespace {

TEST(ClassNameTest, QualifiesTypesByTheirModuleAndBuiltInsGoByName) {
    EXPECT_EQ(class_name<int>(), "int");
    EXPECT_EQ(class_name<unsigned long>(), "unsigned long");
    EXPECT_EQ(class_name<probe::Manifest>(), "zazodeverovev.impl.manifest.Manifest");
    EXPECT_EQ(class_name<probe::Plain>(), "Core.probe.Plain");
    // Only the start is compared, which leaves the spelling of the template arguments open.
    EXPECT_TRUE(class_name<std::string>().starts_with("basic_string<"))
        << class_name<std::string>();
}

TEST(ClassNameTest, RunTimeTypesAndValues) {
    probe::Derived derived;
    const probe::Base& base = derived;
    EXPECT_EQ(class_name(typeid(base)), "Core.probe.Derived");
    EXPECT_EQ(class_name(Value(1)), "int");
    EXPECT_EQ(class_name(Value("x")), "str");
    EXPECT_EQ(class_name(Value(Record{"zazodeverovev.impl.FileInfo", {}})),
              "zazodeverovev.impl.FileInfo");
}

}  // namespace
}  // namespace Core
