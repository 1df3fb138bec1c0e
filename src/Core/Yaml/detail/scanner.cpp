/*
 * Turns YAML text into a queue of tokens that a caller reads with peek() and take(). Both run
 * fetch_more_tokens(), which calls fetch_next_token() until the front token is settled; that
 * method skips blanks and comments, closes finished block collections and picks a fetch method by
 * the next character. A key such as "a" in "a: 1" is recognised only at its ':', so possible keys
 * are remembered in simple_keys_ and the Key token is inserted before them later. The stack
 * indents_ with indent_ tracks open block collections, and simple_keys_ holds one entry for the
 * stream plus one per open flow collection. Malformed input ends in a YamlError that carries a
 * position.
 */
#include "Core/Yaml/detail/scanner.hpp"

#include <algorithm>
#include <cstring>

#include "Core/Yaml/yaml_reader.hpp"

namespace Core::Yaml::detail {

namespace {

/// An implicit key spans at most this many characters.
constexpr size_t MAX_IMPLICIT_KEY = 1024;

// The characters of a named tag handle such as "!e!". An underscore is not among them, so it can
// stand in a tag's suffix, where scan_tag_uri() lists it separately, but not in a handle.
bool is_word_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs a character that is_hex() accepts: anything outside the first two ranges is computed as if
// it were 'A' to 'F'.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Picks the shortest UTF-8 form by range, then spreads the bits six at a time over the
// continuation bytes. For 0xE9 the two-byte branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
// Surrogates and values above 0x10FFFF are not checked here; scan_escape() rejects them before it
// calls.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string quoted_char(char c) { return std::string("'") + c + "'"; }

}  // namespace

// One wording for the depth limit, shared by roll_indent() for block collections and enter_flow()
// for flow collections.
std::string nested_too_deep(size_t max_depth) {
    return "the document is nested deeper than " + std::to_string(max_depth) + " levels";
}

Scanner::Scanner(std::string_view text, size_t max_depth) : text_(text), max_depth_(max_depth) {}

// The reference is to the front element of the queue, which take() moves from and removes, so it
// must not be used after a take().
const Token& Scanner::peek() {
    fetch_more_tokens();
    return tokens_.front();
}

Token Scanner::take() {
    fetch_more_tokens();
    Token token = std::move(tokens_.front());
    tokens_.pop_front();
    // Token numbers count from the start of the stream. A token's index in the queue is its number
    // minus this counter, so the two must change together or fetch_value() would insert keys in
    // the wrong place.
    ++tokens_taken_;
    return token;
}

// --- characters --------------------------------------------------------

bool Scanner::is_flow_indicator(size_t k) const {
    const char c = at(k);
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// "---" or "..." counts as a marker just at column 0 and when is_blankz() holds behind it, so
// "---a" is ordinary text.
bool Scanner::is_document_marker() const {
    if (pos_.mark.column != 0) return false;
    const char c = at();
    return (c == '-' || c == '.') && at(1) == c && at(2) == c && is_blankz(3);
}

// Moves over one whole character, whose byte length follows from its first byte. Columns and chars
// therefore count characters while offset counts bytes. The std::min keeps the offset inside the
// text when the last character is cut short.
void Scanner::skip() {
    if (at_end()) return;
    const auto byte = static_cast<unsigned char>(text_[pos_.offset]);
    const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    pos_.offset = std::min(pos_.offset + length, text_.size());
    ++pos_.mark.column;
    ++pos_.chars;
}

void Scanner::skip_break() {
    if (at_end()) return;
    // "\r\n" is one break: two bytes, but one line and one character in the counts.
    pos_.offset += at() == '\r' && at(1) == '\n' ? 2 : 1;
    ++pos_.mark.line;
    pos_.mark.column = 0;
    ++pos_.chars;
}

// --- the token queue ----------------------------------------------------

void Scanner::fetch_more_tokens() {
    for (;;) {
        bool need = tokens_.empty();
        if (!need) {
            // A token that may still turn out to be a key waits for what
            // comes after it.
            stale_simple_keys();
            // If the front token may still be a key, handing it out now would be too early: a Key
            // and perhaps a BlockMappingStart might have to go before it. Scanning goes on until
            // its ':' turns up or the candidate is dropped.
            for (const SimpleKey& key : simple_keys_) {
                if (key.possible && key.token_number == tokens_taken_) {
                    need = true;
                    break;
                }
            }
        }
        // After the end, no key can start anymore.
        if (!need || (stream_ended_ && !tokens_.empty())) return;
        fetch_next_token();
    }
}

// The token ends at the current position, so callers skip the token's characters first and pass
// the start they saved. Value and handle are left empty and are filled in through tokens_.back().
void Scanner::push(TokenType type, const Position& start) {
    tokens_.push_back(Token{type, start.mark, pos_.mark, {}, {}, ScalarStyle::Plain});
}

void Scanner::fetch_next_token() {
    if (!stream_started_) {
        stream_started_ = true;
        // The entry for the stream itself. leave_flow() keeps it in place, so simple_keys_.back()
        // is valid from here on.
        simple_keys_.emplace_back();
        simple_key_allowed_ = true;
        push(TokenType::StreamStart, pos_);
        return;
    }
    // Asking again after the end yields another StreamEnd instead of reading on.
    if (stream_ended_) {
        push(TokenType::StreamEnd, pos_);
        return;
    }
    scan_to_next_token();
    stale_simple_keys();
    // Runs before the token itself is queued, so the BlockEnd tokens of collections that this
    // column closes come ahead of it.
    unroll_indent(pos_.mark.column);
    if (at_end()) return fetch_stream_end();

    const char c = at();
    if (pos_.mark.column == 0) {
        if (c == '%') return fetch_directive();
        if (is_document_marker()) {
            return fetch_document_indicator(c == '-' ? TokenType::DocumentStart
                                                     : TokenType::DocumentEnd);
        }
    }
    // A ':' directly after a quoted scalar or a closing bracket in a flow collection needs no
    // blank behind it: {"a":1} is a key and a value, while {a:1} holds the single plain scalar
    // "a:1". The flag is cleared before dispatch so that it lasts for one token; the fetch methods
    // below may set it again.
    const bool after_json = after_json_node_;
    after_json_node_ = false;
    switch (c) {
        case '[':
            return fetch_flow_collection_start(TokenType::FlowSequenceStart);
        case '{':
            return fetch_flow_collection_start(TokenType::FlowMappingStart);
        case ']':
            return fetch_flow_collection_end(TokenType::FlowSequenceEnd);
        case '}':
            return fetch_flow_collection_end(TokenType::FlowMappingEnd);
        case ',':
            if (flow()) return fetch_flow_entry();
            break;
        case '-':
            if (is_blankz(1)) return fetch_block_entry();
            break;
        case '?':
            if (is_blankz(1)) return fetch_key();
            break;
        case ':':
            if (is_blankz(1) || (flow() && (after_json || is_flow_indicator(1)))) {
                return fetch_value();
            }
            break;
        case '*':
            return fetch_anchor(TokenType::Alias);
        case '&':
            return fetch_anchor(TokenType::Anchor);
        case '!':
            return fetch_tag();
        case '|':
        case '>':
            if (!flow()) return fetch_block_scalar(c == '|');
            break;
        case '\'':
        case '"':
            return fetch_flow_scalar(c);
        default:
            break;
    }
    // A '-', '?' or ':' may still start a plain scalar when text follows directly, as in "-1" or
    // ":x". std::strchr also finds the terminating zero, so a zero character in the text counts as
    // an indicator and is refused below.
    const bool indicator = std::strchr("-?:,[]{}#&*!|>'\"%@`", c) != nullptr;
    const bool safe_next = !is_blankz(1) && !(flow() && is_flow_indicator(1));
    if (!indicator || ((c == '-' || c == '?' || c == ':') && safe_next)) {
        return fetch_plain_scalar();
    }
    if (c == '#')
        throw YamlError("a comment must be separated from what comes before it", pos_.mark);
    throw YamlError("a plain scalar cannot start with " + quoted_char(c), pos_.mark);
}

// Moves over blanks, comments and line breaks to the next token, one line per round. The counters
// start afresh on each line, so what is left at the end describes the token's own line.
void Scanner::scan_to_next_token() {
    for (;;) {
        const bool line_start = pos_.mark.column == 0;
        size_t spaces = 0;
        bool tab = false;
        while (is_blank()) {
            if (at() == '\t') {
                tab = true;
            } else if (!tab) {
                ++spaces;
            }
            skip();
        }
        if (at() == '#') {
            // The '#' starts a comment at the start of the text or after a blank or a break. In
            // "'a'#b" it does not.
            const char before = pos_.offset == 0 ? '\n' : text_[pos_.offset - 1];
            // Otherwise not a comment: the caller fails on the '#'.
            if (before != ' ' && before != '\t' && before != '\n' && before != '\r') return;
            while (!at_end() && !is_break()) skip();
        }
        if (is_break()) {
            skip_break();
            // In block context a new line may start a key or an entry. Inside a flow collection
            // the brackets, commas and other indicators decide that instead.
            if (!flow()) simple_key_allowed_ = true;
            continue;
        }
        // Remembered for roll_indent(), which refuses to open a block collection behind a tab, as
        // with the second '-' in a line of '-', tab, "- a".
        tab_before_ = tab;
        if (line_start && !at_end()) check_line_start(spaces, tab);
        return;
    }
}

// Sees just lines that hold a token, since blank and comment lines are passed over before.
// Document markers are exempt because they stand at column 0 whatever is open.
void Scanner::check_line_start(size_t spaces, bool tab) {
    if (is_document_marker()) return;
    const auto indentation = static_cast<int64_t>(spaces);
    if (flow()) {
        if (indentation <= indent_) {
            throw YamlError(
                "a line inside a flow collection must be indented more than the "
                "block around it",
                pos_.mark);
        }
    } else if (tab && indentation <= indent_) {
        throw YamlError("tab characters cannot indent a line", pos_.mark);
    }
}

// --- keys and indentation ----------------------------------------------

void Scanner::stale_simple_keys() {
    for (SimpleKey& key : simple_keys_) {
        if (key.possible && (key.position.mark.line < pos_.mark.line ||
                             key.position.chars + MAX_IMPLICIT_KEY < pos_.chars)) {
            if (key.required) throw YamlError("could not find expected ':'", key.position.mark);
            key.possible = false;
        }
    }
}

// Notes that the token about to be queued may be a key. It must run before that token is pushed
// and before enter_flow(), because it records the next token number and writes to the current
// level's entry. When no key is allowed it leaves the older candidate alone, so in "&x a: 1" the
// candidate stays at the anchor and the Key goes before it.
void Scanner::save_simple_key() {
    if (!simple_key_allowed_) return;
    remove_simple_key();
    // In block context a token at exactly the column of the open collection has to be a key, since
    // nothing else can continue the collection there. That makes it required, and losing the
    // candidate becomes an error.
    simple_keys_.back() = SimpleKey{true, !flow() && indent_ == pos_.mark.column,
                                    tokens_taken_ + tokens_.size(), pos_, tab_before_};
}

void Scanner::remove_simple_key() {
    SimpleKey& key = simple_keys_.back();
    if (key.possible && key.required) {
        throw YamlError("could not find expected ':'", key.position.mark);
    }
    key.possible = false;
}

// Opens a block collection if the column is deeper than the current one; at the same column it
// does nothing, so the second key of a mapping adds no start token. With a token number the start
// token goes before that queued token, otherwise at the end of the queue.
void Scanner::roll_indent(int64_t column, const size_t* token_number, TokenType type,
                          const Mark& mark, bool tab_before) {
    if (flow() || indent_ >= column) return;
    if (tab_before) throw YamlError("tab characters cannot indent a block collection", mark);
    // Block collections in one another; those that share the indentation
    // of the mapping around them are counted by the reader.
    if (indents_.size() + simple_keys_.size() > max_depth_) {
        throw YamlError(nested_too_deep(max_depth_), mark);
    }
    indents_.push_back(indent_);
    indent_ = column;
    Token token{type, mark, mark, {}, {}, ScalarStyle::Plain};
    if (token_number) {
        tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(*token_number - tokens_taken_),
                       std::move(token));
    } else {
        tokens_.push_back(std::move(token));
    }
}

// Queues one BlockEnd for each collection deeper than the column. With collections at 0, 2 and 4,
// a token at column 2 closes just the one at 4. Passing -1 closes them all. Inside a flow
// collection, line columns close nothing.
void Scanner::unroll_indent(int64_t column) {
    if (flow()) return;
    while (indent_ > column) {
        push(TokenType::BlockEnd, pos_);
        indent_ = indents_.back();
        indents_.pop_back();
    }
}

// Gives the new flow collection its own key candidate, so that keys inside it do not overwrite the
// one saved for the collection as a whole.
void Scanner::enter_flow() {
    if (indents_.size() + simple_keys_.size() > max_depth_) {
        throw YamlError(nested_too_deep(max_depth_), pos_.mark);
    }
    simple_keys_.emplace_back();
}

void Scanner::leave_flow() {
    if (simple_keys_.size() > 1) simple_keys_.pop_back();
}

// --- indicators ----------------------------------------------------------

void Scanner::fetch_stream_end() {
    // Queues the missing BlockEnd tokens ahead of StreamEnd, since no further line will close the
    // collections.
    unroll_indent(-1);
    for (SimpleKey& key : simple_keys_) {
        if (key.possible && key.required) {
            throw YamlError("could not find expected ':'", key.position.mark);
        }
        key.possible = false;
    }
    simple_key_allowed_ = false;
    stream_ended_ = true;
    push(TokenType::StreamEnd, pos_);
}

// Accepts blanks and a comment up to the end of the line, and leaves the break itself unread. A
// '#' without a blank before it is not a comment and fails.
void Scanner::scan_line_end(const char* after) {
    bool blank = false;
    while (is_blank()) {
        skip();
        blank = true;
    }
    if (at() == '#' && blank) {
        while (!at_end() && !is_break()) skip();
    }
    if (!at_end() && !is_break()) {
        throw YamlError(std::string("only a comment may follow ") + after + " on its line",
                        pos_.mark);
    }
}

// Queues a token for %YAML and %TAG. Other directives queue nothing, and the loop in
// fetch_more_tokens() then simply fetches again.
void Scanner::fetch_directive() {
    unroll_indent(-1);
    remove_simple_key();
    simple_key_allowed_ = false;
    const Position start = pos_;
    skip();  // %
    const size_t name_start = pos_.offset;
    while (!is_blankz()) skip();
    const std::string_view name = text_.substr(name_start, pos_.offset - name_start);
    if (name == "YAML") {
        if (!is_blank()) throw YamlError("a %YAML directive needs a version", pos_.mark);
        while (is_blank()) skip();
        const size_t version_start = pos_.offset;
        const auto digits = [this] {
            size_t count = 0;
            for (; at() >= '0' && at() <= '9'; ++count) skip();
            return count;
        };
        const size_t major = digits();
        const bool dot = at() == '.';
        if (dot) skip();
        const size_t minor = digits();
        // "1.2" passes; "1", "1." and "1.2x" do not.
        if (major == 0 || !dot || minor == 0 || !is_blankz()) {
            throw YamlError("a %YAML directive's version must be two numbers with a '.'",
                            pos_.mark);
        }
        // Copied before scan_line_end() moves the position past blanks and a comment.
        const std::string version(text_.substr(version_start, pos_.offset - version_start));
        scan_line_end("a %YAML directive");
        push(TokenType::VersionDirective, start);
        tokens_.back().value = version;
    } else if (name == "TAG") {
        if (!is_blank()) throw YamlError("a %TAG directive needs a handle", pos_.mark);
        while (is_blank()) skip();
        if (at() != '!')
            throw YamlError("a %TAG directive's handle must start with '!'", pos_.mark);
        // For "!e" without a second '!' this returns just "!", and the 'e' left behind then fails
        // the blank check.
        std::string handle = scan_tag_handle();
        if (!is_blank()) throw YamlError("a %TAG directive needs a prefix", pos_.mark);
        while (is_blank()) skip();
        std::string prefix = scan_tag_uri(true);
        if (prefix.empty() || !is_blankz()) {
            throw YamlError("a %TAG directive's prefix is not valid", pos_.mark);
        }
        scan_line_end("a %TAG directive");
        push(TokenType::TagDirective, start);
        tokens_.back().handle = std::move(handle);
        tokens_.back().value = std::move(prefix);
    } else {
        // A reserved directive: ignored with its parameters.
        while (!at_end() && !is_break()) skip();
    }
}

void Scanner::fetch_document_indicator(TokenType type) {
    unroll_indent(-1);
    remove_simple_key();
    // Content may follow "---" on its line, but no block collection may start there: "--- a: 1"
    // fails at the ':' because no key candidate was saved.
    simple_key_allowed_ = false;
    const Position start = pos_;
    skip();
    skip();
    skip();
    push(type, start);
    if (type == TokenType::DocumentEnd) {
        // Checks the rest of the line ahead of time, then goes back so that the blanks and the
        // comment are passed over in the usual way.
        const Position after = pos_;
        scan_line_end("'...'");
        pos_ = after;
    }
}

void Scanner::fetch_flow_collection_start(TokenType type) {
    // The candidate is saved at the outer level before the new one is entered, which lets the
    // whole collection be a key, as in "[a]: 1".
    save_simple_key();
    enter_flow();
    simple_key_allowed_ = true;
    const Position start = pos_;
    skip();
    push(type, start);
}

void Scanner::fetch_flow_collection_end(TokenType type) {
    if (!flow()) {
        throw YamlError(quoted_char(at()) + " closes no flow collection", pos_.mark);
    }
    // Clears the inner level's candidate before dropping its entry. Afterwards simple_keys_.back()
    // is the candidate saved at the opening bracket, ready for a ':' after this one.
    remove_simple_key();
    leave_flow();
    simple_key_allowed_ = false;
    const Position start = pos_;
    skip();
    push(type, start);
    after_json_node_ = true;
}

void Scanner::fetch_flow_entry() {
    remove_simple_key();
    simple_key_allowed_ = true;
    const Position start = pos_;
    skip();
    push(TokenType::FlowEntry, start);
}

void Scanner::fetch_block_entry() {
    if (flow()) {
        throw YamlError("a block sequence entry cannot stand inside a flow collection", pos_.mark);
    }
    if (!simple_key_allowed_) {
        throw YamlError("a block sequence entry is not allowed here", pos_.mark);
    }
    // For a '-' at the column of the mapping around it, as in "a:" followed by "- b" at column 0,
    // this opens nothing. The BlockEntry then comes without a BlockSequenceStart, which the reader
    // of the tokens has to expect.
    roll_indent(pos_.mark.column, nullptr, TokenType::BlockSequenceStart, pos_.mark, tab_before_);
    remove_simple_key();
    // Allows a collection to start on the same line: "- a: 1" opens a sequence at column 0 and a
    // mapping at column 2.
    simple_key_allowed_ = true;
    const Position start = pos_;
    skip();
    push(TokenType::BlockEntry, start);
}

void Scanner::fetch_key() {
    if (!flow()) {
        if (!simple_key_allowed_) throw YamlError("a mapping key is not allowed here", pos_.mark);
        roll_indent(pos_.mark.column, nullptr, TokenType::BlockMappingStart, pos_.mark,
                    tab_before_);
    }
    remove_simple_key();
    // After a '?' in block context a nested collection may start on the same line; in a flow
    // collection no key may start directly behind it.
    simple_key_allowed_ = !flow();
    const Position start = pos_;
    skip();
    push(TokenType::Key, start);
}

// Handles ':' in two ways. With a live candidate it inserts the Key retroactively; otherwise it
// stands for the value of an explicit '?' key or for a value whose key is empty.
void Scanner::fetch_value() {
    SimpleKey& key = simple_keys_.back();
    if (key.possible) {
        const size_t number = key.token_number;
        const Mark mark = key.position.mark;
        // For "a: 1" with StreamStart already taken, the scalar is token 1 and tokens_taken_ is 1,
        // so the Key goes to index 0. roll_indent() then inserts at the same index, giving
        // BlockMappingStart, Key, Scalar, and the Value follows at the end.
        tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(number - tokens_taken_),
                       Token{TokenType::Key, mark, mark, {}, {}, ScalarStyle::Plain});
        key.possible = false;
        roll_indent(mark.column, &number, TokenType::BlockMappingStart, mark, key.tab_before);
        // A block collection cannot start on the line of an implicit key.
        simple_key_allowed_ = false;
    } else {
        if (!flow()) {
            if (!simple_key_allowed_) throw YamlError("illegal map value", pos_.mark);
            roll_indent(pos_.mark.column, nullptr, TokenType::BlockMappingStart, pos_.mark,
                        tab_before_);
        }
        simple_key_allowed_ = !flow();
    }
    const Position start = pos_;
    skip();
    push(TokenType::Value, start);
}

