#pragma once
/// Compression of finished files, such as rotated logs: a compressor writes
/// a file's contents, line by line through a line processor, into a new
/// file named with the compression's extension, and removes the original.
///
///     auto compressor = compressor_creator("bz2")();
///     compressor->compress("app.log", "app.2013-01-12.log", *unchanged_lines());
///     // app.2013-01-12.log.bz2 now holds what app.log held

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Common::Services {

/// Turns each line of a file being compressed into the text written for it.
class LineProcessor {
  public:
    virtual ~LineProcessor();
    /// The text for `line`, which ends with its line end ("\n", "\r\n")
    /// unless it is the file's last line without one.
    virtual std::string process(std::string_view line) const = 0;
    /// Whether every line is written as it is, so a file can be taken whole.
    virtual bool leaves_lines_unchanged() const { return false; }
};

/// The line processor that writes every line as it is.
std::shared_ptr<const LineProcessor> unchanged_lines();

class Compressor {
  public:
    virtual ~Compressor();
    /// The extension that the compressor adds, with its dot (".bz2"); empty
    /// for no compression.
    virtual std::string ext() const = 0;
    /// Writes the contents of the file `source`, line by line through
    /// `line_processor`, into the file `dest` followed by `ext()`, and then
    /// removes `source`. A file of that name that exists already is added
    /// to, never replaced. File names are UTF-8; fails with OSError, leaving
    /// `source` in place.
    virtual void compress(const std::string& source, const std::string& dest,
                          const LineProcessor& line_processor) const = 0;
};

/// Makes a compressor.
using CompressorConstructor = std::function<std::unique_ptr<Compressor>()>;

/// The constructor of the compressor for `compression`: absent gives no
/// compression (the file is moved as it is), "bz2" or "bzip2" gives bzip2
/// at level 9. Fails with ValueError "Unknown compression: 'zip'".
CompressorConstructor compressor_creator(const std::optional<std::string>& compression);

}  // namespace Common::Services
