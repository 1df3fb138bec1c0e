/*
 * Turns the scanner's tokens into a flat series of events, one for each call of next(). Nesting
 * needs no recursion: state_ says where to continue, and states_ holds the states to return to
 * when the open nodes are finished. Code that starts a node pushes the state that is to follow it.
 * A scalar or alias pops that state at once, a collection only with its end event. Decisions rest
 * on scanner_.peek(), and take() consumes the token. Callers pull events until StreamEnd, which
 * repeats if they go on.
 */
#include "Core/Yaml/detail/events.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "Core/Yaml/yaml_reader.hpp"

namespace Core::Yaml::detail {

namespace {

// Stands behind "!!" unless a %TAG directive redeclares that handle.
constexpr std::string_view CORE_TAG_PREFIX = "tag:yaml.org,2002:";

// A node that the document leaves out, reported as an untagged scalar with empty text. With it,
// "a:" still yields a value event after its key.
Event empty_scalar(const Mark& mark) { return Event{EventType::Scalar, mark, {}, "?", {}}; }

bool is_one_of(TokenType type, std::initializer_list<TokenType> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

// The depth limit goes to the scanner; nothing in this parser counts nesting.
EventParser::EventParser(std::string_view text, size_t max_depth) : scanner_(text, max_depth) {}

// Needs a state on the stack. That holds as long as each node is entered with its follow-up state
// pushed and pops it exactly once.
EventParser::State EventParser::pop_state() {
    const State state = states_.back();
    states_.pop_back();
    return state;
}

Event EventParser::next() {
    switch (state_) {
        case State::StreamStart: {
            // The first token is consumed without a look at its type; only its position is used.
            const Mark mark = scanner_.take().start;
            state_ = State::ImplicitDocumentStart;
            return Event{EventType::StreamStart, mark, {}, {}, {}};
        }
        case State::ImplicitDocumentStart:
            return document_start(true);
        case State::DocumentStart:
            return document_start(false);
        case State::DocumentContent:
            return document_content();
        case State::DocumentEnd:
            return document_end();
        case State::BlockNode:
            return node(true, false);
        case State::BlockSequenceFirstEntry:
            // node() chose this state by peeking, so the opening token is still there. It is
            // dropped now, before the first entry is read; the other first-entry states do the
            // same.
            scanner_.take();
            return block_sequence_entry();
        case State::BlockSequenceEntry:
            return block_sequence_entry();
        case State::IndentlessSequenceEntry:
            return indentless_sequence_entry();
        case State::BlockMappingFirstKey:
            scanner_.take();
            return block_mapping_key();
        case State::BlockMappingKey:
            return block_mapping_key();
        case State::BlockMappingValue:
            return block_mapping_value();
        case State::FlowSequenceFirstEntry:
            scanner_.take();
            return flow_sequence_entry(true);
        case State::FlowSequenceEntry:
            return flow_sequence_entry(false);
        case State::FlowSequenceEntryMappingKey:
            return flow_sequence_entry_mapping_key();
        case State::FlowSequenceEntryMappingValue:
            return flow_sequence_entry_mapping_value();
        case State::FlowSequenceEntryMappingEnd:
            // The mapping of a single pair has no closing token of its own. The token peeked at
            // belongs to the sequence around it and is left for the next call.
            state_ = State::FlowSequenceEntry;
            return Event{EventType::MappingEnd, scanner_.peek().start, {}, {}, {}};
        case State::FlowMappingFirstKey:
            scanner_.take();
            return flow_mapping_key(true);
        case State::FlowMappingKey:
            return flow_mapping_key(false);
        case State::FlowMappingValue:
            return flow_mapping_value();
        case State::End:
            break;
    }
    return Event{EventType::StreamEnd, scanner_.peek().start, {}, {}, {}};
}

// --- documents -----------------------------------------------------------

Event EventParser::document_start(bool implicit_allowed) {
    while (scanner_.peek().type == TokenType::DocumentEnd) scanner_.take();
    // End markers were skipped above, so several "..." lines in a row produce no empty documents.
    const Token& token = scanner_.peek();
    if (token.type == TokenType::StreamEnd) {
        state_ = State::End;
        return Event{EventType::StreamEnd, token.start, {}, {}, {}};
    }
    const bool explicit_start =
        is_one_of(token.type,
                  {TokenType::VersionDirective, TokenType::TagDirective, TokenType::DocumentStart});
    if (!explicit_start) {
        // A document without "---" is accepted only at the start of the stream or after "...".
        // Elsewhere, a token here is content left over after a complete root node.
        if (!implicit_allowed) {
            throw YamlError("did not find expected <document start>", token.start);
        }
        // Handles declared for an earlier document do not carry over to this one.
        tag_handles_.clear();
        states_.push_back(State::DocumentEnd);
        // Goes straight to the node: every token that would mean an empty document, as listed in
        // document_content, has been ruled out by now.
        state_ = State::BlockNode;
        return Event{EventType::DocumentStart, token.start, {}, {}, {}};
    }
    // A bare "---" may follow the previous document directly; only directives need the "..." in
    // between.
    if (token.type != TokenType::DocumentStart && !implicit_allowed) {
        throw YamlError("directives must follow the end marker '...' of the document before",
                        token.start);
    }
    directives();
    // After directives "---" is compulsory. Without any, directives() consumed nothing and this is
    // the same token as before.
    const Token& start = scanner_.peek();
    if (start.type != TokenType::DocumentStart) {
        throw YamlError("did not find expected <document start>", start.start);
    }
    const Mark mark = scanner_.take().start;
    states_.push_back(State::DocumentEnd);
    state_ = State::DocumentContent;
    return Event{EventType::DocumentStart, mark, {}, {}, {}};
}

// Reads up to the first token that is not a directive and leaves that one in place. The table is
// cleared even when no directive follows, so each explicit document starts without declared
// handles.
void EventParser::directives() {
    tag_handles_.clear();
    bool version_seen = false;
    for (;;) {
        const Token& token = scanner_.peek();
        if (token.type == TokenType::VersionDirective) {
            if (version_seen) throw YamlError("a second %YAML directive", token.start);
            version_seen = true;
            // Any minor version of 1 passes: "1.1" and "1.2" are both accepted, "2.0" is refused.
            if (!token.value.starts_with("1.")) {
                throw YamlError("unsupported YAML version " + token.value, token.start);
            }
        } else if (token.type == TokenType::TagDirective) {
            const std::string& handle = token.handle;
            const bool known = std::any_of(tag_handles_.begin(), tag_handles_.end(),
                                           [&](const auto& h) { return h.first == handle; });
            if (known) throw YamlError("a second %TAG directive for " + handle, token.start);
            tag_handles_.emplace_back(handle, token.value);
        } else {
            return;
        }
        // Consumed only after its last use, since `token` and `handle` refer to the scanner's
        // token.
        scanner_.take();
    }
}

// Runs after "---". When the next token already ends this document or begins another, as in "---"
// followed by "...", the content is an empty scalar. The state popped for it is the DocumentEnd
// that document_start pushed.
Event EventParser::document_content() {
    const Token& token = scanner_.peek();
    if (is_one_of(token.type,
                  {TokenType::VersionDirective, TokenType::TagDirective, TokenType::DocumentStart,
                   TokenType::DocumentEnd, TokenType::StreamEnd})) {
        state_ = pop_state();
        return empty_scalar(token.start);
    }
    return node(true, false);
}

// Without "...", the mark is the start of whatever token comes next, and that token stays for
// document_start to judge.
Event EventParser::document_end() {
    const Mark mark = scanner_.peek().start;
    bool explicit_end = false;
    if (scanner_.peek().type == TokenType::DocumentEnd) {
        scanner_.take();
        explicit_end = true;
    }
    // After "...", a document may start without "---".
    state_ = explicit_end ? State::ImplicitDocumentStart : State::DocumentStart;
    return Event{EventType::DocumentEnd, mark, {}, {}, {}};
}

// --- nodes ---------------------------------------------------------------

std::string EventParser::resolve_tag(const Token& tag) const {
    if (tag.handle.empty()) return tag.value;  // verbatim
    // Declared handles are tried before the built-in ones, so a %TAG directive can give "!" or
    // "!!" another prefix.
    for (const auto& [handle, prefix] : tag_handles_) {
        if (handle == tag.handle) return prefix + tag.value;
    }
    // Without such a directive, "!x" stays "!x", "!!int" becomes "tag:yaml.org,2002:int", and a
    // named handle such as "!e!" is an error.
    if (tag.handle == "!") return "!" + tag.value;
    if (tag.handle == "!!") return std::string(CORE_TAG_PREFIX) + tag.value;
    throw YamlError("the tag handle " + tag.handle + " is not declared", tag.start);
}

// Reads anchor and tag, then lets the next token decide what the node is. `block` is false inside
// flow collections, which may not hold block ones. `indentless_sequence` is true for the keys and
// values of block mappings, where a sequence may have its dashes at the indent of the mapping
// itself. The caller must have pushed the state that follows the node.
Event EventParser::node(bool block, bool indentless_sequence) {
    // An alias is a complete node, so it pops the follow-up state at once. The name it refers to
    // travels in the event's anchor position.
    if (scanner_.peek().type == TokenType::Alias) {
        state_ = pop_state();
        Token alias = scanner_.take();
        return Event{EventType::Alias, alias.start, std::move(alias.value), {}, {}};
    }
    // The start of the first property. It becomes the position of the node, so "&a x" is reported
    // at the "&", not at the "x".
    std::optional<Mark> properties;
    std::string anchor;
    std::string tag;
    bool has_anchor = false;
    bool has_tag = false;
    // Anchor and tag may come in either order, each at most once.
    for (;;) {
        const Token& token = scanner_.peek();
        if (token.type == TokenType::Anchor) {
            if (has_anchor) throw YamlError("a node can have only one anchor", token.start);
            has_anchor = true;
            if (!properties) properties = token.start;
            anchor = scanner_.take().value;
        } else if (token.type == TokenType::Tag) {
            if (has_tag) throw YamlError("a node can have only one tag", token.start);
            has_tag = true;
            if (!properties) properties = token.start;
            // Resolved before take(), because `token` refers to the scanner's current token.
            tag = resolve_tag(token);
            scanner_.take();
        } else {
            break;
        }
    }
    const Token& token = scanner_.peek();
    const Mark mark = properties.value_or(token.start);
    const std::string collection_tag = has_tag ? tag : "?";
    // Such a sequence has no opening token, as in "key:" with "- a" below it at the same indent.
    // The dash is not consumed here; indentless_sequence_entry expects to find it.
    if (indentless_sequence && token.type == TokenType::BlockEntry) {
        state_ = State::IndentlessSequenceEntry;
        return Event{EventType::SequenceStart, mark, std::move(anchor), collection_tag, {}};
    }
    switch (token.type) {
        case TokenType::Scalar: {
            state_ = pop_state();
            Token scalar = scanner_.take();
            // Untagged scalars keep their difference in the tag: a plain 12 gets "?", a quoted
            // "12" gets "!". The style is not passed on in any other way here.
            if (!has_tag) tag = scalar.style == ScalarStyle::Plain ? "?" : "!";
            return Event{EventType::Scalar, mark, std::move(anchor), std::move(tag),
                         std::move(scalar.value)};
        }
        case TokenType::FlowSequenceStart:
            state_ = State::FlowSequenceFirstEntry;
            return Event{EventType::SequenceStart, mark, std::move(anchor), collection_tag, {}};
        case TokenType::FlowMappingStart:
            state_ = State::FlowMappingFirstKey;
            return Event{EventType::MappingStart, mark, std::move(anchor), collection_tag, {}};
        case TokenType::BlockSequenceStart:
            // Leaves the switch, so that in a flow collection this token does not open a block
            // one.
            if (!block) break;
            state_ = State::BlockSequenceFirstEntry;
            return Event{EventType::SequenceStart, mark, std::move(anchor), collection_tag, {}};
        case TokenType::BlockMappingStart:
            if (!block) break;
            state_ = State::BlockMappingFirstKey;
            return Event{EventType::MappingStart, mark, std::move(anchor), collection_tag, {}};
        default:
            break;
    }
    // In "a: &x" followed by another key, the anchor names an empty scalar. The token peeked at is
    // not consumed; it belongs to the state just popped.
    if (has_anchor || has_tag) {
        // Properties of an empty node.
        state_ = pop_state();
        return Event{EventType::Scalar, mark, std::move(anchor), collection_tag, {}};
    }
    throw YamlError("did not find expected node content", token.start);
}

// --- block collections ---------------------------------------------------

Event EventParser::block_sequence_entry() {
    const Token& token = scanner_.peek();
    if (token.type == TokenType::BlockEntry) {
        // Copied before take(), after which the reference must not be relied on. It places an
        // empty item right after its dash.
        const Mark after = token.end;
        scanner_.take();
        // A dash followed by another dash or by the end of the block is an item without content.
        if (!is_one_of(scanner_.peek().type, {TokenType::BlockEntry, TokenType::BlockEnd})) {
            states_.push_back(State::BlockSequenceEntry);
            return node(true, false);
        }
        // Set directly and not pushed: no node is read that would pop it.
        state_ = State::BlockSequenceEntry;
        return empty_scalar(after);
    }
    if (token.type == TokenType::BlockEnd) {
        const Mark mark = token.start;
        scanner_.take();
        // Returns to the state pushed when this sequence was started as a node, for example
        // BlockMappingKey when it was a mapping's value.
        state_ = pop_state();
        return Event{EventType::SequenceEnd, mark, {}, {}, {}};
    }
    throw YamlError("did not find expected '-' indicator", token.start);
}

Event EventParser::indentless_sequence_entry() {
    const Token& token = scanner_.peek();
    if (token.type == TokenType::BlockEntry) {
        const Mark after = token.end;
        scanner_.take();
        // Key and Value also end an item here, because the next entry of the surrounding mapping
        // may follow without any BlockEnd in between.
        if (!is_one_of(scanner_.peek().type, {TokenType::BlockEntry, TokenType::Key,
                                              TokenType::Value, TokenType::BlockEnd})) {
            states_.push_back(State::IndentlessSequenceEntry);
            return node(true, false);
        }
        state_ = State::IndentlessSequenceEntry;
        return empty_scalar(after);
    }
    // No token is consumed, as this kind of sequence has no closing one. A BlockEnd found here
    // closes the surrounding mapping.
    state_ = pop_state();
    return Event{EventType::SequenceEnd, token.start, {}, {}, {}};
}

// For "a: 1" as the whole document the stack holds DocumentEnd. The key pushes BlockMappingValue,
// and the scalar "a" pops it. The value pushes BlockMappingKey, and the scalar "1" pops that.
// BlockEnd then pops DocumentEnd, so the stack is level again.
Event EventParser::block_mapping_key() {
    const Token& token = scanner_.peek();
    if (token.type == TokenType::Key) {
        const Mark after = token.end;
        scanner_.take();
        if (!is_one_of(scanner_.peek().type,
                       {TokenType::Key, TokenType::Value, TokenType::BlockEnd})) {
            states_.push_back(State::BlockMappingValue);
            return node(true, true);
        }
        state_ = State::BlockMappingValue;
        return empty_scalar(after);
    }
    if (token.type == TokenType::Value) {
        // An entry without a key.
        state_ = State::BlockMappingValue;
        // The Value token stays in place, since block_mapping_value must find it to read the
        // value.
        return empty_scalar(token.start);
    }
    if (token.type == TokenType::BlockEnd) {
        const Mark mark = token.start;
        scanner_.take();
        state_ = pop_state();
        return Event{EventType::MappingEnd, mark, {}, {}, {}};
    }
    throw YamlError("did not find expected key", token.start);
}

Event EventParser::block_mapping_value() {
    const Token& token = scanner_.peek();
    if (token.type == TokenType::Value) {
        const Mark after = token.end;
        scanner_.take();
        if (!is_one_of(scanner_.peek().type,
                       {TokenType::Key, TokenType::Value, TokenType::BlockEnd})) {
            states_.push_back(State::BlockMappingKey);
            return node(true, true);
        }
        state_ = State::BlockMappingKey;
        return empty_scalar(after);
    }
    // A key without ':' gets an empty value and no token is consumed. Key and value events thus
    // come in pairs.
    state_ = State::BlockMappingKey;
    return empty_scalar(token.start);
}

// --- flow collections ----------------------------------------------------

Event EventParser::flow_sequence_entry(bool first) {
    if (scanner_.peek().type != TokenType::FlowSequenceEnd) {
        // A comma is required before every entry but the first, so "[, a]" does not pass as a
        // separator with nothing before it.
        if (!first) {
            const Token& token = scanner_.peek();
            if (token.type != TokenType::FlowEntry) {
                throw YamlError(token.type == TokenType::StreamEnd
                                    ? "end of sequence flow not found"
                                    : "did not find expected ',' or ']'",
                                token.start);
            }
            scanner_.take();
        }
        // Looked at anew, as the comma may just have been consumed.
        const Token& token = scanner_.peek();
        if (token.type == TokenType::Key || token.type == TokenType::Value) {
            // A single pair: a mapping of one entry.
            const Mark mark = token.start;
            // Only Key is dropped. In "[: 1]" the Value token remains, which tells the next state
            // that the key is empty.
            if (token.type == TokenType::Key) scanner_.take();
            state_ = State::FlowSequenceEntryMappingKey;
            return Event{EventType::MappingStart, mark, {}, "?", {}};
        }
        // False after a trailing comma: "[a, ]" ends with one item, not with an extra empty one.
        if (token.type != TokenType::FlowSequenceEnd) {
            states_.push_back(State::FlowSequenceEntry);
            return node(false, false);
        }
    }
    // Reached only with the closing bracket next, either at once or after a trailing comma.
    const Mark mark = scanner_.take().start;
    state_ = pop_state();
    return Event{EventType::SequenceEnd, mark, {}, {}, {}};
}

// The key of a single pair inside a sequence. A token that cannot begin a key makes it empty and
// is left for the value state.
Event EventParser::flow_sequence_entry_mapping_key() {
    const Token& token = scanner_.peek();
    if (!is_one_of(token.type,
                   {TokenType::Value, TokenType::FlowEntry, TokenType::FlowSequenceEnd})) {
        states_.push_back(State::FlowSequenceEntryMappingValue);
        return node(false, false);
    }
    state_ = State::FlowSequenceEntryMappingValue;
    return empty_scalar(token.start);
}

Event EventParser::flow_sequence_entry_mapping_value() {
    const Token& token = scanner_.peek();
    if (token.type == TokenType::Value) {
        const Mark after = token.end;
        scanner_.take();
        if (!is_one_of(scanner_.peek().type, {TokenType::FlowEntry, TokenType::FlowSequenceEnd})) {
            // The end state is pushed so that the closing event of the pair comes after its value,
            // even when that value is itself a collection.
            states_.push_back(State::FlowSequenceEntryMappingEnd);
            return node(false, false);
        }
        state_ = State::FlowSequenceEntryMappingEnd;
        return empty_scalar(after);
    }
    // "[? a]" arrives here: the pair has a key but no ':', so its value is empty.
    state_ = State::FlowSequenceEntryMappingEnd;
    return empty_scalar(token.start);
}

Event EventParser::flow_mapping_key(bool first) {
    if (scanner_.peek().type != TokenType::FlowMappingEnd) {
        if (!first) {
            const Token& token = scanner_.peek();
            if (token.type != TokenType::FlowEntry) {
                throw YamlError(token.type == TokenType::StreamEnd
                                    ? "end of map flow not found"
                                    : "did not find expected ',' or '}'",
                                token.start);
            }
            scanner_.take();
        }
        const Token& token = scanner_.peek();
        if (token.type == TokenType::Key) {
            const Mark after = token.end;
            scanner_.take();
            // "{? , b: 1}" has a key indicator with nothing behind it; the empty key is placed
            // just after the indicator.
            if (!is_one_of(scanner_.peek().type,
                           {TokenType::Value, TokenType::FlowEntry, TokenType::FlowMappingEnd})) {
                states_.push_back(State::FlowMappingValue);
                return node(false, false);
            }
            state_ = State::FlowMappingValue;
            return empty_scalar(after);
        }
        if (token.type == TokenType::Value) {
            // The Value token is kept for flow_mapping_value, as in the block form.
            state_ = State::FlowMappingValue;
            return empty_scalar(token.start);
        }
        if (token.type != TokenType::FlowMappingEnd) {
            // A key that is not an implicit one (it spans lines, or has no
            // ':' at all): its value, if any, follows.
            states_.push_back(State::FlowMappingValue);
            return node(false, false);
        }
    }
    // As with sequences, a trailing comma leads here: "{a: 1, }" has one entry.
    const Mark mark = scanner_.take().start;
    state_ = pop_state();
    return Event{EventType::MappingEnd, mark, {}, {}, {}};
}

Event EventParser::flow_mapping_value() {
    const Token& token = scanner_.peek();
    if (token.type == TokenType::Value) {
        const Mark after = token.end;
        scanner_.take();
        // "{a: , b: 1}" gives "a" an empty value, placed right after the colon.
        if (!is_one_of(scanner_.peek().type, {TokenType::FlowEntry, TokenType::FlowMappingEnd})) {
            states_.push_back(State::FlowMappingKey);
            return node(false, false);
        }
        state_ = State::FlowMappingKey;
        return empty_scalar(after);
    }
    // In "{a, b}" the key "a" is followed by a comma. Its value is empty, and the comma stays for
    // flow_mapping_key, which requires it before the next entry.
    state_ = State::FlowMappingKey;
    return empty_scalar(token.start);
}

}  // namespace Core::Yaml::detail
