/*
 * Pins down how process_dict walks a nested value: which DictProcessor callbacks run, in what
 * order, with which path, and what the rebuilt value looks like. RecordingProcessor logs one line
 * per callback and then mostly hands over to the base class, so the expected lists are exact call
 * sequences and not samples. A hook on the item step lets tests drop or rename entries and follow
 * the effect into the later callbacks and the result. TaggedKind and MarkerOnly show whether
 * container kinds and confidential markers survive the rebuild.
 */
#include "Core/process_dict.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Core {
namespace {

// Joins the keys and indexes with commas, as in [a,0,b]. The root has an empty path and so appears
// as [] in the expected lists.
std::string path_text(const DictPath& path) {
    std::string out = "[";
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) out += ",";
        out += to_string(path[i]);
    }
    return out + "]";
}

// Records every call of the walk as one line; the item operations can be
// made to drop or rename entries.
class RecordingProcessor : public DictProcessor {
  public:
    // Grows for the life of the processor and is not cleared, so a test that compares the whole
    // list needs a fresh processor.
    std::vector<std::string> calls;
    // Empty by default. When set it takes the place of the base process_item; returning nullopt
    // drops the entry, and a different key in the pair renames it.
    std::function<DictItem(const Value&, Value)> on_item;

    // Push and pop only log and do not call the base, yet the other callbacks still receive full
    // paths: the path comes from the walk, not from these overrides.
    void push_path(const Value& key) override { calls.push_back("push " + to_string(key)); }
    void pop_path() override { calls.push_back("pop"); }
    Value process_scalar(const DictPath& path, const Value& value) override {
        calls.push_back("scalar " + path_text(path) + " " + to_string(value));
        return DictProcessor::process_scalar(path, value);
    }
    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override {
        // The size must be read before items is moved from on the next line. It counts the entries
        // that were kept, so a mapping of three with one dropped logs 2.
        calls.push_back("dict " + path_text(path) + " " + std::to_string(items.size()));
        return DictProcessor::process_dict(path, mapping, std::move(items));
    }
    Value process_seq(const DictPath& path, const Value& sequence,
                      std::vector<Value> values) override {
        calls.push_back("seq " + path_text(path) + " " + std::to_string(values.size()));
        return DictProcessor::process_seq(path, sequence, std::move(values));
    }
    DictItem process_item(const DictPath& path, Value key, Value value) override {
        calls.push_back("item " + path_text(path) + " " + to_string(key));
        // Returns before the base version runs, so the hook alone decides the key and whether the
        // entry lives. The key is passed by reference and not moved because the hook may need to
        // read it and return it.
        if (on_item) return on_item(key, std::move(value));
        return DictProcessor::process_item(path, std::move(key), std::move(value));
    }
    DictItem process_seq_item(const DictPath& path, Value index, Value value) override {
        calls.push_back("seq_item " + path_text(path) + " " + to_string(index));
        return DictProcessor::process_seq_item(path, std::move(index), std::move(value));
    }
    DictItem process_dict_item(const DictPath& path, Value key, Value value) override {
        // The key logged here is the one process_item returned, while the path still ends in the
        // key that was walked.
        calls.push_back("dict_item " + path_text(path) + " " + to_string(key));
        return DictProcessor::process_dict_item(path, std::move(key), std::move(value));
    }
};

// A kind with per-instance data: every rebuilt container gets a fresh one.
class TaggedKind : public ContainerKind {
  public:
    explicit TaggedKind(int generation) : generation_(generation) {}
    std::string name() const override { return "Tagged"; }
    std::shared_ptr<const ContainerKind> make_empty() const override {
        // Counting up makes a rebuild visible: a list tagged 5 must come out as 6, whereas a
        // result that merely reused the old kind would still say 5.
        return std::make_shared<TaggedKind>(generation_ + 1);
    }
    int generation() const { return generation_; }

  private:
    int generation_;
};

