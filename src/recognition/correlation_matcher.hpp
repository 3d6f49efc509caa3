// Normalised correlation (TM_CCOEFF_NORMED) of many grey templates against one region, sharing the work.
#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace gemsight::recognition {

// The best TM_CCOEFF_NORMED score of a template in a region and the top-left corner where it scores
// so (the first such place in row order).
struct MatchPeak {
    double score = 0.0;
    cv::Point location;
};

// A grey template with what matching needs of it that does not depend on the region: its mean and
// norm, and its spectra per transform size (made on first use of a size, then reused).
class PreparedTemplate {
public:
    explicit PreparedTemplate(cv::Mat image);

    [[nodiscard]] const cv::Mat& image() const { return image_; }
    // Only 8-bit single-channel templates take the shared-spectrum path.
    [[nodiscard]] bool is_grey8() const { return image_.type() == CV_8UC1; }

private:
    friend class PreparedRegion;

    // The 2-D spectrum of the template zero-padded to dft_size.
    [[nodiscard]] const cv::Mat& spectrum(cv::Size dft_size) const;
    // The conjugated spectrum of each template row zero-padded to dft_width: real parts in the
    // first rows, imaginary parts below, each row padded to a whole number of SIMD lanes.
    [[nodiscard]] const cv::Mat& row_spectra(int dft_width) const;
    [[nodiscard]] const cv::Mat& cached(cv::Size key, const std::function<cv::Mat()>& make) const;

    cv::Mat image_;
    double mean_ = 0.0;
    double norm_ = 0.0; // standard deviation times the square root of the area
    bool flat_ = false; // a constant template correlates as 1 everywhere
    mutable std::mutex mutex_;
    // Few sizes ever occur (one per layout in use); the list is only appended to. A key of height 0
    // holds row spectra of that width.
    mutable std::vector<std::pair<cv::Size, std::unique_ptr<const cv::Mat>>> spectra_;
};

// A region prepared once for matching any number of templates: one forward transform and one pair
// of integral images, instead of one of each per template.
class PreparedRegion {
public:
    // The region must be 8-bit single-channel; it is copied, so a view may go away afterwards.
    explicit PreparedRegion(const cv::Mat& grey);

    // The best TM_CCOEFF_NORMED score of the template anywhere in the region, as
    // cv::matchTemplate followed by cv::minMaxLoc would report it. The template must fit.
    [[nodiscard]] double best_score(const PreparedTemplate& templ) { return best_match(templ).score; }
    // The same, with where the template scores best.
    [[nodiscard]] MatchPeak best_match(const PreparedTemplate& templ);

private:
    void prepare();
    void prepare_rows();
    // Fills correlation_ with the raw correlation of the template at each valid position.
    void correlate_by_rows(const PreparedTemplate& templ, int result_rows);
    void correlate_2d(const PreparedTemplate& templ, int result_rows);

    cv::Mat grey_;
    bool prepared_ = false;
    cv::Size dft_size_;
    cv::Mat spectrum_;
    cv::Mat sum_;
    cv::Mat sqsum_;
    bool rows_prepared_ = false;
    int dft_width_ = 0;
    cv::Mat row_spectra_; // real parts of each row's spectrum, then imaginary parts
    // Scratch reused from template to template.
    cv::Mat row_sums_;
    cv::Mat product_;
    cv::Mat correlation_;
};

// The plain formulation, for templates or regions the shared path does not take.
[[nodiscard]] double best_score_plain(const cv::Mat& region, const cv::Mat& templ);
[[nodiscard]] MatchPeak best_match_plain(const cv::Mat& region, const cv::Mat& templ);

} // namespace gemsight::recognition
