/*
 * Feeds demangled C++ signatures and type names to split_function_name, split_type_name and
 * readable_function_name and compares the results with fixed tables. The two splitters return a
 * bare name and a scope whose parts are joined by dots, while the readable form keeps "::" and
 * reports a lambda through the function around it. The inputs mix the spellings that different
 * compilers use for lambdas and anonymous namespaces, so one expected result often stands for
 * several input forms. Each table is walked by a single loop, and its rows do not depend on one
 * another.
 */
#include "Core/Inspect/qualified_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Core::Inspect {
namespace {

// Return type, parameter list, qualifiers and trailing notes all go, so "void ns::T<U>::g() [with
// U = int]" gives scope "ns.T<U>" and name "g". The call operator of a closure is folded into
// "<lambda>" with the enclosing function as scope, whereas ns::A::operator() keeps its own name.
// An anonymous namespace vanishes from the scope, but an anonymous struct stays as a part of it.
TEST(QualifiedNameTest, SplitsFunctionSignatures) {
    // Some return types contain "::" or "<>" themselves. In "const std::string& ns::name() &&" the
    // scope must come out as "ns", with nothing of "std" leaking in from the left.
    const struct {
        std::string signature, scope, name;
    } cases[] = {
        {"void ns::f()", "ns", "f"},
        {"Core::Value zazodeverovev::cli::raise_stop_and_explore_command(Core::CmdLine::toolkit::"
         "Context&, Core::Mapping&)",
         "zazodeverovev.cli", "raise_stop_and_explore_command"},
        {"int main()", "", "main"},
        {"zazodeverovev::cli::test_func()", "zazodeverovev.cli", "test_func"},
        {"ns::A::method(int) const", "ns.A", "method"},
        {"static void ns::A::s() noexcept", "ns.A", "s"},
        {"ns::f()::<lambda()>", "ns.f", "<lambda>"},
        {"auto ns::f(int)::<lambda(int)>", "ns.f", "<lambda>"},
        {"auto ns::f()::(anonymous class)::operator()() const", "ns.f", "<lambda>"},
        {"ns::f()::{lambda()#1}::operator()() const", "ns.f", "<lambda>"},
        {"ns::f()::$_12::operator()() const", "ns.f", "<lambda>"},
        {"void ns::T<U>::g() [with U = int]", "ns.T<U>", "g"},
        {"void ns::f(T) [T = int]", "ns", "f"},
        {"auto ns::f()::(anonymous class)::operator()(auto) const [x:auto = int]", "ns.f",
         "<lambda>"},
        {"void ns::(anonymous struct)::run()", "ns.(anonymous struct)", "run"},
        {"ns::A::operator()() const", "ns.A", "operator()"},
        {"std::vector<int> ns::{anonymous}::make(int)", "ns", "make"},
        {"void ns::(anonymous namespace)::run()", "ns", "run"},
        {"const std::string& ns::name() &&", "ns", "name"},
    };
    for (const auto& c : cases) {
        // The rows share the same EXPECT lines, so only this trace tells which signature failed.
        SCOPED_TRACE(c.signature);
        QualifiedName name = split_function_name(c.signature);
        EXPECT_EQ(name.scope, c.scope);
        EXPECT_EQ(name.name, c.name);
    }
}

// A type has no return type to strip, so a space belongs to the name and "unsigned long" stays
// whole. A "::" inside template arguments does not split either: "ns::Tmpl<ns::Arg, int>" gives
// "ns" and "Tmpl<ns::Arg, int>". "$_0" counts as a lambda, but "$_0x" is an ordinary name because
// something other than digits follows.
TEST(QualifiedNameTest, SplitsTypeNames) {
    const struct {
        std::string type, scope, name;
    } cases[] = {
        {"int", "", "int"},
        {"unsigned long", "", "unsigned long"},
        {"zazodeverovev::impl::Manifest", "zazodeverovev.impl", "Manifest"},
        {"ns::Tmpl<ns::Arg, int>", "ns", "Tmpl<ns::Arg, int>"},
        {"ns::f()::{lambda(int)#1}", "ns.f", "<lambda>"},
        {"ns::f()::$_0", "ns.f", "<lambda>"},
        {"ns::(anonymous namespace)::f()::(lambda at a.cpp:3:5)", "ns.f", "<lambda>"},
        {"ns::$_0x", "ns", "$_0x"},
        {"ns::Outer::Inner", "ns.Outer", "Inner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QualifiedName name = split_type_name(c.type);
        EXPECT_EQ(name.scope, c.scope);
        EXPECT_EQ(name.name, c.name);
    }
}

// Lambdas nested in one another collapse to a single "lambda in ns::f", and one with no enclosing
// function is plain "lambda". Operators such as "<<" and "->" contain angle brackets that must not
// be counted as template brackets.
TEST(QualifiedNameTest, ReadableFunctionNamesForCallTraces) {
    // This is how libstdc++ spells std::string in full. It is spliced into the inputs as a
    // template argument, a parameter and the target of a conversion operator, and must come out as
    // "std::string" wherever it survives.
    const std::string kString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Default arguments are dropped at every depth: the map row loses its std::less and
    // std::allocator and becomes "std::map<std::string, int>::at", and the three nested vectors
    // end in ">>>" without inner spaces. The argument list of _Function_handler is replaced as a
    // whole by "...".
    const struct {
        std::string signature, readable;
    } cases[] = {
        // Plain names, as symbol tables and debug information give them.
        {"main", "main"},
        {"_start", "_start"},
        {"force_error_command", "force_error_command"},
        {"zazodeverovev::cli::force_error_command(Core::CmdLine::toolkit::Context&, "
         "Core::Mapping&)",
         "zazodeverovev::cli::force_error_command"},
        {"Core::Value ns::A::get(int) const &", "ns::A::get"},
        {"ns::A::~A()", "ns::A::~A"},
        // Parameter lists holding the standard library's long spellings.
        {"Core::CmdLine::toolkit::Command::main(std::vector<" + kString + ", std::allocator<" +
             kString + " > >, Core::CmdLine::toolkit::RunSettings const&)",
         "Core::CmdLine::toolkit::Command::main"},
        // Lambdas are named by the function that defines them.
        {"zazodeverovev::cli::main(int, char**)::{lambda()#1}::operator()() const",
         "lambda in zazodeverovev::cli::main"},
        {"ns::f(int)::{lambda(int)#1}::operator()(int) const::{lambda()#2}::operator()() const",
         "lambda in ns::f"},
        {"ns::f()::<lambda()>", "lambda in ns::f"},
        {"{lambda()#1}::operator()() const", "lambda"},
        {"ns::A::f()::$_0::operator()() const", "lambda in ns::A::f"},
        {"auto ns::(anonymous namespace)::f(int)::(anonymous class)::operator()() const",
         "lambda in ns::f"},
        // Notes, ABI tags and anonymous namespaces.
        {"ns::Bar::run() [clone .isra.0] [clone .cold]", "ns::Bar::run"},
        {"void ns::T<U>::g() [with U = int]", "ns::T<U>::g"},
        {"ns::Foo::name[abi:cxx11]() const", "ns::Foo::name"},
        {"ns::(anonymous namespace)::describe(std::__exception_ptr::exception_ptr const&)",
         "ns::describe"},
        // Operators keep their symbols.
        {"ns::operator<<(std::basic_ostream<char, std::char_traits<char> >&, ns::V const&)",
         "ns::operator<<"},
        {"ns::V::operator==(ns::V const&) const", "ns::V::operator=="},
        {"ns::V::operator->() const", "ns::V::operator->"},
        {"ns::F::operator()(int)", "ns::F::operator()"},
        {"operator new(unsigned long)", "operator new"},
        {"ns::V::operator " + kString + "() const", "ns::V::operator std::string"},
        // Template arguments as a person writes them, long lists elided.
        {"std::vector<" + kString + ", std::allocator<" + kString + " > >::_M_realloc_insert<" +
             kString + " const&>(int)",
         "std::vector<std::string>::_M_realloc_insert<std::string const&>"},
        {"std::map<" + kString + ", int, std::less<" + kString + " >, std::allocator<std::pair<" +
             kString + " const, int> > >::at(" + kString + " const&)",
         "std::map<std::string, int>::at"},
        {"std::unique_ptr<ns::Foo, std::default_delete<ns::Foo> >::reset(ns::Foo*)",
         "std::unique_ptr<ns::Foo>::reset"},
        {"void ns::f<std::basic_string_view<char, std::char_traits<char> > >(int)",
         "ns::f<std::string_view>"},
        {"Core::Value std::__invoke_impl<Core::Value, ns::F&>(std::__invoke_other, ns::F&)",
         "std::__invoke_impl<Core::Value, ns::F&>"},
        {"std::_Function_handler<Core::Value (), zazodeverovev::cli::run()::{lambda()#1}>::"
         "_M_invoke(std::_Any_data const&)",
         "std::_Function_handler<...>::_M_invoke"},
        {"std::vector<std::vector<std::vector<int, std::allocator<int> >, "
         "std::allocator<std::vector<int, std::allocator<int> > > > >::size() const",
         "std::vector<std::vector<std::vector<int>>>::size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        // The whole string is compared, so a leftover space or an unbalanced bracket fails the row
        // too.
        EXPECT_EQ(readable_function_name(c.signature), c.readable);
    }
}

}  // namespace
}  // namespace Core::Inspect
