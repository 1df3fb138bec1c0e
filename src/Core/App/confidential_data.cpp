/*
 * Builds confidential values by attaching a marker to a plain value, and replaces them by their
 * hidden forms on request. Markers without data are shared between values, while a formatted text
 * has a marker of its own that keeps the template and arguments. Hiding walks nested data with a
 * dictionary processor, which asks each marked value for its hidden form and goes into records by
 * turning them into mappings and back.
 */
#include "Core/App/confidential_data.hpp"

#include <memory>
#include <utility>

#include "Core/App/format_template.hpp"
#include "Core/App/types.hpp"
#include "Core/as_dict.hpp"
#include "Core/process_dict.hpp"

namespace Core::App {
namespace {

constexpr std::string_view HIDDEN = "********";

class ConfidentialStrMarker : public Confidential {
  public:
    std::string kind_name() const override { return "ConfidentialStr"; }
    Value hide(const Value&) const override { return Value(HIDDEN); }
};

class ConfidentialPathMarker : public Confidential {
  public:
    std::string kind_name() const override { return "ConfidentialPath"; }
    // The hidden path keeps the flavour of the real one, so it stays a path of the same kind. The
    // marker must sit on a path value, since `as_path` is called on it.
    Value hide(const Value& plain) const override {
        return PathValue{std::string(HIDDEN), plain.as_path().flavour};
    }
};

class ConfidentialConfigDictMarker : public Confidential {
  public:
    std::string kind_name() const override { return "ConfidentialConfigDict"; }
    Value hide(const Value&) const override {
        return Object{"HiddenConfigDict", "{" + std::string(HIDDEN) + "}",
                      "{" + std::string(HIDDEN) + "}"};
    }
};

class ConfidentialFormatMarker : public ConfidentialConvertibleToStr {
  public:
    ConfidentialFormatMarker(std::string format, Sequence args, Mapping kwargs)
        : format_(std::move(format)), args_(std::move(args)), kwargs_(std::move(kwargs)) {}

    std::string kind_name() const override { return "ConfidentialFormat"; }

    // The plain value is ignored: both forms are formatted again from the kept template and
    // arguments. Hiding the arguments first leaves the other parts of the template readable.
    Value confidential_to_str(const Value&, bool hide) const override {
        if (!hide) return Value(format_template(format_, args_, kwargs_));
        const Value hidden_args = hide_confidential(Value(args_));
        const Value hidden_kwargs = hide_confidential(Value(kwargs_));
        return Value(
            format_template(format_, hidden_args.as_sequence(), hidden_kwargs.as_mapping()));
    }

  private:
    std::string format_;
    Sequence args_;
    Mapping kwargs_;
};

// Markers without data serve every value of their kind.
template <class Marker>
const std::shared_ptr<const Confidential>& shared_marker() {
    // Each marker type has its own static pointer here, made on first use.
    static const std::shared_ptr<const Confidential> marker = std::make_shared<Marker>();
    return marker;
}

// Hides confidential scalars and record fields where they are met, and
// confidential containers once they are rebuilt inside their parent.
class HideConfidentialPdsProcessor : public DictProcessor {
  public:
    Value process_scalar(const DictPath&, const Value& value) override {
        // The marker is checked before the record test, so a confidential record is hidden as a
        // whole and its fields are not visited.
        if (value.is_confidential()) return value.hidden();
        if (value.is_record()) {
            // The fields are hidden as a mapping by a nested call, which also reaches records
            // inside records. A record that gives no mapping is returned as it is.
            if (std::optional<Mapping> fields = safe_as_dict(value)) {
                return record_from_fields(value.as_record(),
                                          hide_confidential(Value(std::move(*fields))));
            }
        }
        return value;
    }

    DictItem process_item(const DictPath&, Value key_or_index, Value value) override {
        // Only the value is replaced; the key or index is passed on unchanged, even if it is
        // confidential.
        if (value.is_confidential()) value = value.hidden();
        return std::pair{std::move(key_or_index), std::move(value)};
    }

  private:
    // A new record of the type of `like`, its fields taken from `fields` by name.
    static Value record_from_fields(const Record& like, const Value& fields) {
        Record rebuilt{like.type_name, {}};
        rebuilt.fields.reserve(like.fields.size());
        // The order of the fields comes from the old record, their values from the mapping.
        // `fields` must hold every name of the old record.
        for (const auto& [name, ignored] : like.fields) {
            rebuilt.fields.emplace_back(name, fields.as_mapping().at(Value(name)));
        }
        return rebuilt;
    }
};

}  // namespace

Value ConfidentialConvertibleToStr::hide(const Value& plain) const {
    return confidential_to_str(plain, true);
}

Value ConfidentialStr(std::string text) {
    return Value(std::move(text)).with_confidential(shared_marker<ConfidentialStrMarker>());
}

Value ConfidentialPath(std::string_view path) {
    std::string text(path);
    // Slashes are replaced before the path value is made, so "C:/a/b" is stored as "C:\a\b".
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return ConfidentialPath(PathValue{std::move(text), PathFlavour::Windows});
}

Value ConfidentialPath(PathValue path) {
    return Value(std::move(path)).with_confidential(shared_marker<ConfidentialPathMarker>());
}

Value ConfidentialFormat(std::string format, Sequence args, Mapping kwargs) {
    auto marker = std::make_shared<const ConfidentialFormatMarker>(
        std::move(format), std::move(args), std::move(kwargs));
    // The real text is computed before the marker is moved into the value. The empty `Value()` is
    // enough as the plain value, because this marker does not use it.
    Value text = marker->confidential_to_str(Value(), false);
    return std::move(text).with_confidential(std::move(marker));
}

Value ConfidentialConfigDict(const Value& entries, std::shared_ptr<CfgSrcDict> source) {
    return ConfigDict(entries, std::move(source))
        .with_confidential(shared_marker<ConfidentialConfigDictMarker>());
}

Value hide_confidential(const Value& value) {
    HideConfidentialPdsProcessor processor;
    return process_dict(processor, value);
}

}  // namespace Core::App