// --- properties ----------------------------------------------------------

void Scanner::fetch_anchor(TokenType type) {
    // An anchor or alias can begin a key. The candidate is saved here, and the flag is then
    // cleared so that the node behind an anchor does not replace it.
    save_simple_key();
    simple_key_allowed_ = false;
    const Position start = pos_;
    skip();
    const size_t name_start = pos_.offset;
    while (!is_blankz() && !is_flow_indicator()) skip();
    if (pos_.offset == name_start) {
        throw YamlError(
            type == TokenType::Anchor ? "an anchor needs a name" : "an alias needs a name",
            start.mark);
    }
    push(type, start);
    tokens_.back().value = std::string(text_.substr(name_start, pos_.offset - name_start));
}

std::string Scanner::scan_tag_handle() {
    // At '!': "!", "!!" or "!word!".
    size_t k = 1;
    while (is_word_char(at(k))) ++k;
    // Without a closing '!' the word belongs to the suffix, so only the first '!' is taken:
    // "!local" gives the handle "!", while "!!str" gives "!!" and "!e!x" gives "!e!".
    if (at(k) != '!') k = 0;
    const size_t from = pos_.offset;
    for (size_t i = 0; i <= k; ++i) skip();
    return std::string(text_.substr(from, pos_.offset - from));
}

