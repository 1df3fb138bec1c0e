/*
 * Walks nested values depth first and rebuilds them from a processor's answers. DictWalker sends
 * each scalar to process_scalar, passes each entry through the item operations once its value is
 * walked, and hands the collected survivors to process_dict or process_seq, whose result is in
 * turn the value for the level above. The walker and the processor follow the same path, through
 * path_ and the push_path and pop_path calls. The default operations at the end copy the data and
 * carry over container kinds and the confidential marker.
 */
#include "Core/process_dict.hpp"

namespace Core {
namespace {

// Carries the marker of a confidential container over to its rebuilt copy:
// the copy is of the same kind, confidential included.
Value like(const Value& walked, Value rebuilt) {
    if (walked.is_confidential())
        return std::move(rebuilt).with_confidential(walked.confidential());
    return rebuilt;
}

// A container without a kind gives null here, so its copy has none either.
std::shared_ptr<const ContainerKind> empty_kind_like(
    const std::shared_ptr<const ContainerKind>& kind) {
    return kind ? kind->make_empty() : nullptr;
}

// One walk: the current path and the processor's answers.
class DictWalker {
  public:
    explicit DictWalker(DictProcessor& processor) : processor_(processor) {}

    Value walk(const Value& value) {
        // Texts are scalars by their kind, so they never reach the branches below.
        if (value.is_sequence()) return walk_sequence(value);
        if (value.is_mapping()) return walk_mapping(value);
        return processor_.process_scalar(path_, value);
    }

  private:
    enum class Container { Mapping, Sequence };

    Value walk_mapping(const Value& mapping) {
        std::vector<std::pair<Value, Value>> items;
        items.reserve(mapping.as_mapping().size());
        for (const auto& [key, value] : mapping.as_mapping()) {
            if (DictItem item = walk_entry(key, value, Container::Mapping)) {
                items.push_back(std::move(*item));
            }
        }
        // The children have taken their keys off the path again by now, so path_ is that of the
        // mapping itself.
        return processor_.process_dict(path_, mapping, std::move(items));
    }

    Value walk_sequence(const Value& sequence) {
        std::vector<Value> values;
        values.reserve(sequence.as_sequence().size());
        size_t index = 0;
        for (const Value& value : sequence.as_sequence()) {
            // The index counts positions in the walked sequence, not in the result: when item 1 of
            // three is dropped, the last one is still visited as 2. Of the answer just the value
            // is used, so a changed index moves nothing.
            if (DictItem item = walk_entry(Value(index++), value, Container::Sequence)) {
                values.push_back(std::move(item->second));
            }
        }
        return processor_.process_seq(path_, sequence, std::move(values));
    }

    // The key stays on the path while the value is walked and through the item operations. The
    // path keeps the original key even when process_item answers with another one.
    DictItem walk_entry(const Value& key, const Value& value, Container container) {
        path_.push_back(key);
        processor_.push_path(key);
        Value walked = walk(value);
        DictItem item = processor_.process_item(path_, key, std::move(walked));
        // A dropped entry skips the second operation but still reaches the pops below, which keeps
        // the path and the processor's own state in balance.
        if (item) {
            item = container == Container::Mapping
                       ? processor_.process_dict_item(path_, std::move(item->first),
                                                      std::move(item->second))
                       : processor_.process_seq_item(path_, std::move(item->first),
                                                     std::move(item->second));
        }
        processor_.pop_path();
        path_.pop_back();
        return item;
    }

    DictProcessor& processor_;
    // Processors get a reference to this vector, which changes as the walk goes on; one that wants
    // to keep a path has to copy it.
    DictPath path_;
};

}  // namespace

void DictProcessor::push_path(const Value&) {}

void DictProcessor::pop_path() {}

Value DictProcessor::process_scalar(const DictPath&, const Value& value) { return value; }

Value DictProcessor::process_dict(const DictPath&, const Value& mapping,
                                  std::vector<std::pair<Value, Value>> items) {
    Mapping rebuilt;
    rebuilt.set_kind(empty_kind_like(mapping.as_mapping().kind()));
    for (auto& [key, value] : items) rebuilt.set(std::move(key), std::move(value));
    return like(mapping, Value(std::move(rebuilt)));
}

Value DictProcessor::process_seq(const DictPath&, const Value& sequence,
                                 std::vector<Value> values) {
    const Sequence& walked = sequence.as_sequence();
    Sequence rebuilt(std::move(values), walked.sequence_kind());
    rebuilt.set_kind(empty_kind_like(walked.kind()));
    return like(sequence, Value(std::move(rebuilt)));
}

DictItem DictProcessor::process_item(const DictPath&, Value key_or_index, Value value) {
    return std::pair{std::move(key_or_index), std::move(value)};
}

DictItem DictProcessor::process_seq_item(const DictPath&, Value index, Value value) {
    return std::pair{std::move(index), std::move(value)};
}

DictItem DictProcessor::process_dict_item(const DictPath&, Value key, Value value) {
    return std::pair{std::move(key), std::move(value)};
}

// A new walker starts with an empty path. The root is not an entry of anything, so push_path,
// pop_path and the item operations are not called for it.
Value process_dict(DictProcessor& processor, const Value& data) {
    return DictWalker(processor).walk(data);
}

}  // namespace Core
