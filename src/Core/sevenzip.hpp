#pragma once
/// Progress of a 7z extraction: the callback interface through which the 7z
/// reader reports its work, and `UpdateProgressCallback`, which turns those
/// reports into progress updates.
///
///     progress_ctx("Decompressing...", total, [&](const auto& update) {
///         UpdateProgressCallback callback(update);
///         extract_7z_archive(archive, dest_dir, callback);   // advances by bytes written
///     });

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Core/FileTools/rel_path.hpp"
#include "Core/progress_display.hpp"

namespace Core::sevenzip {

/// Called when a member starts: its relative path, its size in bytes and
/// its running index (0 for the first member).
using OnFileFunction =
    std::function<void(const FileTools::RelPath& path, std::int64_t size, std::size_t index)>;

/// How progress is reported (the progress display's update function).
using UpdateProgressFunction = std::function<void(const ProgressUpdate&)>;

/// What the 7z reader reports while it extracts, in this order:
/// preparation, then per member start, updates and end, then
/// post-processing; warnings at any time.
class ExtractCallback {
  public:
    virtual ~ExtractCallback() = default;
    virtual void report_start_preparation() = 0;
    /// A member starts: its path as stored and its size in bytes.
    virtual void report_start(std::string_view path, std::int64_t size) = 0;
    virtual void report_update(std::int64_t size) = 0;
    /// A member is done: its path and the bytes written for it.
    virtual void report_end(std::string_view path, std::int64_t bytes_written) = 0;
    virtual void report_warning(std::string_view message) = 0;
    virtual void report_postprocess() = 0;
};

/// Advances a progress display as members are extracted.
class UpdateProgressCallback : public ExtractCallback {
  public:
    /// `bytes_as_steps`: advance by the bytes written per member (else by 1);
    /// `on_file`: told of each member as it starts.
    explicit UpdateProgressCallback(UpdateProgressFunction update_progress,
                                    bool bytes_as_steps = true, OnFileFunction on_file = nullptr);

    /// Does nothing.
    void report_start_preparation() override {}
    /// Tells `on_file` of the member (path as a `RelPath`) and counts it,
    /// when `on_file` is set.
    void report_start(std::string_view path, std::int64_t size) override;
    /// Does nothing.
    void report_update(std::int64_t) override {}
    /// Advances the progress by `bytes_written`, or by 1 when bytes are not
    /// the steps.
    void report_end(std::string_view path, std::int64_t bytes_written) override;
    /// Does nothing.
    void report_warning(std::string_view) override {}
    /// Does nothing.
    void report_postprocess() override {}

  private:
    UpdateProgressFunction update_progress_;
    bool bytes_as_steps_;
    OnFileFunction on_file_;
    std::size_t index_ = 0;
};

}  // namespace Core::sevenzip
