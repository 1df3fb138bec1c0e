#pragma once
/// The walk over nested data: a depth-first, post-order visit of every value
/// inside mappings and sequences, handed to a `DictProcessor`, with the
/// result rebuilt bottom-up from the processor's answers.
///
/// Texts are scalars (never walked as sequences of characters); records,
/// paths and the other non-container values are scalars too. Containers keep
/// their kind through the walk: a rebuilt mapping or sequence is of the kind
/// of the one walked (`ContainerKind::make_empty()`), a sequence keeps its
/// `SequenceKind`, and a confidential container stays confidential.
///
///     struct Upper : Core::DictProcessor {
///         Core::Value process_scalar(const Core::DictPath&, const Core::Value& v) override {
///             return v.is_text() ? Core::Value(to_upper(v.as_text())) : v;
///         }
///     };
///     Upper upper;
///     Core::Value shouted = Core::process_dict(upper, data);

#include <optional>
#include <utility>
#include <vector>

#include "Core/value.hpp"

namespace Core {

/// The keys and indexes that lead from the walked root to a value; the
/// root's path is empty.
using DictPath = std::vector<Value>;

/// A key (or index) and a value, as the item operations exchange them; an
/// empty answer drops the entry from the result.
using DictItem = std::optional<std::pair<Value, Value>>;

/// Base of the walk's processors. Every operation has a default that
/// rebuilds the data unchanged; a processor overrides what it needs and may
/// keep state for one walk.
class DictProcessor {
  public:
    virtual ~DictProcessor() = default;

    /// Called when an entry or item is entered, before its value is walked.
    virtual void push_path(const Value& key_or_index);
    /// Called when an entry or item is left, after its item operations.
    virtual void pop_path();

    /// The value to use for a scalar. Default: the value itself.
    virtual Value process_scalar(const DictPath& path, const Value& value);
    /// The new mapping from the kept entries of `mapping`, in order. Default:
    /// a new mapping of the same kind built from `items`.
    virtual Value process_dict(const DictPath& path, const Value& mapping,
                               std::vector<std::pair<Value, Value>> items);
    /// The new sequence from the kept values of `sequence`, in order.
    /// Default: a new sequence of the same kind built from `values`.
    virtual Value process_seq(const DictPath& path, const Value& sequence,
                              std::vector<Value> values);
    /// The entry or item for the walked `value` under `key_or_index`, or an
    /// empty answer to drop it. Default: the pair unchanged.
    virtual DictItem process_item(const DictPath& path, Value key_or_index, Value value);
    /// Called after `process_item` kept a sequence item. Default: unchanged.
    virtual DictItem process_seq_item(const DictPath& path, Value index, Value value);
    /// Called after `process_item` kept a mapping entry. Default: unchanged.
    virtual DictItem process_dict_item(const DictPath& path, Value key, Value value);
};

/// Walks `data` with `processor` and returns what the walk of the whole data
/// gave: the `process_scalar`, `process_seq` or `process_dict` result of the
/// root. `data` is not changed.
Value process_dict(DictProcessor& processor, const Value& data);

}  // namespace Core