// Returns the text as written: escapes like "%20" are checked but not decoded. The characters
// ",[]!" are accepted in verbatim tags and prefixes alone, because elsewhere they would swallow
// the punctuation of a flow collection.
std::string Scanner::scan_tag_uri(bool verbatim) {
    const size_t from = pos_.offset;
    for (;;) {
        const char c = at();
        if (c == '%') {
            if (!is_hex(at(1)) || !is_hex(at(2))) {
                throw YamlError("a '%' in a tag must be followed by two hexadecimal digits",
                                pos_.mark);
            }
            skip();
            skip();
            skip();
            continue;
        }
        // The zero test is needed because std::strchr would find the terminator of its own list
        // and accept a zero character.
        const bool uri_char = is_word_char(c) || (c != '\0' && std::strchr("#;/?:@&=+$_.~*'()", c));
        const bool verbatim_only = c != '\0' && std::strchr(",[]!", c);
        if (!uri_char && !(verbatim && verbatim_only)) break;
        skip();
    }
    return std::string(text_.substr(from, pos_.offset - from));
}

void Scanner::fetch_tag() {
    save_simple_key();
    simple_key_allowed_ = false;
    const Position start = pos_;
    std::string handle;
    std::string suffix;
    if (at(1) == '<') {
        skip();
        skip();
        suffix = scan_tag_uri(true);
        if (at() != '>' || suffix.empty()) {
            throw YamlError("a verbatim tag must be a URI between '<' and '>'", pos_.mark);
        }
        skip();
    } else {
        handle = scan_tag_handle();
        suffix = scan_tag_uri(false);
        // A lone "!" is a complete tag, but "!!" or "!e!" must be followed by a suffix.
        if (handle.size() > 1 && suffix.empty()) {
            throw YamlError("the tag " + handle + " needs a suffix", start.mark);
        }
    }
    if (!is_blankz() && !(flow() && is_flow_indicator())) {
        throw YamlError("a tag must be followed by a blank", pos_.mark);
    }
    push(TokenType::Tag, start);
    tokens_.back().handle = std::move(handle);
    tokens_.back().value = std::move(suffix);
}

