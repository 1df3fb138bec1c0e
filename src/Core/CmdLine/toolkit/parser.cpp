/*
 * Turns a list of command-line words into values by parameter name, plus the words left over.
 * Options and arguments are registered first and kept as plain pointers, so they must outlive the
 * parser. parse_args then walks the words, hands those that start with a dash to process_long or
 * process_short, and gathers the others for the positional arguments. Both option paths may take
 * the following word from the shared list of remaining words, and both write through store into
 * one result. Words go in as text; no parameter type converts them here.
 */
#include "Core/CmdLine/toolkit/parser.hpp"

#include <algorithm>

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"

namespace Core::CmdLine::toolkit {

namespace {

// A bare "--" is too short to count as a long name.
bool is_long(const std::string& name) { return name.size() > 2 && name.compare(0, 2, "--") == 0; }

// Similarity of two words (matching characters of the longest common blocks,
// as a ratio of their total length), for "Did you mean" suggestions.
double similarity(const std::string& a, const std::string& b) {
    // lcs[i][j] is the length of the longest common subsequence of the first i characters of a and
    // the first j of b; row and column 0 stay 0 for the empty prefix.
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1
                                             : std::max(lcs[i - 1][j], lcs[i][j - 1]);
    size_t total = a.size() + b.size();
    // "--colr" against "--color" shares 6 characters out of 6 + 7, giving 12 / 13, about 0.92. Two
    // empty words count as equal, which also avoids dividing by zero.
    return total == 0 ? 1.0 : 2.0 * lcs[a.size()][b.size()] / static_cast<double>(total);
}

}  // namespace

OptionParser::OptionParser(const Context& ctx) : ctx_(ctx) {}

void OptionParser::add_option(Option& option, bool takes_value) {
    for (const std::string& name : option.opts) {
        // Registering a name again replaces its earlier entry.
        Entry entry{&option, takes_value, option.flag_value};
        (is_long(name) ? long_ : short_)[name] = entry;
    }
    for (const std::string& name : option.secondary_opts) {
        // Secondary names are flags that store false, whatever takes_value says.
        Entry entry{&option, false, Value(false)};
        (is_long(name) ? long_ : short_)[name] = entry;
    }
}

void OptionParser::add_argument(Argument& argument) { arguments_.push_back(&argument); }

std::vector<std::string> OptionParser::long_names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : long_) names.push_back(name);
    return names;
}

void OptionParser::store(const Entry& entry, Value value, ParseResult& r) {
    Option& option = *entry.option;
    // An option used several times keeps the place of its first use.
    if (std::find(r.order.begin(), r.order.end(), option.name) == r.order.end()) {
        r.order.push_back(option.name);
    }
    if (option.multiple) {
        Value& slot = r.values[option.name];
        // The first use finds a fresh slot and makes it a sequence, so "-x 1 -x 2" collects both
        // values; without multiple the last use wins.
        if (!slot.is_sequence()) slot = Sequence{};
        slot.as_sequence().push_back(std::move(value));
    } else {
        r.values[option.name] = std::move(value);
    }
}

void OptionParser::process_long(const std::string& arg, std::vector<std::string>& rargs,
                                ParseResult& r) {
    std::string name = arg;
    std::optional<std::string> explicit_value;
    // Only the first "=" splits, so "--define=a=b" gives the value "a=b". "--opt=" gives an empty
    // value, which still counts as given.
    if (size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        explicit_value = arg.substr(eq + 1);
    }
    auto it = long_.find(name);
    if (it == long_.end()) {
        // Suggestions: the close names, closest first.
        std::vector<std::pair<double, std::string>> scored;
        for (const std::string& candidate : long_names()) {
            double score = similarity(name, candidate);
            // The score is negated so that the ascending sort puts the closest name first; equal
            // scores fall back to alphabetical order.
            if (score >= 0.6) scored.emplace_back(-score, candidate);
        }
        std::sort(scored.begin(), scored.end());
        std::vector<std::string> close;
        for (const auto& entry : scored) close.push_back(entry.second);
        throw NoSuchOption(name, close, &ctx_);
    }
    const Entry& entry = it->second;
    if (entry.takes_value) {
        if (explicit_value) {
            store(entry, *explicit_value, r);
        } else if (!rargs.empty()) {
            // The next word is taken as it stands, even when it starts with a dash or is "--".
            store(entry, rargs.front(), r);
            rargs.erase(rargs.begin());
        } else {
            throw BadOptionUsage(name, "Option '" + name + "' requires an argument.", &ctx_);
        }
    } else {
        if (explicit_value) {
            throw BadOptionUsage(name, "Option '" + name + "' does not take a value.", &ctx_);
        }
        store(entry, entry.store, r);
    }
}

