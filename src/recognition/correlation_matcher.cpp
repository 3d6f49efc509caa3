// Shared-spectrum normalised correlation: the region is transformed and integrated once per call and
// every template's spectrum and statistics once per process, so a template costs one product, one
// partial inverse transform and the normalisation of its valid positions. The normalisation follows
// cv::matchTemplate's own rules, so the scores agree with it to float rounding.
#include "recognition/correlation_matcher.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace gemsight::recognition {

PreparedTemplate::PreparedTemplate(cv::Mat image) : image_(std::move(image)) {
    if (!is_grey8() || image_.empty()) {
        return;
    }
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(image_, mean, deviation);
    mean_ = mean[0];
    const double variance = deviation[0] * deviation[0];
    flat_ = variance < DBL_EPSILON;
    const double inverse_area = 1.0 / (static_cast<double>(image_.rows) * image_.cols);
    norm_ = std::sqrt(variance) / std::sqrt(inverse_area);
}

const cv::Mat& PreparedTemplate::spectrum(cv::Size dft_size) const {
    std::lock_guard lock(mutex_);
    for (const auto& [size, spectrum] : spectra_) {
        if (size == dft_size) {
            return *spectrum;
        }
    }
    cv::Mat padded = cv::Mat::zeros(dft_size, CV_32F);
    image_.convertTo(padded(cv::Rect(0, 0, image_.cols, image_.rows)), CV_32F);
    auto spectrum = std::make_unique<cv::Mat>();
    cv::dft(padded, *spectrum, 0, image_.rows);
    return *spectra_.emplace_back(dft_size, std::move(spectrum)).second;
}

PreparedRegion::PreparedRegion(const cv::Mat& grey) {
    if (grey.type() != CV_8UC1) {
        throw std::invalid_argument("PreparedRegion needs an 8-bit single-channel image");
    }
    grey.copyTo(grey_);
}

void PreparedRegion::prepare() {
    // Circular correlation at this size never wraps into a valid position: every valid position plus
    // the template's extent stays inside the region.
    dft_size_ = cv::Size(cv::getOptimalDFTSize(grey_.cols), cv::getOptimalDFTSize(grey_.rows));
    cv::Mat padded = cv::Mat::zeros(dft_size_, CV_32F);
    grey_.convertTo(padded(cv::Rect(0, 0, grey_.cols, grey_.rows)), CV_32F);
    cv::dft(padded, spectrum_, 0, grey_.rows);
    cv::integral(grey_, sum_, sqsum_, CV_64F, CV_64F);
    prepared_ = true;
}

double PreparedRegion::best_score(const PreparedTemplate& templ) {
    const cv::Mat& image = templ.image();
    if (image.rows > grey_.rows || image.cols > grey_.cols || image.empty()) {
        throw std::invalid_argument("PreparedRegion::best_score: the template does not fit the region");
    }
    if (!templ.is_grey8()) {
        return best_score_plain(grey_, image);
    }
    if (templ.flat_) {
        return 1.0;
    }
    if (!prepared_) {
        prepare();
    }
    const int result_rows = grey_.rows - image.rows + 1;
    const int result_cols = grey_.cols - image.cols + 1;
    cv::mulSpectrums(spectrum_, templ.spectrum(dft_size_), product_, 0, true);
    // Only the first result_rows rows of the inverse are ever read.
    cv::dft(product_, correlation_, cv::DFT_INVERSE | cv::DFT_SCALE, result_rows);

    const double inverse_area = 1.0 / (static_cast<double>(image.rows) * image.cols);
    const double mean = templ.mean_;
    const double norm = templ.norm_;
    float best = -std::numeric_limits<float>::max();
    for (int row = 0; row < result_rows; ++row) {
        const float* correlation = correlation_.ptr<float>(row);
        const double* sum_top = sum_.ptr<double>(row);
        const double* sum_bottom = sum_.ptr<double>(row + image.rows);
        const double* sq_top = sqsum_.ptr<double>(row);
        const double* sq_bottom = sqsum_.ptr<double>(row + image.rows);
        for (int col = 0; col < result_cols; ++col) {
            const int right = col + image.cols;
            const double window_sum = sum_top[col] - sum_top[right] - sum_bottom[col] + sum_bottom[right];
            const double window_mean2 = window_sum * window_sum * inverse_area;
            double numerator = static_cast<double>(correlation[col]) - window_sum * mean;
            const double window_sum2 = sq_top[col] - sq_top[right] - sq_bottom[col] + sq_bottom[right];
            const double diff2 = std::max(window_sum2 - window_mean2, 0.0);
            // A (nearly) flat window has no defined correlation; rounding must not invent one.
            const double denominator =
                diff2 <= std::min(0.5, 10 * FLT_EPSILON * window_sum2) ? 0.0 : std::sqrt(diff2) * norm;
            if (std::fabs(numerator) < denominator) {
                numerator /= denominator;
            } else if (std::fabs(numerator) < denominator * 1.125) {
                numerator = numerator > 0 ? 1.0 : -1.0;
            } else {
                numerator = 0.0;
            }
            best = std::max(best, static_cast<float>(numerator));
        }
    }
    return best;
}

double best_score_plain(const cv::Mat& region, const cv::Mat& templ) {
    cv::Mat result;
    cv::matchTemplate(region, templ, result, cv::TM_CCOEFF_NORMED);
    double max_value = 0.0;
    cv::minMaxLoc(result, nullptr, &max_value);
    return max_value;
}

} // namespace gemsight::recognition