// --- scalars -------------------------------------------------------------

int64_t Scanner::detect_block_indent(int64_t min_indent, const Mark& start) {
    const Position save = pos_;
    int64_t longest_empty = 0;
    int64_t first = -1;
    for (;;) {
        while (at() == ' ') skip();
        if (is_break() || at_end()) {
            longest_empty = std::max(longest_empty, pos_.mark.column);
            if (at_end()) break;
            skip_break();
            continue;
        }
        if (!is_document_marker()) first = pos_.mark.column;
        break;
    }
    pos_ = save;
    if (first >= min_indent && first >= 0) {
        // Blank lines of 4 spaces before text at column 3 are refused.
        if (longest_empty > first) {
            throw YamlError(
                "a leading empty line of a block scalar has more spaces than its "
                "first line",
                start);
        }
        return first;
    }
    return std::max(longest_empty, min_indent);
}

void Scanner::fetch_block_scalar(bool literal) {
    // A block scalar cannot be an implicit key. The token after it starts on a new line, so a key
    // is allowed there again.
    remove_simple_key();
    simple_key_allowed_ = true;
    const Position start = pos_;
    skip();
    enum class Chomp { Clip, Strip, Keep } chomp = Chomp::Clip;
    int64_t increment = 0;
    // The chomping sign and the digit may come in either order, "|2-" or "|-2", each at most once.
    // A repeated one ends the loop and is then refused by scan_line_end().
    for (int i = 0; i < 2; ++i) {
        const char c = at();
        if ((c == '+' || c == '-') && chomp == Chomp::Clip) {
            chomp = c == '+' ? Chomp::Keep : Chomp::Strip;
        } else if (c >= '1' && c <= '9' && increment == 0) {
            increment = c - '0';
        } else if (c == '0') {
            throw YamlError("a block scalar's indentation indicator cannot be 0", pos_.mark);
        } else {
            break;
        }
        skip();
    }
    scan_line_end("a block scalar's header");
    if (is_break()) skip_break();

    // An explicit digit counts from the surrounding collection: in a mapping at column 0, "|2"
    // means text at column 2, and further spaces belong to the text.
    const int64_t indent =
        increment ? indent_ + increment : detect_block_indent(indent_ + 1, start.mark);
    // Line breaks are held back until it is known what follows: leading_break is the break after
    // the last text line, trailing_breaks the empty lines since. The next text line adds them to
    // the text; at the end the chomping sign decides.
    std::string out, leading_break, trailing_breaks;
    bool leading_blank = false;
    Mark end = pos_.mark;
    for (;;) {
        // Kept to give back a line that is not part of the scalar. scan_to_next_token() must see
        // it from column 0 to count its indentation.
        const Position line_start = pos_;
        while (pos_.mark.column < indent && at() == ' ') skip();
        if (pos_.mark.column < indent) {
            if (at() == '\t') {
                throw YamlError("tab characters cannot indent a block scalar's line", pos_.mark);
            }
            if (is_break()) {
                trailing_breaks += '\n';
                skip_break();
                continue;
            }
            // The last line of the text, blanks without a line break, counts
            // as an empty line.
            if (at_end() && pos_.offset > line_start.offset) {
                trailing_breaks += '\n';
                break;
            }
            // A line indented less (or the end) ends the scalar.
            pos_ = line_start;
            break;
        }
        if (at_end()) {
            if (pos_.offset > line_start.offset) trailing_breaks += '\n';
            break;
        }
        // Possible when the text's indentation is 0, where a marker would otherwise be read as
        // text.
        if (is_document_marker()) {
            pos_ = line_start;
            break;
        }
        if (is_break()) {
            trailing_breaks += '\n';
            skip_break();
            continue;
        }
        const bool trailing_blank = is_blank();
        // Folding ">" with the lines "a", "b", an empty one and "c" gives "a b", a line break and
        // "c". Lines that begin with a blank beyond the indentation keep the breaks before and
        // after them.
        if (!literal && leading_break == "\n" && !leading_blank && !trailing_blank) {
            // Folded: lines of text joined by a space, or by the empty lines
            // between them.
            if (trailing_breaks.empty()) out += ' ';
        } else {
            out += leading_break;
        }
        leading_break.clear();
        out += trailing_breaks;
        trailing_breaks.clear();
        leading_blank = trailing_blank;
        const size_t from = pos_.offset;
        while (!at_end() && !is_break()) skip();
        out.append(text_, from, pos_.offset - from);
        end = pos_.mark;
        if (at_end()) {
            // A last line of blanks without a line break ends as if it had one.
            const std::string_view line = text_.substr(from, pos_.offset - from);
            if (line.find_first_not_of(" \t") == std::string_view::npos) leading_break = "\n";
            break;
        }
        leading_break = "\n";
        skip_break();
    }
    // For "a" and two empty lines, strip gives no break at the end, clip gives one and keep gives
    // three.
    if (chomp != Chomp::Strip) out += leading_break;
    if (chomp == Chomp::Keep) out += trailing_breaks;
    tokens_.push_back(Token{TokenType::Scalar,
                            start.mark,
                            end,
                            std::move(out),
                            {},
                            literal ? ScalarStyle::Literal : ScalarStyle::Folded});
}