// Gives -1 for a null kind as well as for one of another class, since the cast of a null pointer
// is null. A lost kind then shows up as a failed comparison instead of a crash.
int generation_of(const std::shared_ptr<const ContainerKind>& kind) {
    auto tagged = std::dynamic_pointer_cast<const TaggedKind>(kind);
    return tagged ? tagged->generation() : -1;
}

// Exists to be recognised by its address; the test compares marker pointers, not hidden text.
class MarkerOnly : public Confidential {
  public:
    std::string kind_name() const override { return "MarkerOnly"; }
    Value hide(const Value&) const override { return "hidden"; }
};

TEST(ProcessDict, DefaultProcessorRebuildsEveryContainerAsItsOwnKind) {
    // The keys are deliberately out of alphabetical order, so a rebuild that sorted them would
    // change the repr.
    Mapping tagged_mapping{{"z", 1}, {"a", 2}};
    tagged_mapping.set_kind(std::make_shared<TaggedKind>(0));
    Sequence tagged_list{"x"};
    tagged_list.set_kind(std::make_shared<TaggedKind>(5));
    const auto marker = std::make_shared<MarkerOnly>();
    const Value data = Mapping{
        {"tagged", tagged_mapping},
        {"list", tagged_list},
        {"tuple", Sequence({1, 2}, SequenceKind::Tuple)},
        {"set", Sequence({3, 4}, SequenceKind::Set)},
        {"secret", Value(Mapping{{"k", "v"}}).with_confidential(marker)},
        {7, nullptr},
    };
    DictProcessor identity;
    const Value result = process_dict(identity, data);

    EXPECT_EQ(result, data);
    EXPECT_EQ(repr(result), repr(data));  // same order of entries
    const Mapping& out = result.as_mapping();
    EXPECT_EQ(out.kind(), nullptr);
    EXPECT_EQ(generation_of(out.at("tagged").as_mapping().kind()), 1);
    EXPECT_EQ(generation_of(out.at("list").as_sequence().kind()), 6);
    EXPECT_EQ(out.at("tuple").as_sequence().sequence_kind(), SequenceKind::Tuple);
    EXPECT_EQ(out.at("set").as_sequence().sequence_kind(), SequenceKind::Set);
    // Compares shared pointers, so the result must carry the very same marker object. The next
    // check makes sure the marker did not spread to a sibling entry.
    EXPECT_EQ(out.at("secret").confidential(), marker);
    EXPECT_FALSE(out.at("tagged").is_confidential());
}

TEST(ProcessDict, CallsComeDepthFirstWithPathsOfKeysAndIndexes) {
    const Value data = Mapping{{"a", Sequence{Mapping{{"b", 1}}}}, {"c", "text"}};
    RecordingProcessor processor;
    process_dict(processor, data);
    // Children are finished before their container is reported, and the item callbacks run before
    // the pop, while the path still includes the entry's key. The root has no push or pop of its
    // own.
    const std::vector<std::string> expected = {
        "push a",
        "push 0",
        "push b",
        "scalar [a,0,b] 1",
        "item [a,0,b] b",
        "dict_item [a,0,b] b",
        "pop",
        "dict [a,0] 1",
        "item [a,0] 0",
        "seq_item [a,0] 0",
        "pop",
        "seq [a] 1",
        "item [a] a",
        "dict_item [a] a",
        "pop",
        "push c",
        "scalar [c] text",
        "item [c] c",
        "dict_item [c] c",
        "pop",
        "dict [] 2",
    };
    EXPECT_EQ(processor.calls, expected);
}

TEST(ProcessDict, EmptyMappingCallsOnlyProcessDict) {
    RecordingProcessor processor;
    const Value result = process_dict(processor, Mapping{});
    EXPECT_EQ(processor.calls, std::vector<std::string>{"dict [] 0"});
    EXPECT_TRUE(result.is_mapping());
    EXPECT_TRUE(result.as_mapping().empty());
}

