// Finds the OCR model on this machine and builds the process's text reader over it.
#pragma once

#include "recognition/ocr/text_reader.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace gemsight::recognition::ocr {

// The language model every reader loads: Simplified Chinese.
inline constexpr const char* OCR_LANGUAGE = "chi_sim";

// True when this build can read text (it was built with Tesseract).
[[nodiscard]] bool ocr_available();

// The folder holding chi_sim.traineddata: `tessdata` in the resource directory (shipped with the
// program), else the system's Tesseract data folder; nothing when neither has the model.
[[nodiscard]] std::optional<std::filesystem::path>
find_tessdata_dir(const std::filesystem::path& resource_dir);

// A reader over the chi_sim model in data_dir, loaded now. Null, with a log line saying why, when
// this build has no OCR or the model cannot be loaded.
[[nodiscard]] std::shared_ptr<TextReader> make_text_reader(const std::filesystem::path& data_dir);

// The process's one reader over the model find_tessdata_dir(resource directory) finds: built on the
// first call (the model loads once per process) and the same on every later one; null when there is
// no OCR (logged once).
[[nodiscard]] std::shared_ptr<TextReader> prepare_text_reader();

} // namespace gemsight::recognition::ocr
