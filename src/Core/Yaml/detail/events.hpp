#pragma once
/// The events of a YAML text, one node at a time: where each document,
/// collection, scalar and alias starts, with its anchor and its resolved tag.
///
///     EventParser parser("a: [1]\n", 256);
///     parser.next();  // StreamStart, then DocumentStart, MappingStart,
///                     // Scalar "a", SequenceStart, Scalar "1", SequenceEnd, ...
///
/// A scalar's tag is "?" when it is plain and untagged (its value follows
/// from the core schema), "!" when it is quoted, a block scalar or tagged
/// "!" (a text), else the full tag ("tag:yaml.org,2002:str", "!local").
/// Collections without a tag have "?". A node stands where its first
/// property (anchor or tag) or its content starts; an empty node stands just
/// after the indicator before it.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/detail/scanner.hpp"

namespace Core::Yaml::detail {

enum class EventType {
    StreamStart,
    StreamEnd,
    DocumentStart,
    DocumentEnd,
    Alias,
    Scalar,
    SequenceStart,
    SequenceEnd,
    MappingStart,
    MappingEnd,
};

struct Event {
    EventType type;
    Mark mark;
    /// The node's anchor, or the name an alias refers to.
    std::string anchor;
    std::string tag;
    /// A scalar's text.
    std::string value;
};

class EventParser {
  public:
    EventParser(std::string_view text, size_t max_depth);

    /// The next event; StreamEnd at the end, and again after it.
    Event next();

  private:
    enum class State {
        StreamStart,
        ImplicitDocumentStart,
        DocumentStart,
        DocumentContent,
        DocumentEnd,
        BlockNode,
        BlockSequenceFirstEntry,
        BlockSequenceEntry,
        IndentlessSequenceEntry,
        BlockMappingFirstKey,
        BlockMappingKey,
        BlockMappingValue,
        FlowSequenceFirstEntry,
        FlowSequenceEntry,
        FlowSequenceEntryMappingKey,
        FlowSequenceEntryMappingValue,
        FlowSequenceEntryMappingEnd,
        FlowMappingFirstKey,
        FlowMappingKey,
        FlowMappingValue,
        End,
    };

    Event document_start(bool implicit_allowed);
    void directives();
    Event document_content();
    Event document_end();
    Event node(bool block, bool indentless_sequence);
    Event block_sequence_entry();
    Event indentless_sequence_entry();
    Event block_mapping_key();
    Event block_mapping_value();
    Event flow_sequence_entry(bool first);
    Event flow_sequence_entry_mapping_key();
    Event flow_sequence_entry_mapping_value();
    Event flow_mapping_key(bool first);
    Event flow_mapping_value();

    std::string resolve_tag(const Token& tag) const;
    State pop_state();

    Scanner scanner_;
    State state_ = State::StreamStart;
    std::vector<State> states_;
    /// The %TAG handles of the current document, with their prefixes.
    std::vector<std::pair<std::string, std::string>> tag_handles_;
};

}  // namespace Core::Yaml::detail