void Scanner::scan_escape(std::string& out) {
    skip();  // the backslash
    if (at_end()) throw YamlError("illegal EOF in scalar", pos_.mark);
    const Mark mark = pos_.mark;
    const char c = at();
    size_t digits = 0;
    switch (c) {
        case '0':
            out += '\0';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 't':
        case '\t':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'v':
            out += '\v';
            break;
        case 'f':
            out += '\f';
            break;
        case 'r':
            out += '\r';
            break;
        case 'e':
            out += '\x1b';
            break;
        case ' ':
            out += ' ';
            break;
        case '"':
            out += '"';
            break;
        case '/':
            out += '/';
            break;
        case '\\':
            out += '\\';
            break;
        case 'N':
            append_utf8(out, 0x85);
            break;
        case '_':
            append_utf8(out, 0xA0);
            break;
        case 'L':
            append_utf8(out, 0x2028);
            break;
        case 'P':
            append_utf8(out, 0x2029);
            break;
        case 'x':
            digits = 2;
            break;
        case 'u':
            digits = 4;
            break;
        case 'U':
            digits = 8;
            break;
        default:
            throw YamlError("unknown escape character in a double-quoted scalar", mark);
    }
    skip();
    if (digits == 0) return;
    uint32_t cp = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (!is_hex(at())) {
            throw YamlError("the escape needs " + std::to_string(digits) + " hexadecimal digits",
                            mark);
        }
        // At most 8 digits are read, which just fill the 32 bits without overflow.
        cp = cp * 16 + static_cast<uint32_t>(hex_value(at()));
        skip();
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        throw YamlError("the escape stands for no Unicode character", mark);
    }
    append_utf8(out, cp);
}

