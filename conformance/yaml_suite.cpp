// Reads every case of the YAML test suite's data through `load_yaml` and
// prints how the reader fares: valid texts read to the data of their JSON,
// read where there is no JSON to compare, read to other data, refused by the
// reader's own documented choices, refused wrongly; invalid texts accepted.
//
//     yaml_suite SUITE_DIR [-v]
//
// SUITE_DIR holds one folder per case (or numbered sub-folders), each with
// in.yaml, and in.json or error. With -v every case that is not read as it
// should be is named with what happened.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Yaml/yaml_reader.hpp"
#include "Core/json.hpp"
#include "Core/value.hpp"

namespace fs = std::filesystem;
using Core::Value;

namespace {

// Binary mode hands line ends and other bytes over unchanged, which matters for cases about CR LF
// or odd encodings. A file that cannot be opened yields an empty string, not an exception.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<double> number(const Value& v) {
    if (v.is_int()) return static_cast<double>(v.as_int());
    if (v.is_float()) return v.as_float();
    if (v.is_decimal()) return std::stod(v.as_decimal().text);
    return std::nullopt;
}

/// The text that JSON gives a mapping key read from YAML.
std::string key_text(const Value& key) {
    if (key.is_text()) return key.as_text();
    // JSON keys are strings, so a null key is looked up as "", a boolean key as "true" or "false",
    // and an integer key such as 12 as "12".
    if (key.is_null()) return "";
    if (key.is_bool()) return key.as_bool() ? "true" : "false";
    return Core::to_string(key);
}

// Walks both values together and stops at the first difference. The arguments are not
// interchangeable: mapping keys of the first are turned into JSON text before the lookup, those of
// the second are taken as they are.
bool same(const Value& yaml, const Value& json) {
    auto a = number(yaml);
    auto b = number(json);
    // Numbers are compared before the kinds, since an int and a float differ in kind but may be
    // equal. NaN is unequal to itself, so two NaNs need their own test to match.
    if (a && b) return *a == *b || (std::isnan(*a) && std::isnan(*b));
    // Also catches a number against something else: YAML 1 against JSON "1" gives a value for a
    // but none for b, and the kinds then differ.
    if (yaml.kind() != json.kind()) return false;
    if (yaml.is_mapping()) {
        const auto& m = yaml.as_mapping();
        const auto& j = json.as_mapping();
        // The loop below looks up only the YAML keys, so without this check extra keys on the JSON
        // side would go unnoticed. The order of keys plays no part, unlike the order of sequence
        // items.
        if (m.size() != j.size()) return false;
        for (const auto& [key, value] : m) {
            const Value name(key_text(key));
            if (!j.contains(name) || !same(value, j.at(name))) return false;
        }
        return true;
    }
    if (yaml.is_sequence()) {
        const auto& s = yaml.as_sequence();
        const auto& j = json.as_sequence();
        if (s.size() != j.size()) return false;
        for (size_t i = 0; i < s.size(); ++i) {
            if (!same(s[i], j[i])) return false;
        }
        return true;
    }
    return yaml == json;
}

// Recognises a refusal by a piece of the exception's text. If the reader's wording changes, the
// strings here must change with it, or those cases move from "refused by choice" to "refused
// wrongly".
bool documented_refusal(const std::string& message) {
    for (const char* choice : {"a second document is not allowed", "duplicate key",
                               "a mapping or a sequence cannot be a mapping key",
                               "unsupported tag"}) {
        if (message.find(choice) != std::string::npos) return true;
    }
    return false;
}

// Takes each folder that directly holds an in.yaml, at whatever depth, which covers numbered
// sub-folders too. Directory iteration has no fixed order, so sorting keeps the verbose output
// comparable between runs.
std::vector<fs::path> cases(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "in.yaml") found.push_back(entry.path().parent_path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: yaml_suite SUITE_DIR [-v]\n";
        return 2;
    }
    const fs::path root = argv[1];
    const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
    // Each valid case adds to exactly one of right, unchecked, wrong, documented and refused, so
    // these five add up to valid. The accepted cases are a subset of invalid.
    int valid = 0, right = 0, unchecked = 0, wrong = 0, documented = 0, refused = 0;
    int invalid = 0, accepted = 0;
    for (const fs::path& dir : cases(root)) {
        const std::string name = fs::relative(dir, root).generic_string();
        const std::string text = read_file(dir / "in.yaml");
        std::optional<Value> value;
        std::string failure;
        // A separate flag, because a failure message may be empty and so cannot show by itself
        // that loading failed.
        bool failed = false;
        try {
            value = Core::Yaml::load_yaml(text);
        } catch (const std::exception& e) {
            failed = true;
            failure = e.what();
        }
        // The error file marks the text as invalid, so here a refusal is the right outcome
        // whatever its message says. The continue below keeps these cases out of the valid counts.
        if (fs::exists(dir / "error")) {
            ++invalid;
            if (!failed) {
                ++accepted;
                if (verbose) std::cout << name << ": invalid, accepted\n";
            } else if (verbose) {
                std::cout << name << ": invalid, refused: " << failure << "\n";
            }
            continue;
        }
        ++valid;
        if (failed) {
            if (documented_refusal(failure)) {
                ++documented;
                if (verbose) std::cout << name << ": refused by choice: " << failure << "\n";
            } else {
                ++refused;
                if (verbose) std::cout << name << ": refused: " << failure << "\n";
            }
            continue;
        }
        if (!fs::exists(dir / "in.json")) {
            ++unchecked;
            if (verbose) {
                std::cout << name << ": read, no JSON to compare: "
                          << Core::repr(value.value_or(Value())) << "\n";
            }
            continue;
        }
        const std::string json_text = read_file(dir / "in.json");
        std::optional<Value> expected;
        // A blank in.json leaves expected empty, and the comparison then uses a default Value in
        // its place. Only a file with some content is given to the JSON parser.
        if (json_text.find_first_not_of(" \t\r\n") != std::string::npos) {
            expected = Core::json::loads(json_text);
        }
        const Value got = value.value_or(Value());
        if (same(got, expected.value_or(Value()))) {
            ++right;
        } else {
            ++wrong;
            if (verbose) {
                std::cout << name << ": wrong data: " << Core::repr(got) << " instead of "
                          << Core::repr(expected.value_or(Value())) << "\n";
            }
        }
    }
    std::cout << "valid: " << valid << ", read right: " << right
              << ", read without JSON to compare: " << unchecked << ", wrong data: " << wrong
              << ", refused by choice: " << documented << ", refused wrongly: " << refused << "\n"
              << "invalid: " << invalid << ", accepted: " << accepted << "\n";
    // The exit code does not depend on the counts; a script has to read the summary to judge the
    // result. Code 2 is kept for a missing suite directory.
    return 0;
}