TEST(ProcessDict, ScalarRootCallsOnlyProcessScalar) {
    const std::string long_text(10000, 'x');
    // The record holds a sequence and the long text has many characters, yet each must arrive as
    // one scalar: the walk does not go inside them.
    const Value scalars[] = {
        42,
        nullptr,
        true,
        2.5,
        long_text,
        PathValue{"C:\\x", PathFlavour::Windows},
        Record{"Point", {{"x", 1}, {"y", Sequence{2}}}},
    };
    for (const Value& scalar : scalars) {
        // Cut to 40 characters so that a failure does not print all ten thousand.
        SCOPED_TRACE(repr(scalar).substr(0, 40));
        RecordingProcessor processor;
        EXPECT_EQ(process_dict(processor, scalar), scalar);
        EXPECT_EQ(processor.calls, std::vector<std::string>{"scalar [] " + to_string(scalar)});
    }
}

TEST(ProcessDict, DroppedSequenceItemLeavesNoGapAndKeepsWalkedIndexes) {
    RecordingProcessor processor;
    processor.on_item = [](const Value& index, Value value) -> DictItem {
        // Matches only the outer middle entry, because the inner sequence has just index 0.
        if (index == Value(1)) return std::nullopt;
        return std::pair{index, std::move(value)};
    };
    const Value data = Sequence({"x", Sequence{"y"}, "z"}, SequenceKind::Tuple);
    const Value result = process_dict(processor, data);
    EXPECT_EQ(result, Value(Sequence({"x", "z"}, SequenceKind::Tuple)));
    // The inner sequence is fully walked before it is dropped; then item [1] is followed straight
    // by pop, with no seq_item. The last entry is still walked as 2 although it ends up second in
    // the result.
    const std::vector<std::string> expected = {
        "push 0",       "scalar [0] x",
        "item [0] 0",   "seq_item [0] 0",
        "pop",          "push 1",
        "push 0",       "scalar [1,0] y",
        "item [1,0] 0", "seq_item [1,0] 0",
        "pop",          "seq [1] 1",
        "item [1] 1",   "pop",
        "push 2",       "scalar [2] z",
        "item [2] 2",   "seq_item [2] 2",
        "pop",          "seq [] 2",
    };
    EXPECT_EQ(processor.calls, expected);
}

TEST(ProcessDict, RenamedKeyReachesResultButPathKeepsWalkedKey) {
    RecordingProcessor processor;
    processor.on_item = [](const Value& key, Value value) -> DictItem {
        if (key == Value("drop")) return std::nullopt;
        return std::pair{Value("new_" + to_string(key)), std::move(value)};
    };
    const Value data = Mapping{{"a", 1}, {"drop", 2}, {"b", 3}};
    const Value result = process_dict(processor, data);
    EXPECT_EQ(repr(result), "{'new_a': 1, 'new_b': 3}");
    // For a, the path stays [a] while dict_item already sees new_a. The dropped key has no
    // dict_item line, and the final count is 2.
    const std::vector<std::string> expected = {
        "push a",
        "scalar [a] 1",
        "item [a] a",
        "dict_item [a] new_a",
        "pop",
        "push drop",
        "scalar [drop] 2",
        "item [drop] drop",
        "pop",
        "push b",
        "scalar [b] 3",
        "item [b] b",
        "dict_item [b] new_b",
        "pop",
        "dict [] 2",
    };
    EXPECT_EQ(processor.calls, expected);
}

TEST(ProcessDict, ChangesReachOnlyTheResult) {
    class Doubler : public DictProcessor {
        Value process_scalar(const DictPath&, const Value& value) override {
            // Leaves anything but integers as it is; 1 and 2 at different depths become 2 and 4.
            return value.is_int() ? Value(value.as_int() * 2) : value;
        }
    } doubler;
    const Value data = Mapping{{"n", Sequence{1, Mapping{{"m", 2}}}}};
    const Value before = data;
    EXPECT_EQ(repr(process_dict(doubler, data)), "{'n': [2, {'m': 4}]}");
    EXPECT_EQ(data, before);
}

}  // namespace
}  // namespace Core