// Folds the breaks inside a quoted scalar and drops the blanks that start the next text line. For
// an escaped break the caller has already passed the break, so the first skip is left out.
void Scanner::scan_flow_scalar_breaks(std::string& out, bool escaped_break) {
    // At a line break inside a quoted scalar, or just after an escaped one.
    size_t breaks = 0;
    if (!escaped_break) skip_break();
    for (;;) {
        size_t spaces = 0;
        while (at() == ' ') {
            skip();
            ++spaces;
        }
        if (is_document_marker()) {
            throw YamlError("a document marker cannot stand inside a quoted scalar", pos_.mark);
        }
        while (is_blank()) skip();
        if (is_break()) {
            skip_break();
            ++breaks;
            continue;
        }
        if (at_end()) throw YamlError("illegal EOF in scalar", pos_.mark);
        // Reached for the line on which the text goes on; blank lines in between may have any
        // indentation. Tabs are not counted in spaces.
        if (static_cast<int64_t>(spaces) <= indent_) {
            throw YamlError(
                "a quoted scalar's lines must be indented more than the block around "
                "it",
                pos_.mark);
        }
        break;
    }
    // A single break becomes a space, and a break with two empty lines after it becomes two line
    // breaks. An escaped break without empty lines adds nothing, which joins the two lines
    // directly.
    if (breaks == 0 && !escaped_break) {
        out += ' ';
    } else {
        out.append(breaks, '\n');
    }
}

