/*
 * Turns the reports of a 7z extraction into progress steps: a member's start goes to the optional
 * listener, its end advances the display.
 */
#include "Core/sevenzip.hpp"

namespace Core::sevenzip {

UpdateProgressCallback::UpdateProgressCallback(UpdateProgressFunction update_progress,
                                               bool bytes_as_steps, OnFileFunction on_file)
    : update_progress_(std::move(update_progress)),
      bytes_as_steps_(bytes_as_steps),
      on_file_(std::move(on_file)) {}

void UpdateProgressCallback::report_start(std::string_view path, std::int64_t size) {
    if (!on_file_) return;
    on_file_(FileTools::RelPath(path), size, index_);
    ++index_;
}

void UpdateProgressCallback::report_end(std::string_view, std::int64_t bytes_written) {
    // With bytes as steps a 300-byte member advances by 300 and an empty one by 0.
    update_progress_({.advance = bytes_as_steps_ ? static_cast<double>(bytes_written) : 1.0});
}

}  // namespace Core::sevenzip