void OptionParser::process_short(const std::string& arg, std::vector<std::string>& rargs,
                                 ParseResult& r) {
    // With -v a flag and -n taking a value, "-vn5" stores the flag, then gives "5" to -n and
    // stops.
    for (size_t i = 1; i < arg.size(); ++i) {
        std::string name = std::string("-") + arg[i];
        auto it = short_.find(name);
        if (it == short_.end()) throw NoSuchOption(name, {}, &ctx_);
        const Entry& entry = it->second;
        if (!entry.takes_value) {
            store(entry, entry.store, r);
            continue;
        }
        // The rest of the word, or the next word, is the value.
        if (i + 1 < arg.size()) {
            store(entry, arg.substr(i + 1), r);
        } else if (!rargs.empty()) {
            store(entry, rargs.front(), r);
            rargs.erase(rargs.begin());
        } else {
            throw BadOptionUsage(name, "Option '" + name + "' requires an argument.", &ctx_);
        }
        return;
    }
}

ParseResult OptionParser::parse_args(std::vector<std::string> args,
                                     std::vector<std::string>& rest) {
    ParseResult result;
    std::vector<std::string> largs;
    std::vector<std::string> rargs = std::move(args);
    while (!rargs.empty()) {
        std::string arg = rargs.front();
        if (arg == "--") {
            rargs.erase(rargs.begin());
            break;
        }
        // A lone "-" is a positional word, not an option.
        if (arg.size() > 1 && arg[0] == '-') {
            rargs.erase(rargs.begin());
            if (arg.compare(0, 2, "--") == 0) {
                process_long(arg, rargs, result);
            } else {
                process_short(arg, rargs, result);
            }
        } else if (ctx_.allow_interspersed_args) {
            largs.push_back(arg);
            rargs.erase(rargs.begin());
        } else {
            // The word stays in rargs, so it and everything after it, options included, become
            // positional.
            break;
        }
    }
    largs.insert(largs.end(), rargs.begin(), rargs.end());

    // Positional arguments take their words in order.
    size_t next = 0;
    for (Argument* argument : arguments_) {
        if (argument->nargs < 0) {
            Sequence all;
            // This argument takes all the remaining words, leaving none for arguments registered
            // after it. With no words left it gets no entry in values.
            for (; next < largs.size(); ++next) all.push_back(largs[next]);
            if (!all.empty()) result.values[argument->name] = std::move(all);
        } else {
            int count = argument->nargs;
            if (next + static_cast<size_t>(count) > largs.size()) {
                next = largs.size();
                continue;
            }
            if (count == 1) {
                result.values[argument->name] = largs[next];
            } else {
                Sequence some;
                for (int k = 0; k < count; ++k) some.push_back(largs[next + k]);
                result.values[argument->name] = std::move(some);
            }
            next += static_cast<size_t>(count);
        }
        result.order.push_back(argument->name);
    }
    // Words beyond what the arguments took go to the caller, replacing whatever rest held.
    rest.assign(largs.begin() + static_cast<long>(next), largs.end());
    return result;
}

}  // namespace Core::CmdLine::toolkit