void Scanner::fetch_flow_scalar(char quote) {
    save_simple_key();
    simple_key_allowed_ = false;
    const Position start = pos_;
    skip();
    std::string out;
    for (;;) {
        // The characters up to a blank, a line break or the closing quote.
        for (;;) {
            if (at_end()) throw YamlError("illegal EOF in scalar", pos_.mark);
            const char c = at();
            if (c == quote) {
                // Two single quotes stand for one, so this has to be tested before the quote is
                // taken as the end.
                if (quote == '\'' && at(1) == '\'') {
                    out += '\'';
                    skip();
                    skip();
                    continue;
                }
                break;
            }
            if (quote == '"' && c == '\\') {
                // Blanks before the backslash have already been added to the text, so an escaped
                // break keeps them, unlike a plain one.
                if (is_break(1)) {
                    skip();
                    skip_break();
                    scan_flow_scalar_breaks(out, true);
                } else {
                    scan_escape(out);
                }
                continue;
            }
            if (is_blank() || is_break()) break;
            const size_t from = pos_.offset;
            skip();
            out.append(text_, from, pos_.offset - from);
        }
        if (at() == quote) {
            skip();
            break;
        }
        // Held back until the next character shows whether these blanks stand inside a line, where
        // they count, or at its end.
        const size_t blanks = pos_.offset;
        while (is_blank()) skip();
        if (is_break()) {
            // Blanks at the end of a line are dropped, the break folded.
            scan_flow_scalar_breaks(out, false);
        } else {
            out.append(text_, blanks, pos_.offset - blanks);
        }
    }
    tokens_.push_back(Token{TokenType::Scalar,
                            start.mark,
                            pos_.mark,
                            std::move(out),
                            {},
                            quote == '"' ? ScalarStyle::DoubleQuoted : ScalarStyle::SingleQuoted});
    // Lets a ':' right behind the closing quote act as a value indicator in a flow collection, as
    // in {"a":1}.
    after_json_node_ = true;
}

