#pragma once
/// The tokens of a YAML text: indicators, scalars, properties and the
/// starts and ends of block collections, which the scanner finds from the
/// indentation. Each token knows where it starts and ends (zero-based lines,
/// columns in characters).
///
///     Scanner scanner("a: [1]\n", 256);
///     scanner.peek().type;  // TokenType::StreamStart
///     scanner.take();       // then BlockMappingStart, Key, Scalar "a", Value, ...
///
/// The text must be valid UTF-8 without NUL characters (checked before).
/// Problems fail with YamlError at their place.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Yaml/commented.hpp"

namespace Core::Yaml::detail {

enum class TokenType {
    StreamStart,
    StreamEnd,
    VersionDirective,
    TagDirective,
    DocumentStart,
    DocumentEnd,
    BlockSequenceStart,
    BlockMappingStart,
    BlockEnd,
    FlowSequenceStart,
    FlowSequenceEnd,
    FlowMappingStart,
    FlowMappingEnd,
    BlockEntry,
    FlowEntry,
    Key,
    Value,
    Alias,
    Anchor,
    Tag,
    Scalar,
};

enum class ScalarStyle { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

struct Token {
    TokenType type;
    Mark start;
    Mark end;
    /// A scalar's text, an anchor's or alias's name, a tag's suffix, a
    /// %TAG directive's prefix.
    std::string value;
    /// A tag's or %TAG directive's handle ("!", "!!", "!name!"); empty for a
    /// verbatim tag.
    std::string handle;
    ScalarStyle style = ScalarStyle::Plain;
};

/// The problem of a document nested deeper than `max_depth` levels.
std::string nested_too_deep(size_t max_depth);

class Scanner {
  public:
    /// `max_depth` bounds the nesting of flow and block collections.
    Scanner(std::string_view text, size_t max_depth);

    /// The next token, scanned if needed.
    const Token& peek();
    /// Removes and returns the next token.
    Token take();

  private:
    /// Where the scanner stands: a byte offset, a mark, and a count of
    /// characters (for the length limit of implicit keys).
    struct Position {
        size_t offset = 0;
        Mark mark;
        size_t chars = 0;
    };
    /// A place where a key without "?" may start.
    struct SimpleKey {
        bool possible = false;
        bool required = false;
        size_t token_number = 0;
        Position position;
        bool tab_before = false;
    };

    // Reading characters.
    char at(size_t k = 0) const {
        return pos_.offset + k < text_.size() ? text_[pos_.offset + k] : '\0';
    }
    bool at_end(size_t k = 0) const { return pos_.offset + k >= text_.size(); }
    bool is_break(size_t k = 0) const { return at(k) == '\n' || at(k) == '\r'; }
    bool is_blank(size_t k = 0) const { return at(k) == ' ' || at(k) == '\t'; }
    bool is_blankz(size_t k = 0) const { return at_end(k) || is_blank(k) || is_break(k); }
    bool is_flow_indicator(size_t k = 0) const;
    bool is_document_marker() const;
    void skip();
    void skip_break();

    // Tokens.
    void fetch_more_tokens();
    void fetch_next_token();
    void push(TokenType type, const Position& start);
    void scan_to_next_token();
    void check_line_start(size_t spaces, bool tab);
    void stale_simple_keys();
    void save_simple_key();
    void remove_simple_key();
    void roll_indent(int64_t column, const size_t* token_number, TokenType type, const Mark& mark,
                     bool tab_before);
    void unroll_indent(int64_t column);
    void enter_flow();
    void leave_flow();

    void fetch_stream_end();
    void fetch_directive();
    void fetch_document_indicator(TokenType type);
    void fetch_flow_collection_start(TokenType type);
    void fetch_flow_collection_end(TokenType type);
    void fetch_flow_entry();
    void fetch_block_entry();
    void fetch_key();
    void fetch_value();
    void fetch_anchor(TokenType type);
    void fetch_tag();
    void fetch_block_scalar(bool literal);
    void fetch_flow_scalar(char quote);
    void fetch_plain_scalar();

    void scan_line_end(const char* after);
    std::string scan_tag_handle();
    std::string scan_tag_uri(bool verbatim);
    void scan_escape(std::string& out);
    void scan_flow_scalar_breaks(std::string& out, bool escaped_break);
    int64_t detect_block_indent(int64_t min_indent, const Mark& start);

    bool flow() const { return simple_keys_.size() > 1; }

    std::string_view text_;
    size_t max_depth_;
    Position pos_;
    std::deque<Token> tokens_;
    size_t tokens_taken_ = 0;
    bool stream_started_ = false;
    bool stream_ended_ = false;
    int64_t indent_ = -1;
    std::vector<int64_t> indents_;
    std::vector<SimpleKey> simple_keys_;
    bool simple_key_allowed_ = false;
    /// The last token was a quoted scalar or the end of a flow collection,
    /// after which ":" in a flow collection is a value indicator even
    /// without a blank after it.
    bool after_json_node_ = false;
    /// The blanks just before the current token hold a tab.
    bool tab_before_ = false;
};

}  // namespace Core::Yaml::detail