void Scanner::fetch_plain_scalar() {
    save_simple_key();
    simple_key_allowed_ = false;
    const Position start = pos_;
    const int64_t min_spaces = indent_ + 1;
    // Whether `:` or a flow indicator at k ends the scalar.
    const auto ends_at = [this](size_t k) {
        // A ':' inside a word does not end the scalar, so "a:b" and "12:30" stay whole. Commas and
        // brackets end it in flow collections alone.
        if (at(k) == ':' && (is_blankz(k + 1) || (flow() && is_flow_indicator(k + 1)))) return true;
        return flow() && is_flow_indicator(k);
    };
    std::string out;
    Mark end = pos_.mark;
    for (;;) {
        const size_t from = pos_.offset;
        while (!is_blankz() && !ends_at(0)) skip();
        out.append(text_, from, pos_.offset - from);
        // The token's end is taken before any blanks, so trailing blanks and comments lie outside
        // its range.
        end = pos_.mark;
        if (!is_blank() && !is_break()) break;

        // Blanks and line breaks: part of the scalar only if more of it
        // follows; otherwise they are left to the next token.
        const Position before = pos_;
        while (is_blank()) skip();
        if (!is_break()) {
            // A '#' ends the scalar here because a blank stands before it; in "a#b" the loop above
            // takes it as text.
            if (at_end() || at() == '#' || ends_at(0)) {
                pos_ = before;
                break;
            }
            out.append(text_, before.offset, pos_.offset - before.offset);
            continue;
        }
        size_t breaks = 0;
        bool more = false;
        while (is_break()) {
            skip_break();
            ++breaks;
            size_t spaces = 0;
            while (at() == ' ') {
                skip();
                ++spaces;
            }
            // Leaves more at false, so the scalar ends before the marker.
            if (is_document_marker()) break;
            while (is_blank()) skip();
            if (is_break()) continue;
            // In "a: 1" followed by "b: 2" at column 0, min_spaces is 1 and the second line has 0
            // spaces, so the scalar stays "1".
            more = !at_end() && at() != '#' && !ends_at(0) &&
                   static_cast<int64_t>(spaces) >= min_spaces;
        }
        // Goes back to before the blanks and breaks, so that scan_to_next_token() passes over the
        // break itself and allows a key on the new line.
        if (!more) {
            pos_ = before;
            break;
        }
        // The first break folds away: one break gives a space, three breaks give two line breaks.
        if (breaks == 1) {
            out += ' ';
        } else {
            out.append(breaks - 1, '\n');
        }
    }
    tokens_.push_back(
        Token{TokenType::Scalar, start.mark, end, std::move(out), {}, ScalarStyle::Plain});
}

}  // namespace Core::Yaml::detail
